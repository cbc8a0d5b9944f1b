// The paging list screen against a scripted service on loopback: pull-to-refresh thresholds
// and the header's states, the load-more row paging until an empty page, a failed load-more,
// and how progress and failure show for each request status. Drags drive the table's own
// drag state; time is virtual.
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "ZVBasePullTableViewController.h"
#include "ZVHTTPRequest.h"
#include "ZVWarningView.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

using Platform::IndexPath;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

namespace {

class PersonRowItem : public ZVBaseTableRowItem {
public:
    explicit PersonRowItem(QString name)
        : name(std::move(name))
    {
        rowHeight = 110.0f;
    }
    QString name;
};

// A list screen written the way the client's paging screens are: the page request and the rows
// of a page.
class PagingScreen : public ZVBasePullTableViewController {
public:
    explicit PagingScreen(ScriptedPeer *peer)
        : m_peer(peer)
    {
    }

    int loads = 0;
    int replies = 0;

protected:
    ZVApiCall pageCall(quint32 page, quint32 limit) override
    {
        ++loads;
        return ZVApiCall::withURL(m_peer->url(QStringLiteral("Api/user_near")))
            .param(QStringLiteral("page"), page)
            .param(QStringLiteral("limit"), limit);
    }
    QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override
    {
        ++replies;
        QList<ZVTableRow> rows;
        for (const QJsonValue &v : reply.dataList())
            if (v.isObject())
                rows.append(std::make_shared<PersonRowItem>(v.toObject().value(u"nickname").toString()));
        return rows;
    }
    QString emptyText() const override { return QStringLiteral("暂无数据"); }

private:
    ScriptedPeer *m_peer;
};

QByteArray page(int first, int count)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i)
        rows.append(QJsonObject { { QStringLiteral("uid"), QString::number(first + i) },
            { QStringLiteral("nickname"), QStringLiteral("用户%1").arg(first + i) } });
    return QJsonDocument(QJsonObject { { QStringLiteral("status"), 0 }, { QStringLiteral("data"), rows } })
        .toJson(QJsonDocument::Compact);
}

int pageParam(const ZVTest::RecordedRequest &r)
{
    for (const auto &item : r.queryItems())
        if (item.first == QStringLiteral("page"))
            return item.second.toInt();
    return -1;
}

int personRows(const ZVTableSections &sections)
{
    int n = 0;
    for (const auto &s : sections)
        for (const ZVTableRow &row : s->items)
            n += row.itemAs<PersonRowItem>() ? 1 : 0;
    return n;
}

bool endsWithLoadMore(const ZVTableSections &sections)
{
    return !sections.isEmpty() && !sections.last()->items.isEmpty()
        && sections.last()->items.last().itemAs<ZVLoadMoreRowItem>();
}

void mouse(QWidget *table, QEvent::Type type, const QPoint &pos, qint64 time)
{
    QWidget *target = table->childAt(pos);
    if (!target)
        target = table;
    const QPointF local = target->mapFrom(table, QPointF(pos));
    QMouseEvent event(type, local, target->mapToGlobal(local),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    event.setTimestamp(quint64(time));
    QApplication::sendEvent(target, &event);
}

QList<ZVWarningView *> panels(QWidget *root)
{
    QList<ZVWarningView *> shown;
    for (ZVWarningView *w : root->findChildren<ZVWarningView *>())
        if (w->isVisible())
            shown.append(w);
    return shown;
}

} // namespace

