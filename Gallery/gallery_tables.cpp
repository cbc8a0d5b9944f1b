// Gallery pages of the table screens: text rows ending in the load-more row while it loads,
// the empty list, and the pull-to-refresh header in its three states.
#include "ZVBasePullTableViewController.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"

namespace {

class GalleryListScreen : public ZVBasePullTableViewController {
public:
    void viewDidLoad() override
    {
        ZVBasePullTableViewController::viewDidLoad();
        baseTableUi.titleLabel->setText(QStringLiteral("消息"));
    }

    void show(const QStringList &rows, bool loadMore)
    {
        auto section = ZVBaseTableSectionItem::sectionItem();
        for (const QString &row : rows)
            section->items.append(row);
        setItems({ section }, loadMore);
        tableView()->reloadData();
    }
};

const QStringList kRows = {
    QStringLiteral("您的约会申请已被接受，请准时赴约。"),
    QStringLiteral("系统通知：Zelvo币充值已到账，当前余额 120 Zelvo币。"),
    QStringLiteral("小雨关注了您。"),
    QStringLiteral("您有一条新的约会邀请：周六下午三点，一起看电影，地点在市中心影城，请在约会开始前确认。"),
    QStringLiteral("约会已完成，对方获得 85 Zelvo币。"),
    QStringLiteral("欢迎使用 Zelvo，完善资料可以让更多人认识您。"),
};

GalleryListScreen *stageScreen(ZVGalleryStage &stage)
{
    auto *screen = new GalleryListScreen;
    stage.setRootViewController(screen);
    return screen;
}

// Text rows of several lengths, scrolled to the end, the load-more row spinning under them.
ZVGallery::Registrar textRows(QStringLiteral("tables_text_rows"), [] {
    ZVGalleryStage stage;
    GalleryListScreen *screen = stageScreen(stage);
    screen->show(kRows + kRows, true);
    // Paging held still: the row shows its spinner as while the next page loads.
    screen->tableRequestStatus = ZVBasePullTableViewController::StatusLoadingMore;
    Platform::TableView *table = screen->tableView();
    table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
    screen->moreDataLoadDidStarted();
    stage.advance(0.35);
    return stage.snap();
});

// A first page with nothing: the empty-state row with the load-more row under it.
ZVGallery::Registrar empty(QStringLiteral("tables_empty"), [] {
    ZVGalleryStage stage;
    GalleryListScreen *screen = stageScreen(stage);
    screen->tableRequestStatus = ZVBasePullTableViewController::StatusLoadingMore;
    screen->show({ QStringLiteral("暂无数据") }, true);
    screen->moreDataLoadDidStarted(); // page 2 is being asked for
    stage.advance(0.35);
    return stage.snap();
});

// The pull header: pulled a little (normal), far enough (pulling) and let go (loading).
QImage pulled(double distance, bool release)
{
    ZVGalleryStage stage;
    GalleryListScreen *screen = stageScreen(stage);
    screen->show(kRows, false);
    Platform::TableView *table = screen->tableView();
    table->beginDragging();
    table->setContentOffset(QPointF(0, -distance));
    stage.advance(0.2);
    if (release) {
        // This screen sends nothing, so the refresh stays loading.
        table->endDragging();
        stage.advance(1.0);
    }
    return stage.snap();
}

ZVGallery::Registrar pullNormal(QStringLiteral("tables_pull_normal"), [] { return pulled(45, false); });
ZVGallery::Registrar pullPulling(QStringLiteral("tables_pull_pulling"), [] { return pulled(85, false); });
ZVGallery::Registrar pullLoading(QStringLiteral("tables_pull_loading"), [] { return pulled(85, true); });

} // namespace
