/*
 * Follows a shared text through WXApi: an app id is registered, a request is sent, and the answer
 * comes back as a URL. A scripted app plays WeChat and, a moment after it is told to answer, the
 * application delegate receives the URL and records it. The test then hands that URL to
 * handleOpenURL, which passes the error code on to an Editor. The window test takes the scripted
 * app away so that sendReq opens a desktop window instead. WXApi keeps static state, so init
 * resets it before a test or data row runs.
 */
#include "Application.h"
#include "ScriptedWeChatApp.h"
#include "TestEnvironment.h"
#include "WXApi.h"
#include "WeChatWindow.h"
#include "WindowShell.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace Platform;

namespace {
// The app's open-URL entry, as ZVAppDelegate has it.
struct AppDelegate : QObject, ApplicationDelegate {
    // URL and source in order of arrival. init empties the list, so a size of 1 means one answer
    // in the current row.
    QList<QPair<QUrl, QString>> opened;
    // Claims the URL without acting on it, which leaves the test free to look at it first and to
    // choose when handleOpenURL gets it.
    bool applicationOpenURL(Application *, const QUrl &url, const QString &source) override
    {
        opened << qMakePair(url, source);
        return true;
    }
};
// Collects the codes that reach the delegate; an empty list shows that a refused URL was not
// reported either.
struct Editor : QObject, WXApiDelegate {
    QList<int> codes;
    void onResp(const BaseResp &resp) override { codes << resp.errCode; }
};
} // namespace

class tst_WXApi : public QObject {
    Q_OBJECT
private:
    // "wx" and 16 hexadecimal digits. The ids that registersOnlyAWeChatId expects to be refused
    // are judged against this shape.
    const QString appId = QStringLiteral("wx1234567890abcdef");
    std::shared_ptr<ScriptedWeChatApp> weChat;
    // The application is given this object's address once, in initTestCase, so it has to be a
    // member that lives across the tests and not a local.
    AppDelegate appDelegate;

    // The app's window, shown away from the screen's corner.
    static Platform::WindowShell *phone()
    {
        Platform::WindowShell *shell = Application::shared()->keyWindow();
        // Moves the shell only while it is hidden, so a second call within a row returns it where
        // it already stands and the centres can be compared.
        if (!shell->isVisible()) {
            shell->move(200, 16);
            shell->show();
        }
        return shell;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        Application::shared()->setDelegate(&appDelegate);
    }
    void init()
    {
        WXApi::reset();
        // A new app starts with no messages, which the checks on messages().size() rely on.
        weChat = std::make_shared<ScriptedWeChatApp>();
        WXApi::setApp(weChat);
        appDelegate.opened.clear();
    }
    void cleanup()
    {
        WXApi::setApp(nullptr);
        // Gives an answer that is still on its way time to arrive here, before init clears the
        // list for the next row.
        ZVTest::advance(1);
    }

    void registersOnlyAWeChatId()
    {
        QVERIFY(!WXApi::sendReq({ QStringLiteral("未注册"), true, WXSceneSession }));
        // One broken rule at a time: empty, too short, wrong prefix, a "g" among the hexadecimal
        // digits, and 17 digits where 16 are wanted.
        for (const QString &bad : { QStringLiteral(""), QStringLiteral("wx123"), QStringLiteral("ab1234567890abcdef"),
                 QStringLiteral("wx1234567890abcdeg"), QStringLiteral("wx1234567890abcdef0") })
            QVERIFY2(!WXApi::registerApp(bad), qPrintable(bad));
        // A refused id must not be kept, or the sends that follow could go out under it.
        QVERIFY(WXApi::registeredAppId().isEmpty());
        QVERIFY(WXApi::registerApp(appId));
        QCOMPARE(WXApi::registeredAppId(), appId);
        QVERIFY(WXApi::sendReq({ QStringLiteral("你好"), true, WXSceneSession }));
        QVERIFY(!WXApi::sendReq({ QStringLiteral("图片"), false, WXSceneSession })); // only texts
        weChat->setInstalled(false);
        QVERIFY(!WXApi::isWXAppInstalled());
        QVERIFY(!WXApi::sendReq({ QStringLiteral("你好"), true, WXSceneSession }));
        // Still the one text: neither the picture nor the text sent while WeChat was missing got
        // as far as the app.
        QCOMPARE(weChat->messages().size(), 1);
    }