class tst_ZVBasePullTableViewController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<PagingScreen> screen;
    Platform::TableView *table = nullptr;
    ZVRefreshTableHeaderView *header = nullptr;

    // Waits for the screen's `n`-th reply (or failure) and lets panels settle.
    bool settle(int requests)
    {
        // The page request is sent through send(): its answer has been handled once it stops.
        const bool ok = peer->waitForRequests(requests) && ZVTest::waitFor([this] {
            const ZVHTTPRequest *page = screen->sentRequest(QStringLiteral("page"));
            return !page || !page->request() || !page->request()->isExecuting();
        });
        ZVTest::waitFor([] { return false; }, 30);
        ZVTest::advance(0.5);
        return ok;
    }

    void firstPage(int rows)
    {
        peer->enqueue(ScriptedReply::json(page(1, rows)));
        screen->loadData();
        QVERIFY(settle(1));
        QCOMPARE(screen->tableRequestStatus, 0);
    }

    void scrollToBottom() { table->setContentOffset(QPointF(0, table->maximumContentOffset().y())); }

    void pull(double distance)
    {
        table->beginDragging();
        table->setContentOffset(QPointF(0, -distance));
    }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        peer = std::make_unique<ScriptedPeer>();
        screen = std::make_unique<PagingScreen>(peer.get());
        screen->view()->show();
        table = screen->tableView();
        header = screen->refreshHeaderView();
        QVERIFY(table && header);
    }
    void cleanup()
    {
        screen.reset();
        peer.reset();
    }

    // The header sits just above the first row, as big as the table, in its normal state.
    void headerGeometryAndStart()
    {
        QCOMPARE(screen->page, 1u);
        QCOMPARE(screen->pageSize, 20u);
        QCOMPARE(screen->tableRequestStatus, 0);
        QCOMPARE(table->subviewFrame(header), QRectF(0, -table->height(), table->width(), table->height()));
        QCOMPARE(header->pullRefreshState(), 1);
        QCOMPARE(header->statusLabel()->text(), QStringLiteral("  下拉刷新..."));
        QCOMPARE(header->statusLabel()->geometry(), QRect(0, header->height() - 40, header->width(), 20));
        QCOMPARE(header->activityView()->geometry(), QRect(85, header->height() - 40, 20, 20));
        QVERIFY(header->activityView()->isHidden());
        QCOMPARE(header->arrowRotation(), 180.0);
        // Pulled a little, the header's text shows just above the first row.
        table->setContentOffset(QPointF(0, -40));
        QCOMPARE(header->mapTo(table, header->statusLabel()->geometry().topLeft()).y(), 0);
    }

    // Let go short of 60 points nothing happens; at 60 a refresh of page 1 starts and the
    // header stays open 60 points until the reply, then closes.
    void pullThreshold_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("59 points") << 59.0 << false;
        QTest::newRow("60 points") << 60.0 << true;
        QTest::newRow("90 points") << 90.0 << true;
    }
    void pullThreshold()
    {
        QFETCH(double, distance);
        QFETCH(bool, refreshes);
        firstPage(20);
        screen->page = 4; // as after some paging
        pull(distance);
        QCOMPARE(header->pullRefreshState(), refreshes ? 0 : 1);
        QCOMPARE(header->statusLabel()->text(),
            refreshes ? QStringLiteral("  松手即可刷新...") : QStringLiteral("  下拉刷新..."));
        ZVTest::advance(0.15);
        QCOMPARE(header->arrowRotation(), refreshes ? 0.0 : 180.0);

        ScriptedReply slow = ScriptedReply::json(page(100, 20));
        slow.delay = 5.0;
        peer->enqueue(slow);
        table->endDragging();
        if (!refreshes) {
            ZVTest::advance(1.0);
            QCOMPARE(screen->loads, 1);
            QCOMPARE(screen->tableRequestStatus, 0);
            QCOMPARE(table->contentOffset().y(), 0.0);
            QCOMPARE(table->contentInset().top(), 0.0);
            return;
        }
        QCOMPARE(screen->tableRequestStatus, 1);
        QCOMPARE(screen->page, 1u);
        QCOMPARE(header->pullRefreshState(), 2);
        QCOMPARE(header->statusLabel()->text(), QStringLiteral("  加载中..."));
        QVERIFY(header->activityView()->isAnimating());
        QVERIFY(!header->isArrowVisible());
        QVERIFY(peer->waitForRequests(2));
        QCOMPARE(pageParam(peer->lastRequest()), 1);
        ZVTest::advance(1.0);
        QCOMPARE(table->contentInset().top(), 60.0);
        QCOMPARE(table->contentOffset().y(), -60.0);
        QVERIFY(panels(screen->view()).isEmpty()); // progress only in the header

        ZVTest::advance(4.5);
        QVERIFY(ZVTest::waitFor([this] { return screen->replies == 2; }));
        QCOMPARE(screen->tableRequestStatus, 0);
        QCOMPARE(header->pullRefreshState(), 1);
        QVERIFY(!header->activityView()->isAnimating());
        ZVTest::advance(0.35);
        QCOMPARE(table->contentInset().top(), 0.0);
        QCOMPARE(table->contentOffset().y(), 0.0);
        QCOMPARE(personRows(screen->items), 20);
        QCOMPARE(screen->items.first()->items.first().itemAs<PersonRowItem>()->name, QStringLiteral("用户100"));
    }

    // While a refresh runs, dragging leaves the header loading and a second release asks nothing.
    void refreshWhileRefreshing()
    {
        firstPage(20);
        ScriptedReply slow = ScriptedReply::json(page(1, 20));
        slow.delay = 5.0;
        peer->enqueue(slow);
        pull(70);
        table->endDragging();
        QVERIFY(peer->waitForRequests(2));
        ZVTest::advance(1.0);

        pull(40);
        QCOMPARE(header->pullRefreshState(), 2);
        QCOMPARE(table->contentInset().top(), 40.0); // open as far as pulled
        pull(100);
        QCOMPARE(header->pullRefreshState(), 2);
        QCOMPARE(table->contentInset().top(), 60.0);
        table->endDragging();
        QCOMPARE(screen->loads, 2);
        ZVTest::advance(5.0);
        QVERIFY(ZVTest::waitFor([this] { return screen->replies == 2; }));
        ZVTest::advance(1.0);
        QCOMPARE(peer->requestCount(), 2);
        QCOMPARE(header->pullRefreshState(), 1);
    }

    // With a mouse: dragging the list down far enough and letting go refreshes it.
    void mousePullRefreshes()
    {
        firstPage(20);
        peer->enqueue(ScriptedReply::json(page(1, 20)));
        qint64 t = 1000;
        mouse(table, QEvent::MouseButtonPress, QPoint(160, 50), t);
        for (int y = 60; y <= 300; y += 20)
            mouse(table, QEvent::MouseMove, QPoint(160, y), t += 40);
        QVERIFY(table->contentOffset().y() <= -60);
        QCOMPARE(header->pullRefreshState(), 0);
        mouse(table, QEvent::MouseButtonRelease, QPoint(160, 300), t += 200);
        QCOMPARE(screen->tableRequestStatus, 1);
        QCOMPARE(header->pullRefreshState(), 2);
        ZVTest::advance(0.5);
        QVERIFY(settle(2));
        QCOMPARE(pageParam(peer->lastRequest()), 1);
        QCOMPARE(header->pullRefreshState(), 1);
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    // A refresh started while a load-more runs replaces its request; when it ends, the
    // load-more row's spinner stops too.
    void refreshDuringLoadMore()
    {
        firstPage(20);
        peer->enqueue(ScriptedReply::hang());
        scrollToBottom();
        ZVTest::advance(0.2);
        QVERIFY(peer->waitForRequests(2));
        QVERIFY(ZVTest::waitFor(
            [this] { return screen->loadMoreTableViewCell()->activityIndicatorView()->isAnimating(); }));

        peer->enqueue(ScriptedReply::json(page(1, 20)));
        table->setContentOffset(QPointF(0, 0));
        pull(60);
        table->endDragging();
        QCOMPARE(screen->tableRequestStatus, 1);
        QVERIFY(settle(3));
        QCOMPARE(pageParam(peer->lastRequest()), 1);
        QCOMPARE(screen->tableRequestStatus, 0);
        QVERIFY(!screen->loadMoreTableViewCell()->activityIndicatorView()->isAnimating());
        QCOMPARE(personRows(screen->items), 20);
    }

    // Each time the load-more row comes into sight the next page is asked for, 0.1 s later,
    // with the row's spinner turning; an empty page ends the paging; a pull starts again at 1.
    void loadMorePagingEndsOnEmptyPage()
    {
        firstPage(20);
        QVERIFY(endsWithLoadMore(screen->items));
        QCOMPARE(table->contentSize().height(), 20 * 110.0 + 40);
        QVERIFY(!screen->loadMoreTableViewCell()); // not in sight yet

        peer->enqueue(ScriptedReply::json(page(21, 20)));
        scrollToBottom();
        QVERIFY(screen->loadMoreTableViewCell());
        QCOMPARE(screen->tableRequestStatus, 2);
        QCOMPARE(screen->page, 2u);
        QCOMPARE(screen->loads, 1);
        ZVTest::advance(0.05);
        QCOMPARE(screen->loads, 1);
        ZVTest::advance(0.06);
        QCOMPARE(screen->loads, 2);
        QVERIFY(ZVTest::waitFor(
            [this] { return screen->loadMoreTableViewCell()->activityIndicatorView()->isAnimating(); }));
        QVERIFY(panels(screen->view()).isEmpty()); // progress only in the row
        QVERIFY(settle(2));
        QCOMPARE(pageParam(peer->lastRequest()), 2);
        QVERIFY(!screen->loadMoreTableViewCell()->activityIndicatorView()->isAnimating());
        QCOMPARE(personRows(screen->items), 40);
        QCOMPARE(screen->items.size(), 3); // two pages and the load-more section
        QVERIFY(endsWithLoadMore(screen->items));

        peer->enqueue(ScriptedReply::json(page(41, 0)));
        scrollToBottom();
        ZVTest::advance(0.2);
        QVERIFY(settle(3));
        QCOMPARE(pageParam(peer->lastRequest()), 3);
        QCOMPARE(personRows(screen->items), 40);
        QVERIFY(!endsWithLoadMore(screen->items));
        QCOMPARE(screen->items.last()->items.size(), 0); // the empty page's own section
        scrollToBottom();
        ZVTest::advance(1.0);
        QCOMPARE(peer->requestCount(), 3);

        // A pull brings paging back from page 1.
        peer->enqueue(ScriptedReply::json(page(1, 20)));
        table->setContentOffset(QPointF(0, 0));
        pull(80);
        table->endDragging();
        QVERIFY(settle(4));
        QCOMPARE(pageParam(peer->lastRequest()), 1);
        QCOMPARE(personRows(screen->items), 20);
        QVERIFY(endsWithLoadMore(screen->items));
    }

    // An empty first page shows the empty-state row with the load-more row under it; page 2 is
    // asked for once and its empty reply removes the load-more row without a second text row.
    void firstPageEmpty()
    {
        peer->enqueue(ScriptedReply::json(page(1, 0)));
        screen->loadData();
        QVERIFY(ZVTest::waitFor([this] { return screen->replies == 1; }));
        QCOMPARE(screen->items.size(), 2);
        QCOMPARE(screen->items.first()->items.first().text(), QStringLiteral("暂无数据"));
        QVERIFY(endsWithLoadMore(screen->items));
        // The load-more row is in sight at once on so short a list.
        QCOMPARE(screen->tableRequestStatus, 2);
        QCOMPARE(screen->loads, 1);

        peer->enqueue(ScriptedReply::json(page(1, 0)));
        ZVTest::advance(0.2);
        QVERIFY(settle(2));
        QCOMPARE(pageParam(peer->lastRequest()), 2);
        int texts = 0;
        for (const auto &s : screen->items)
            for (const ZVTableRow &row : s->items)
                texts += row.isText() ? 1 : 0;
        QCOMPARE(texts, 1);
        QVERIFY(!endsWithLoadMore(screen->items));
        ZVTest::advance(1.0);
        QCOMPARE(peer->requestCount(), 2);
    }

    // A failed load-more shows nothing and keeps its raised page: the row's next appearance
    // asks for the page after it.
    void failedLoadMoreKeepsRaisedPage()
    {
        firstPage(20);
        peer->enqueue(ScriptedReply::json(R"({"status":1,"info":"服务器忙"})"));
        scrollToBottom();
        ZVTest::advance(0.2);
        QVERIFY(settle(2));
        QCOMPARE(pageParam(peer->lastRequest()), 2);
        QCOMPARE(screen->tableRequestStatus, 0);
        QCOMPARE(screen->page, 2u);
        QVERIFY(panels(screen->view()).isEmpty());
        QVERIFY(!screen->loadMoreTableViewCell()->activityIndicatorView()->isAnimating());
        QCOMPARE(personRows(screen->items), 20);
        QVERIFY(endsWithLoadMore(screen->items));

        peer->enqueue(ScriptedReply::json(page(41, 20)));
        table->setContentOffset(QPointF(0, 0));
        scrollToBottom();
        ZVTest::advance(0.2);
        QVERIFY(settle(3));
        QCOMPARE(pageParam(peer->lastRequest()), 3);
        QCOMPARE(personRows(screen->items), 40);
    }

    // A first load shows the base screen's panels: loading, then the service's text with retry.
    // A failed refresh shows nothing and closes the header.
    void firstLoadPanelsAndSilentRefreshFailure()
    {
        ScriptedReply slow = ScriptedReply::json(R"({"status":2,"info":"服务器忙"})");
        slow.delay = 1.0;
        peer->enqueue(slow);
        screen->loadData();
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(ZVTest::waitFor([this] { return screen->warningView() != nullptr; }));
        QCOMPARE(screen->warningView()->msg(), QStringLiteral("   正在加载..."));
        ZVTest::advance(1.0);
        QVERIFY(ZVTest::waitFor([this] {
            const auto shown = panels(screen->view());
            return !shown.isEmpty() && shown.last()->msg() == QStringLiteral("服务器忙");
        }));
        QCOMPARE(
            panels(screen->view()).last()->buttons(), (QStringList { QStringLiteral("重试"), QStringLiteral("确定") }));
        QCOMPARE(screen->tableRequestStatus, 0);
        for (ZVWarningView *w : panels(screen->view()))
            w->dismiss();
        ZVTest::advance(0.5);

        peer->enqueue(ScriptedReply::json(R"({"status":2,"info":"服务器忙"})"));
        pull(60);
        table->endDragging();
        QVERIFY(settle(2));
        QVERIFY(panels(screen->view()).isEmpty());
        QCOMPARE(header->pullRefreshState(), 1);
        QCOMPARE(table->contentInset().top(), 0.0);
        QCOMPARE(screen->tableRequestStatus, 0);
    }

    // Custom texts replace the normal and pulling texts only when not empty; loading is fixed.
    void customHeaderTexts_data()
    {
        QTest::addColumn<QString>("normalMsg");
        QTest::addColumn<QString>("pullingMsg");
        QTest::addColumn<QString>("normalShown");
        QTest::addColumn<QString>("pullingShown");
        QTest::newRow("custom") << QStringLiteral("下拉加载历史消息") << QStringLiteral("松手即可加载历史消息")
                                << QStringLiteral("下拉加载历史消息") << QStringLiteral("松手即可加载历史消息");
        QTest::newRow("empty") << QString() << QString() << QStringLiteral("  下拉刷新...")
                               << QStringLiteral("  松手即可刷新...");
        QTest::newRow("pulling only") << QString() << QStringLiteral("松手") << QStringLiteral("  下拉刷新...")
                                      << QStringLiteral("松手");
    }
    void customHeaderTexts()
    {
        QFETCH(QString, normalMsg);
        QFETCH(QString, pullingMsg);
        QFETCH(QString, normalShown);
        QFETCH(QString, pullingShown);
        header->setStateNormalMsg(normalMsg);
        header->setStatePullingMsg(pullingMsg);
        QCOMPARE(header->statusLabel()->text(), normalShown);
        header->setState(0);
        QCOMPARE(header->statusLabel()->text(), pullingShown);
        header->setState(1);
        QCOMPARE(header->statusLabel()->text(), normalShown);
        header->setState(2);
        QCOMPARE(header->statusLabel()->text(), QStringLiteral("  加载中..."));
    }

    // The pieces of the paging model on their own.
    void itemsWithAndWithoutLoadMore()
    {
        QVERIFY(screen->itemsWithoutLoadMoreItem().isEmpty());
        auto rows = ZVBaseTableSectionItem::sectionItem();
        rows->items = { std::make_shared<PersonRowItem>(QStringLiteral("a")) };
        screen->setItems({ rows }, false);
        QCOMPARE(screen->items.size(), 1);
        QCOMPARE(screen->itemsWithoutLoadMoreItem().size(), 1);
        screen->setItems({ rows }, true);
        QCOMPARE(screen->items.size(), 2);
        QCOMPARE(screen->items.last()->items.size(), 1);
        QCOMPARE(screen->items.last()->items.first().item()->rowHeight, 40.0f);
        QCOMPARE(screen->itemsWithoutLoadMoreItem(), ZVTableSections { rows });
        // A load-more row that is not last in its section does not mark a load-more section.
        auto mixed = ZVBaseTableSectionItem::sectionItem();
        mixed->items = { ZVLoadMoreRowItem::item(), QStringLiteral("x") };
        screen->setItems({ rows, mixed }, false);
        QCOMPARE(screen->itemsWithoutLoadMoreItem().size(), 2);
        // Load-more rows get the screen's one load-more cell, reused for every such row.
        table->reloadData();
        auto *cell = screen->loadMoreTableViewCellWithRowItem(ZVLoadMoreRowItem::item());
        QCOMPARE(screen->loadMoreTableViewCellWithRowItem(ZVLoadMoreRowItem::item()), cell);
        QCOMPARE(cell->reuseIdentifier(), QStringLiteral("ZVLoadMoreTableViewCell"));
    }
};

QTEST_MAIN(tst_ZVBasePullTableViewController)
#include "tst_ZVBasePullTableViewController.moc"
