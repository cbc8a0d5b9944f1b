// Person details against a scripted peer: the follow state read from each form "is_friend"
// takes, and a refused follow keeping the state.
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVPersonInfoViewController.h"
#include "ZVSettings.h"

#include <QJsonObject>
#include <QtTest>

using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

// One peer and one signed-in uid serve all tests here, so each test clears the peer before
// queueing its own replies. Replies are queued ahead of the action that asks for them.
class tst_ZVPersonInfoViewController : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ScriptedPeer> peer;

    // Opens the screen for person 42 and hands ownership to the caller. Opening it sets off the
    // request for the details with no further call, which is why the tests queue the first reply
    // beforehand.
    std::unique_ptr<ZVPersonInfoViewController> open()
    {
        auto screen = std::make_unique<ZVPersonInfoViewController>(ZVPerson::modelWithDictionary(QJsonObject {
            { QStringLiteral("id"), QStringLiteral("42") }, { QStringLiteral("nickname"), QStringLiteral("小林") } }));
        screen->view()->resize(320, 568);
        screen->view()->show();
        return screen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The order matters: the base URL exists only once the peer has been created, and both
        // settings must be in place before a screen opens. The uid 7 stored here comes back in the
        // form checked below.
        ZVTest::useFreshEnvironment();
        peer = std::make_unique<ScriptedPeer>();
        ZVConfig::setApiBaseUrl(peer->baseUrl());
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("7"));
    }

    void followStateFromEachForm_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("followed");
        QTest::newRow("\"1\"") << QByteArray(R"({"status":0,"is_friend":"1"})") << true;
        QTest::newRow("1") << QByteArray(R"({"status":0,"is_friend":1})") << true;
        // The text is matched without regard to case, while a missing key or a null means not
        // followed.
        QTest::newRow("true") << QByteArray(R"({"status":0,"is_friend":"true"})") << true;
        QTest::newRow("TRUE") << QByteArray(R"({"status":0,"is_friend":"TRUE"})") << true;
        QTest::newRow("json true") << QByteArray(R"({"status":0,"is_friend":true})") << true;
        QTest::newRow("\"0\"") << QByteArray(R"({"status":0,"is_friend":"0"})") << false;
        QTest::newRow("false") << QByteArray(R"({"status":0,"is_friend":"false"})") << false;
        QTest::newRow("missing") << QByteArray(R"({"status":0})") << false;
        QTest::newRow("null") << QByteArray(R"({"status":0,"is_friend":null})") << false;
    }
    void followStateFromEachForm()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, followed);
        peer->clear();
        peer->enqueue(ScriptedReply::json(body));
        auto screen = open();
        QVERIFY(peer->waitForRequests(1));
        // The list comparison also fixes the order: first the user's own uid, then fid for the
        // person on view.
        const auto form = peer->lastRequest().formItems();
        QCOMPARE(form,
            (QList<QPair<QString, QString>> {
                { QStringLiteral("uid"), QStringLiteral("7") }, { QStringLiteral("fid"), QStringLiteral("42") } }));
        // The request reaching the peer does not mean the answer has been handled. The wait lasts
        // until the warning view is gone, and only then is the button read.
        QVERIFY(ZVTest::waitFor([&] { return !screen->warningView(); }));
        QCOMPARE(screen->isFocusButtonSelected(), followed);
        QCOMPARE(screen->ui.focusButton->text(), followed ? QStringLiteral("已关注") : QStringLiteral("添加关注"));
    }

    void aRefusedFollowKeepsTheState()
    {
        peer->clear();
        peer->enqueue(ScriptedReply::json(R"({"status":0,"is_friend":"0"})"));
        auto screen = open();
        // Both conditions are needed: with no warning view up yet, the second alone could hold
        // before the request was sent.
        QVERIFY(ZVTest::waitFor([&] { return peer->requestCount() >= 1 && !screen->warningView(); }));
        // Queued after the first reply has been used, so it answers the follow request. Status 1
        // marks the refusal and info carries the text to show.
        peer->enqueue(ScriptedReply::json(R"({"status":1,"info":"关注失败"})"));
        screen->doSwitchFocus();
        QVERIFY(peer->waitForRequests(2));
        QVERIFY(ZVTest::waitFor([&] { return !screen->warningView(); }));
        QStringList shown;
        // warningView() is already null at this point, so the message is looked for in every panel
        // still under the view.
        for (ZVWarningView *panel : screen->view()->findChildren<ZVWarningView *>())
            shown << panel->msg();
        QVERIFY2(shown.contains(QStringLiteral("关注失败")), qPrintable(shown.join(QLatin1Char('|'))));
        // A button switched on when tapped, without being switched back on refusal, would fail
        // here.
        QVERIFY(!screen->isFocusButtonSelected());
        QCOMPARE(screen->ui.focusButton->text(), QStringLiteral("添加关注"));
    }
};

QTEST_MAIN(tst_ZVPersonInfoViewController)
#include "tst_ZVPersonInfoViewController.moc"
