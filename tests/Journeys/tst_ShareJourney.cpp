// Sharing the app as a user does it from the more menu: the sheet's buttons and their
// targets, the linked-account check opening the login once, a cancelled or successful login,
// posts to the Sina Weibo and Tencent Weibo stand-ins with their answers, a network failure,
// and WeChat's answers arriving through the app's open-URL entry.
#include "ImageView.h"
#include "NavigationController.h"
#include "ScriptedSignInSource.h"
#include "ScriptedWeChatApp.h"
#include "ServiceFixture.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "WXApi.h"
#include "WebView.h"
#include "ZVActionSheet.h"
#include "ZVAppDelegate.h"
#include "ZVAppDriver.h"
#include "ZVConfig.h"
#include "ZVHomeViewController.h"
#include "ZVMoreViewController.h"
#include "ZVSettings.h"
#include "ZVShareApi.h"
#include "ZVShareEditorViewController.h"
#include "ZVShareLoginViewController.h"
#include "ZVSignedInJourney.h"
#include "ZVWarningView.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using ZVTest::ZVAppDriver;
using ZVTest::ZVSignedInJourney;

// Plays whole sharing flows against one signed-in app that is started once for the run, while the
// login source and WeChat are scripted objects and the weibo posts go to the fixture's service. A
// flow begins in share(), which returns the open editor; the test then answers a login or WeChat,
// presses send and reads the panel or alert that results, and cleanup() brings the app home again.
// Stored links and the API base addresses outlive a test, so tests that depend on a weibo account
// being linked or not set that up before they open the editor.
class tst_ShareJourney : public QObject {
    Q_OBJECT

private:
    // `service` and `app` are plain pointers taken from this object in initTestCase(), so neither
    // may be used after the reset in cleanupTestCase().
    std::unique_ptr<ZVSignedInJourney> journey;
    // The journey's service and client.
    ZVServiceFixture *service = nullptr;
    ZVAppDriver *app = nullptr;
    // Shared with the platform layer, which asks it for logins; the copy here lets a test give the
    // answer later. Its list of requests grows over the run, so tests compare with a count taken
    // beforehand.
    std::shared_ptr<Platform::ScriptedSignInSource> signIn;
    std::shared_ptr<Platform::ScriptedWeChatApp> weChat;
    const QString number = QStringLiteral("13866660001");

    // Stores an account as if a login had just succeeded. The expiry lies 30 days ahead, so
    // whether the account counts as linked hangs on the id and token passed in, not on the date.
    void link(int target, const QString &userId, const QString &token)
    {
        ZVShareApi::storeLink(target, userId, token, QDateTime::currentDateTimeUtc().addDays(30));
    }

    // The more tab's share row, then the sheet's button `index`; the editor that opens.
    ZVShareEditorViewController *share(int index)
    {
        auto *home = app->find<ZVHomeViewController>();
        home->selectTab(ZVHomeNavigation::MoreTab);
        app->settle(0.2);
        auto *more = app->screen<ZVMoreViewController>();
        // QVERIFY returns without a value and can't be used in a function with a result, so a step
        // that goes wrong ends in a null editor, which the callers check.
        if (!more)
            return nullptr;
        app->click(more->ui.shareButton);
        app->settle(0.6);
        auto *sheet = app->window()->findChild<ZVActionSheet *>();
        if (!sheet || sheet->title() != QStringLiteral("分享给好友"))
            return nullptr;
        app->click(sheet->buttonAtIndex(index));
        // The editor opens 0.3 s later, after the sheet.
        app->settle(0.2);
        // An editor that is already there after 0.2 s came too early, over the closing sheet, and
        // counts as a failure. The 0.8 s that follow bring the wait to 1.0 s, well past the 0.3 s
        // delay.
        if (app->find<ZVShareEditorViewController>())
            return nullptr;
        app->settle(0.8);
        // find() rather than screen(), because a login may already cover the editor: the unlinked
        // tests get the editor from here and then see the login as the current screen.
        return app->find<ZVShareEditorViewController>();
    }

    // Returns only when the app is idle and has had 0.4 s more to put up its panel, so callers can
    // read the answer at once.
    void send(ZVShareEditorViewController *editor)
    {
        app->click(editor->ui.sendButton);
        app->waitForIdle();
        app->settle(0.4);
    }