    void answerComesBackThroughTheOpenUrlEntry_data()
    {
        QTest::addColumn<int>("scene");
        QTest::addColumn<int>("errCode");
        QTest::newRow("chat, sent") << int(WXSceneSession) << 0;
        QTest::newRow("timeline, sent") << int(WXSceneTimeline) << 0;
        QTest::newRow("chat, cancelled") << int(WXSceneSession) << -2;
        QTest::newRow("timeline, failed") << int(WXSceneTimeline) << -3;
    }
    void answerComesBackThroughTheOpenUrlEntry()
    {
        QFETCH(int, scene);
        QFETCH(int, errCode);
        QVERIFY(WXApi::registerApp(appId));
        const QString text = QStringLiteral("我在使用Zelvo，快下载Zelvo和我约会吧！http://127.0.0.1/web/");
        QVERIFY(WXApi::sendReq({ text, true, scene }));
        QCOMPARE(weChat->messages().size(), 1);
        QCOMPARE(weChat->messages()[0].text, text);
        QCOMPARE(weChat->messages()[0].scene, scene);
        QCOMPARE(weChat->messages()[0].appId, appId);
        weChat->answerWith(errCode);
        QVERIFY(appDelegate.opened.isEmpty()); // a moment later, as the app switch back
        ZVTest::advance(0.1);
        QCOMPARE(appDelegate.opened.size(), 1);
        const QUrl url = appDelegate.opened[0].first;
        QCOMPARE(appDelegate.opened[0].second, WXApi::kSourceApplication);
        // QUrl turns a scheme into lower case; the id is lower case already, so the two compare
        // equal.
        QCOMPARE(url.scheme(), appId);

        Editor editor;
        QVERIFY(WXApi::handleOpenURL(url, &editor));
        QCOMPARE(editor.codes, QList<int> { errCode });
    }

    void handlesOnlyItsOwnAnswers()
    {
        QVERIFY(WXApi::registerApp(appId));
        Editor editor;
        // Refused in turn for a scheme that is no WeChat id, for a well-formed id of another app,
        // and for the right id with "oauth" where "sendresp" is expected.
        QVERIFY(!WXApi::handleOpenURL(QUrl(QStringLiteral("zelvoapp://sendresp?errCode=0")), &editor));
        QVERIFY(!WXApi::handleOpenURL(QUrl(QStringLiteral("wxffffffffffffffff://sendresp?errCode=0")), &editor));
        QVERIFY(!WXApi::handleOpenURL(QUrl(QStringLiteral("wx1234567890abcdef://oauth?code=1")), &editor));
        QVERIFY(editor.codes.isEmpty());
        // Upper-case scheme is the same app; an unreadable code is a general failure.
        QVERIFY(WXApi::handleOpenURL(QUrl(QStringLiteral("WX1234567890ABCDEF://sendresp?errCode=x")), &editor));
        QCOMPARE(editor.codes, QList<int> { WXErrCodeCommon });
        // The URL counts as handled even with no delegate to tell and no errCode in it.
        QVERIFY(WXApi::handleOpenURL(QUrl(QStringLiteral("wx1234567890abcdef://sendresp")), nullptr));
    }

    void desktopWindowShowsTheTextAndAnswers_data()
    {
        QTest::addColumn<int>("how"); // 0 send, 1 cancel, 2 close the window
        QTest::addColumn<int>("errCode");
        QTest::newRow("发送") << 0 << 0;
        QTest::newRow("取消") << 1 << -2;
        QTest::newRow("closed") << 2 << -2;
    }
    void desktopWindowShowsTheTextAndAnswers()
    {
        QFETCH(int, how);
        QFETCH(int, errCode);
        // With no scripted app set, sendReq brings up WeChatWindow.
        WXApi::setApp(nullptr);
        QVERIFY(WXApi::registerApp(appId));
        phone();
        // The tags are there on purpose: a label left to guess its format would render them as
        // bold text, so the plain-text format is checked along with the words.
        const QString text = QStringLiteral("<b>分享</b> Zelvo");
        QVERIFY(WXApi::sendReq({ text, true, WXSceneTimeline }));
        // The window deletes itself after answering. QPointer turns null then, where a raw pointer
        // would dangle.
        QPointer<WeChatWindow> window = WeChatWindow::current();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("WeChat"));
        // It comes up over the phone window, centred on it.
        QCOMPARE(window->frameGeometry().center(), phone()->frameGeometry().center());
        auto *shown = window->findChild<QLabel *>(QStringLiteral("WeChatText"));
        QVERIFY(shown);
        QCOMPARE(shown->text(), text);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("WeChatScene"))->text(), QStringLiteral("分享到朋友圈"));
        QCOMPARE(window->sendButton()->text(), QStringLiteral("发送"));
        QCOMPARE(window->cancelButton()->text(), QStringLiteral("取消"));
        if (how == 0)
            window->sendButton()->click();
        else if (how == 1)
            window->cancelButton()->click();
        else
            window->close();
        ZVTest::advance(0.1);
        QTRY_VERIFY(!window);
        // The window also goes away after a button click, and that must not add a cancelled answer
        // to the one already given.
        QCOMPARE(appDelegate.opened.size(), 1);
        Editor editor;
        QVERIFY(WXApi::handleOpenURL(appDelegate.opened[0].first, &editor));
        QCOMPARE(editor.codes, QList<int> { errCode });
    }
};

QTEST_MAIN(tst_WXApi)
#include "tst_WXApi.moc"
