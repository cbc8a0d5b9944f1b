// The home page's wallet entry against a scripted peer: the bare number it follows, and a
// refusal of "Api/get_chongzhi_type" taken as a failure with the service's words and a retry.
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVMyHomePageViewController.h"
#include "ZVSettings.h"
#include "ZVWarningView.h"

#include <QPushButton>
#include <QtTest>

using ZVTest::RecordedRequest;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

class tst_ZVMyHomePageViewController : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedPeer> peer;
    // Taken from the front, one per wallet request. Once the list is empty, the wallet path gets
    // the same profile reply as every other path.
    QList<QByteArray> walletAnswers; // the next answers of Api/get_chongzhi_type

    // Collects the warning panels found anywhere below the screen's view, leaving out the loading
    // ones, which would otherwise make a wait for the failure end too early.
    static QList<ZVWarningView *> panels(ZVMyHomePageViewController &screen)
    {
        QList<ZVWarningView *> out;
        for (ZVWarningView *panel : screen.view()->findChildren<ZVWarningView *>()) {
            if (panel->type() != ZVWarningView::Loading)
                out << panel;
        }
        return out;
    }
    // Counts over what the peer has recorded since its last clear(); each comparison adds 0 or 1.
    int walletRequests() const
    {
        int n = 0;
        for (const RecordedRequest &r : peer->requests())
            n += r.path.endsWith("Api/get_chongzhi_type");
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        peer = std::make_unique<ScriptedPeer>();
        peer->setResponder([this](const RecordedRequest &request) {
            if (request.path.endsWith("Api/get_chongzhi_type") && !walletAnswers.isEmpty()) {
                const QByteArray body = walletAnswers.takeFirst();
                // A body starting with a brace goes out as JSON, any other as plain text, so "2"
                // arrives as a bare number with no object round it.
                return body.startsWith('{') ? ScriptedReply::json(body)
                                            : ScriptedReply::text(body, "text/plain; charset=utf-8");
            }
            return ScriptedReply::json(R"({"status":0,"data":{"uid":"7","nickname":"小林","age":"28"}})");
        });
        ZVConfig::setApiBaseUrl(peer->baseUrl());
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("7"));
    }

    void aRefusalIsAFailureWithRetry()
    {
        peer->clear();
        walletAnswers = { R"({"status":4,"info":"服务繁忙，请稍后再试"})", "2" };
        ZVMyHomePageViewController screen(nullptr);
        screen.view()->resize(320, 568);
        screen.view()->show();
        // Shown by hand to give both later checks a known start: the refusal has to leave it
        // visible, and the answer "2" has to hide it.
        screen.ui.myWalletButton->setVisible(true);
        QVERIFY(ZVTest::waitFor([&] { return !panels(screen).isEmpty(); }));
        QCOMPARE(screen.ui.userNicknameLabel->text(), QStringLiteral("小林"));
        ZVWarningView *failure = panels(screen).first();
        QCOMPARE(failure->type(), int(ZVWarningView::Error));
        QCOMPARE(failure->msg(), QStringLiteral("服务繁忙，请稍后再试"));
        QCOMPARE(failure->buttons(), (QStringList { QStringLiteral("重试"), QStringLiteral("确定") }));
        // The refusal is no answer: the entry keeps its state.
        QVERIFY(screen.ui.myWalletButton->isVisibleTo(screen.view()));

        // The button is looked up by its label and clicked, so the second request comes through
        // the panel's own retry and not through a direct call.
        QPushButton *retry = nullptr;
        for (QPushButton *button : failure->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("重试"))
                retry = button;
        }
        QVERIFY(retry);
        retry->click();
        ZVTest::advance(0.5);
        // Two conditions together: the second request counts as soon as it reaches the peer, while
        // its answer may not yet have been handled.
        QVERIFY(ZVTest::waitFor([&] { return walletRequests() == 2 && !screen.warningView(); }));
        QVERIFY(panels(screen).isEmpty());
        QVERIFY(!screen.ui.myWalletButton->isVisibleTo(screen.view()));
    }
};

QTEST_MAIN(tst_ZVMyHomePageViewController)
#include "tst_ZVMyHomePageViewController.moc"
