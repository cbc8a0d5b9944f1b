// Gallery pages of the screen framework: warning views of every kind and button count, a long
// message, and a navigation push caught mid-way.

#include "ZVBaseNavigationController.h"
#include "ZVGallery.h"
#include "ZVGalleryDemoDetailViewController.h"
#include "ZVGalleryDemoListViewController.h"
#include "ZVGalleryStage.h"
#include "ZVWarningView.h"

namespace {
// type goes to the warning view as it is, while slug only enters the page name. The slugs are
// string literals, so copies of a Kind may keep the bare pointer.
struct Kind {
    int type;
    const char *slug;
    QString msg;
};

QList<Kind> kinds()
{
    return {
        { 0, "plain", QStringLiteral("是否注销该账号?") },
        { 1, "loading", QStringLiteral("   正在加载...") },
        { 2, "tip", QStringLiteral("请输入正确的手机号") },
        { 3, "error", QStringLiteral("网络错误") },
        { 9, "other", QStringLiteral("保存成功!") },
    };
}

QStringList titlesFor(int count)
{
    // One title for each button: none, the confirming one alone, or cancel before confirm. Any
    // other count also gives the two.
    if (count == 0)
        return {};
    if (count == 1)
        return { QStringLiteral("确定") };
    return { QStringLiteral("取消"), QStringLiteral("确定") };
}

QImage warningPage(int type, const QString &msg, const QStringList &titles)
{
    ZVGalleryStage stage;
    auto *screen = new ZVGalleryDemoListViewController;
    stage.setRootViewController(screen);
    ZVWarningView::warningViewWithDelegate(nullptr, type, msg, titles)->showInView(screen->view());
    stage.advance(0.4);
    return stage.snap();
}

// The lambda runs once at start-up, while registered is initialised; the bool only carries the
// call. Five kinds by three button counts add 15 pages, such as warning_kind0_plain_none. counts
// has to keep the order in which titlesFor takes 0, 1 and 2.
const bool registered = [] {
    const char *counts[] = { "none", "one", "two" };
    for (const Kind &k : kinds()) {
        for (int n = 0; n < 3; ++n) {
            const QString name = QStringLiteral("warning_kind%1_%2_%3")
                                     .arg(k.type)
                                     .arg(QLatin1String(k.slug), QLatin1String(counts[n]));
            // Captured by value: the list from kinds() is gone once the loop ends, and the page
            // may be drawn later.
            ZVGallery::add(name, [k, n] { return warningPage(k.type, k.msg, titlesFor(n)); });
        }
    }
    ZVGallery::add(QStringLiteral("warning_long_message"), [] {
        return warningPage(3,
            QStringLiteral("您的账户余额不足，无法完成本次约会邀请。请先到钱包页面充值Zelvo币，"
                           "充值成功后再重新发起邀请。如有疑问，请联系客服，我们将竭诚为您服务，"
                           "感谢您对Zelvo的支持与信任，祝您约会愉快！"),
            { QStringLiteral("取消"), QStringLiteral("去充值") });
    });
    ZVGallery::add(QStringLiteral("navigation_push_midway"), [] {
        ZVGalleryStage stage;
        auto *nav = new ZVBaseNavigationController(new ZVGalleryDemoListViewController);
        stage.setRootViewController(nav);
        stage.advance(0.1);
        // The push is animated, and the 0.15 s below stops it part of the way; the next page gives
        // the same push 0.4 s to come to rest.
        nav->pushViewController(new ZVGalleryDemoDetailViewController, true);
        stage.advance(0.15);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("navigation_detail_at_rest"), [] {
        ZVGalleryStage stage;
        auto *nav = new ZVBaseNavigationController(new ZVGalleryDemoListViewController);
        stage.setRootViewController(nav);
        nav->pushViewController(new ZVGalleryDemoDetailViewController, true);
        stage.advance(0.4);
        return stage.snap();
    });
    return true;
}();
} // namespace