    void backHome()
    {
        // The alert is asked for again on each round, since another may follow the one dismissed;
        // the loop ends when none is left.
        while (Platform::SystemAlert *alert = app->alert()) {
            alert->dismissWithClickedButtonIndex(0, false);
            app->settle(0.3);
        }
        // Panels here carry different buttons, such as "好的" after a success, so the label is read
        // from the panel itself. The limit of three keeps a panel that comes back from holding up
        // the run.
        for (int i = 0; i < 3 && app->panel(); ++i)
            app->tapPanelButton(app->panel()->findChildren<QPushButton *>().value(0)->text());
        auto *home = app->find<ZVHomeViewController>();
        if (Platform::NavigationController *nav = home ? home->navigationController() : nullptr)
            nav->popToRootViewControllerAnimated(true);
        app->settle(1.0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Platform::WebView::setUsesPlaceholder(true);
        journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("share"));
        service = journey->service();
        // A failed check in initTestCase() makes Qt Test skip all the test functions, so they can
        // rely on a running service and a signed-in app.
        QVERIFY(service->isRunning());
        QVERIFY(journey->signUp(number));
        // The open APIs of both services are the service's stand-ins.
        ZVConfig::setSinaWeiboApiBaseUrl(service->apiBase() + QStringLiteral("sina/"));
        ZVConfig::setTencentWeiboApiBaseUrl(service->apiBase() + QStringLiteral("tencent/"));
        ZVConfig::setQqAuthBaseUrl(service->apiBase() + QStringLiteral("qq/"));
        // Both scripted objects are installed before launchSignedIn() below, so the app has them
        // from its first moment.
        signIn = std::make_shared<Platform::ScriptedSignInSource>();
        Platform::SignInSource::setCurrent(signIn);
        weChat = std::make_shared<Platform::ScriptedWeChatApp>();
        Platform::WXApi::setApp(weChat);
        app = journey->app();
        QVERIFY(journey->launchSignedIn(0.5));
        QVERIFY(app->find<ZVHomeViewController>());
    }

    // Qt Test calls this after every data row too, and also after a failed check, so share() can
    // count on finding the home with nothing above it.
    void cleanup() { backHome(); }

    void cleanupTestCase() { journey.reset(); }

    void sheetButtonsGiveTheirTargets_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("target");
        QTest::newRow("分享到微信朋友圈") << 0 << int(ZVShareApi::WeChatTimeline);
        QTest::newRow("分享到微信好友") << 1 << int(ZVShareApi::WeChatSession);
        QTest::newRow("分享到新浪微博") << 2 << int(ZVShareApi::SinaWeibo);
        QTest::newRow("分享到腾讯微博") << 3 << int(ZVShareApi::TencentWeibo);
    }
    void sheetButtonsGiveTheirTargets()
    {
        QFETCH(int, button);
        QFETCH(int, target);
        // With both accounts linked no login covers the editor, which the last check confirms.
        // Nothing is sent in this test, so the made-up token "t" is enough.
        link(ZVShareApi::SinaWeibo, QStringLiteral("1000000001"), QStringLiteral("t"));
        link(ZVShareApi::TencentWeibo, QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("t"));
        auto *editor = share(button);
        QVERIFY(editor);
        QCOMPARE(editor->shareTarget(), target);
        QCOMPARE(editor->ui.editorTextView->toPlainText(),
            QStringLiteral("我在使用Zelvo，快下载Zelvo和我约会吧！来吧，开始您的约会之旅！") + service->webBase());
        QVERIFY(!app->find<ZVShareLoginViewController>());
    }

    void cancelledLoginClearsTheKeysAndIsNotAskedAgain()
    {
        // An id-less account counts as not linked.
        link(ZVShareApi::SinaWeibo, QString(), QStringLiteral("stale-token"));
        const int before = int(signIn->requests().size());
        // Button 2 is Sina Weibo, the account that was just stored without an id, so the editor
        // comes up with the login over it.
        auto *editor = share(2);
        QVERIFY(editor);
        auto *login = app->screen<ZVShareLoginViewController>();
        QVERIFY(login);
        QCOMPARE(login->ui.titleLabel->text(), QStringLiteral("绑定账号"));
        QCOMPARE(int(signIn->requests().size()), before + 1);
        app->snapshot(QStringLiteral("share-login"));

        signIn->answerCancelled();
        app->settle(1.0);
        QVERIFY(!app->find<ZVShareLoginViewController>());
        QCOMPARE(app->screen<ZVShareEditorViewController>(), editor);
        // The token and date that link() stored must be gone too, not just the id, which was empty
        // from the start.
        for (const QString &key : { ZVSettings::UserID(ZVSettings::SinaWeibo),
                 ZVSettings::AccessToken(ZVSettings::SinaWeibo), ZVSettings::ExpirationDate(ZVSettings::SinaWeibo) })
            QVERIFY2(ZVSettings::stringForKey(key).isEmpty(), qPrintable(key));
        QVERIFY(!ZVShareApi::isLinked(ZVShareApi::SinaWeibo));
        // The editor is in front again with its account still unlinked, which is when a second
        // login could open. Two more seconds with the count still at before + 1 show that it
        // doesn't.
        app->settle(2.0);
        QCOMPARE(int(signIn->requests().size()), before + 1);

        // Sent without a token: the service says no.
        send(editor);
        QCOMPARE(app->panelText(), QStringLiteral("分享失败"));
        QCOMPARE(app->screen<ZVShareEditorViewController>(), editor);
    }

    void signedInAccountsPost_data()
    {
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("stand");
        QTest::newRow("sina") << int(ZVShareApi::SinaWeibo) << "sina";
        QTest::newRow("tencent") << int(ZVShareApi::TencentWeibo) << "qq";
    }
    void signedInAccountsPost()
    {
        QFETCH(int, target);
        QFETCH(QString, stand);
        // An account left by an earlier test would let the editor open without a login, and there
        // would be no request to answer.
        ZVShareApi::clearLink(target);
        const auto [userId, token] = service->socialSignIn(stand, QStringLiteral("zelvo-fan"));
        QVERIFY(!userId.isEmpty() && !token.isEmpty());
        // The target doubles as the button index. This works only while the values of SinaWeibo
        // and TencentWeibo equal their places in the sheet, 2 and 3.
        auto *editor = share(target);
        QVERIFY(editor);
        QVERIFY(app->screen<ZVShareLoginViewController>());
        signIn->answerSignedIn(userId, token);
        app->settle(1.0);
        QVERIFY(!app->find<ZVShareLoginViewController>());
        const QString name = ZVShareApi::serviceName(target);
        QCOMPARE(ZVSettings::stringForKey(ZVSettings::UserID(name)), userId);
        QCOMPARE(ZVSettings::stringForKey(ZVSettings::AccessToken(name)), token);
        QVERIFY(ZVSettings::value(ZVSettings::ExpirationDate(name)).toDateTime() > QDateTime::currentDateTimeUtc());

        editor->ui.editorTextView->setPlainText(QStringLiteral("来Zelvo约会吧"));
        send(editor);
        QCOMPARE(app->panelText(), QStringLiteral("分享成功!"));
        QCOMPARE(app->panel()->tag(), ZVShareEditorViewController::kShareSucceededTag);
        app->snapshot(QStringLiteral("shared-") + stand);
        // Confirming the success panel is what closes the editor; the checks after it expect the
        // more tab in front.
        QVERIFY(app->tapPanelButton(QStringLiteral("好的")));
        app->settle(0.8);
        QVERIFY(!app->find<ZVShareEditorViewController>());
        QVERIFY(app->screen<ZVMoreViewController>());
    }

    void postAnswersWithoutSuccess_data()
    {
        QTest::addColumn<QString>("sinaBase");
        QTest::addColumn<QString>("text");
        // The stand-in refuses an empty text; the text is still sent.
        QTest::newRow("empty text") << "sina/"
                                    << "";
        // A reply without "error_code" is no success.
        QTest::newRow("no error_code") << "nowhere/"
                                       << "hello";
    }
    void postAnswersWithoutSuccess()
    {
        QFETCH(QString, sinaBase);
        QFETCH(QString, text);
        const auto [userId, token] = service->socialSignIn(QStringLiteral("sina"), QStringLiteral("zelvo-fan"));
        link(ZVShareApi::SinaWeibo, userId, token);
        ZVConfig::setSinaWeiboApiBaseUrl(service->apiBase() + sinaBase);
        auto *editor = share(2);
        QVERIFY(editor);
        editor->ui.editorTextView->setPlainText(text);
        send(editor);
        // Put back before the checks, because a failed QCOMPARE leaves the function and later
        // tests would post to this row's base.
        ZVConfig::setSinaWeiboApiBaseUrl(service->apiBase() + QStringLiteral("sina/"));
        QCOMPARE(app->panelText(), QStringLiteral("分享失败"));
        QCOMPARE(app->panel()->type(), int(ZVWarningView::Error));
        // A reply that isn't a success gives only the error panel. The alert belongs to a failed
        // connection, where networkFailureOffersRetryAndAlerts() expects it together with a retry
        // panel.
        QVERIFY(!app->alert());
    }

    void networkFailureOffersRetryAndAlerts()
    {
        // This account only has to keep the login from opening, as the first post gets no answer;
        // one issued by the service replaces it before the retry.
        link(ZVShareApi::TencentWeibo, QStringLiteral("0123456789abcdef0123456789abcdef"), QStringLiteral("t"));
        ZVConfig::setTencentWeiboApiBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
        auto *editor = share(3);
        QVERIFY(editor);
        send(editor);
        QVERIFY(app->alert());
        QCOMPARE(app->alert()->message(), QStringLiteral("分享失败"));
        app->dismissAlert();
        QVERIFY(app->panel());
        QCOMPARE(app->panel()->tag(), ZVBaseViewController::kRetryTag);
        // The retry posts again, to the service now.
        ZVConfig::setTencentWeiboApiBaseUrl(service->apiBase() + QStringLiteral("tencent/"));
        const auto [openId, token] = service->socialSignIn(QStringLiteral("qq"), QStringLiteral("zelvo-fan"));
        link(ZVShareApi::TencentWeibo, openId, token);
        QVERIFY(app->tapPanelButton(QStringLiteral("重试")));
        app->waitForIdle();
        app->settle(0.4);
        QCOMPARE(app->panelText(), QStringLiteral("分享成功!"));
    }

    void weChatAnswers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("errCode");
        // An empty message means that no panel text is expected: a cancelled share ends silently,
        // unlike a failed one.
        QTest::addColumn<QString>("message");
        QTest::newRow("moments, sent") << 0 << 0 << QStringLiteral("分享成功!");
        QTest::newRow("chat, cancelled") << 1 << int(Platform::WXErrCodeUserCancel) << QString();
        QTest::newRow("chat, failed") << 1 << int(Platform::WXErrCodeSentFail) << QStringLiteral("分享失败");
    }
    void weChatAnswers()
    {
        QFETCH(int, button);
        QFETCH(int, errCode);
        QFETCH(QString, message);
        auto *editor = share(button);
        QVERIFY(editor);
        editor->ui.editorTextView->setPlainText(QString());
        const int before = int(weChat->messages().size());
        // The answer is set before the click, so it is ready when the message reaches the scripted
        // WeChat.
        weChat->answerWith(errCode);
        app->click(editor->ui.sendButton);
        app->settle(0.5);
        QCOMPARE(int(weChat->messages().size()), before + 1);
        const auto sent = weChat->messages().last();
        QCOMPARE(sent.appId, ZVConfig::weChatAppId());
        // An empty text is sent as it is.
        QCOMPARE(sent.text, QString());
        QCOMPARE(sent.scene, button == 0 ? int(Platform::WXSceneTimeline) : int(Platform::WXSceneSession));
        QCOMPARE(app->panelText(), message);
        // Only a success has a panel to confirm and an editor that closes. After a cancel or a
        // failure the same editor must still be in front, so the user can try again.
        if (errCode == 0) {
            QVERIFY(app->tapPanelButton(QStringLiteral("好的")));
            app->settle(0.8);
            QVERIFY(!app->find<ZVShareEditorViewController>());
        } else {
            QCOMPARE(app->screen<ZVShareEditorViewController>(), editor);
        }
    }
};

// The .moc include below is needed because a Q_OBJECT class declared in a .cpp file gets its
// meta-object code there, and Qt Test finds the private slots through it.
QTEST_MAIN(tst_ShareJourney)
#include "tst_ShareJourney.moc"
