// What the account screens send and how they read the replies, against a scripted peer that
// records every request: the push token's forms, empty and odd replies, the optional picture.
#include "Application.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"
#include "WindowShell.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVHTTPRequest.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVRegistEntreInfoViewController.h"
#include "ZVRegistEntrePWViewController.h"
#include "ZVSettings.h"
#include "ZVUploadPicture.h"
#include "ZVWarningView.h"

#include <QAbstractButton>
#include <QTest>

using ZVTest::RecordedRequest;
using ZVTest::ScriptedPeer;
using ZVTest::ScriptedReply;

namespace {
// The first field with the name wins. Missing and empty fields both come back as an empty string,
// so a caller that has to tell them apart passes present, which is set on both paths.
QString formValue(const RecordedRequest &r, const QString &name, bool *present = nullptr)
{
    for (const auto &[k, v] : r.formItems())
        if (k == name) {
            if (present)
                *present = true;
            return v;
        }
    if (present)
        *present = false;
    return {};
}

// A screen can hold several panels, hidden ones included. The loop does not stop at the first
// visible one, so the last in child order is returned, or null when none is visible.
ZVWarningView *topPanel(QWidget *view)
{
    ZVWarningView *top = nullptr;
    for (ZVWarningView *p : view->findChildren<ZVWarningView *>())
        if (p->isVisible())
            top = p;
    return top;
}
} // namespace

// Each test puts a fresh screen in the shared window, calls its action directly and then reads the
// request from the peer, which is shared by the whole class. Replies are set before the action,
// because the screen sends at once. Results on screen are read only after the request has arrived
// and the panels have settled. Stored settings outlive a test, so init() clears those that would
// leak into the next one.
class tst_AccountRequests : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ScriptedPeer> peer;

    // The screen becomes the root of a new navigation controller, replacing the one from the test
    // before. Time is advanced so that the screen has finished appearing before a test types into
    // it. The pointer is returned with its own type so that calls can be chained to new.
    template <class Screen> Screen *show(Screen *screen)
    {
        Platform::Application::shared()->setRootViewController(new ZVBaseNavigationController(screen));
        Platform::Application::shared()->keyWindow()->show();
        ZVTest::advance(0.4);
        return screen;
    }

    void settle() { ZVTest::advance(0.4); }

private Q_SLOTS:
    void initTestCase()
    {
        ZVTest::useFreshEnvironment();
        peer = std::make_unique<ScriptedPeer>();
        // A failure here stops the whole class: Qt Test runs no test function once initTestCase
        // has failed. The base URL below can be asked for only when the peer exists.
        QVERIFY(peer->isListening());
        ZVConfig::setApiBaseUrl(peer->baseUrl());
    }

    // Runs before every test and every data row. Tests count requests from zero, so the peer's
    // record has to be empty. ZVNeedShock and ZVNeedNotif are not removed here; tests that depend
    // on them set them first.
    void init()
    {
        peer->clear();
        for (const QString &key : { ZVSettings::pToken, ZVSettings::TTpToken, ZVSettings::ZVUID, ZVSettings::ZVTOKEN })
            ZVSettings::remove(key);
    }

    // The last screen is released as root while the peer still exists, since the peer goes only
    // with the test object.
    void cleanupTestCase() { Platform::Application::shared()->setRootViewController(nullptr); }

    // An invalid QVariant means that the key is left absent, while QVariant(QString()) is valid
    // and stores an empty text. Bytes are sent as lower-case hex in angle brackets, with a space
    // after every four bytes: eight bytes give two groups, four bytes give one.
    void loginSendsThePushToken_data()
    {
        QTest::addColumn<QVariant>("pToken");
        QTest::addColumn<QVariant>("TTpToken");
        QTest::addColumn<QString>("sent");
        const QByteArray a = QByteArray::fromHex("0102030405060708");
        const QByteArray b = QByteArray::fromHex("a1a2a3a4");
        QTest::newRow("registration not answered yet") << QVariant() << QVariant() << QString();
        QTest::newRow("registration failed") << QVariant() << QVariant(QString()) << QString();
        QTest::newRow("token") << QVariant(a) << QVariant(a) << "<01020304 05060708>";
        // The second key holds an empty text here, yet the token in the first key is still sent.
        QTest::newRow("failed after a success") << QVariant(a) << QVariant(QString()) << "<01020304 05060708>";
        // With the first key absent the login falls back to TTpToken. Registration does not, see
        // registrationSendsOnlyTheFirstTokenKey().
        QTest::newRow("only the second key") << QVariant() << QVariant(b) << "<a1a2a3a4>";
    }

    void loginSendsThePushToken()
    {
        QFETCH(QVariant, pToken);
        QFETCH(QVariant, TTpToken);
        QFETCH(QString, sent);
        // Both keys are written before the login runs, as the token is read from the settings and
        // not passed to the screen.
        if (pToken.isValid())
            ZVSettings::setValue(ZVSettings::pToken, pToken);
        if (TTpToken.isValid())
            ZVSettings::setValue(ZVSettings::TTpToken, TTpToken);
        // Only the request matters in this test, so the peer answers with an error status and no
        // login data.
        peer->setDefaultReply(ScriptedReply::json(R"({"status":1,"info":"密码错误"})"));
        auto *login = show(new ZVLoginEntreIdentityViewController);
        // The shortest input that passes: 8 characters and 6.
        login->phoneTextField()->setText(QStringLiteral("13800138"));
        login->pwTextField()->setText(QStringLiteral("123456"));
        login->doLogin();
        // lastRequest() is meaningful only once something has arrived, so the wait comes first.
        QVERIFY(peer->waitForRequests(1));
        const RecordedRequest r = peer->lastRequest();
        QVERIFY(r.path.endsWith("Api/user_login"));
        QCOMPARE(formValue(r, QStringLiteral("username")), QStringLiteral("13800138"));
        QCOMPARE(formValue(r, QStringLiteral("password")), QStringLiteral("123456"));
        // The first two rows expect an empty token, and a missing field would compare equal to
        // that. The flag proves that the field is sent even when there is nothing to put in it.
        bool present = false;
        QCOMPARE(formValue(r, QStringLiteral("token"), &present), sent);
        QVERIFY(present);
    }

    // Every reply reports status 0 but has no usable uid: the object is empty, missing, of the
    // wrong type, or holds a null. Status alone must not count as a login.
    void loginWithoutUidStoresNothing_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("empty data") << QByteArray(R"({"status":0,"data":{}})");
        QTest::newRow("no data") << QByteArray(R"({"status":0})");
        QTest::newRow("data is a list") << QByteArray(R"({"status":0,"data":[1,2]})");
        // A usertoken is present here, so this row also shows that the token is not stored without
        // a uid.
        QTest::newRow("uid null") << QByteArray(R"({"status":0,"data":{"uid":null,"usertoken":"t"}})");
    }

    void loginWithoutUidStoresNothing()
    {
        QFETCH(QByteArray, reply);
        peer->setDefaultReply(ScriptedReply::json(reply));
        // Set to 0 so that a login which went on to write its own value would show in the last
        // check.
        ZVSettings::setValue(ZVSettings::ZVNeedShock, 0);
        auto *login = show(new ZVLoginEntreIdentityViewController);
        login->phoneTextField()->setText(QStringLiteral("13800138000"));
        login->pwTextField()->setText(QStringLiteral("secret123"));
        login->doLogin();
        QVERIFY(peer->waitForRequests(1));
        // The screen lets go of its own panel first. The failure panel is then looked up among the
        // visible children, because warningView() no longer leads to it.
        QVERIFY(ZVTest::waitFor([login] { return login->warningView() == nullptr; }));
        settle();
        ZVWarningView *panel = topPanel(login->view());
        QVERIFY(panel);
        QCOMPARE(panel->msg(), QStringLiteral("登录失败"));
        // A single confirm button: this failure offers no retry, unlike the one in
        // pushSwitchFailureChangesNothing().
        QCOMPARE(panel->buttons(), QStringList { QStringLiteral("确定") });
        QVERIFY(!ZVSettings::contains(ZVSettings::ZVUID));
        QVERIFY(ZVSettings::token().isEmpty());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedShock), 0);
    }

    // Each half misses one limit by one character while the other field is just long enough: 7 and
    // 6, then 8 and 5. A check that looked at only one field would let one of the two through.
    void tooShortInputSendsNothing()
    {
        auto *login = show(new ZVLoginEntreIdentityViewController);
        login->phoneTextField()->setText(QStringLiteral("1380013"));
        login->pwTextField()->setText(QStringLiteral("123456"));
        login->doLogin();
        login->phoneTextField()->setText(QStringLiteral("13800138"));
        login->pwTextField()->setText(QStringLiteral("12345"));
        login->doLogin();
        // Time passes before the count is read, so that a request sent with a delay would still be
        // caught.
        settle();
        QCOMPARE(peer->requestCount(), 0);
    }

    // Only TTpToken is stored. The login would send <a1a2a3a4> in this state, while registration
    // reads pToken alone and has nothing to send.
    void registrationSendsOnlyTheFirstTokenKey()
    {
        ZVSettings::setValue(ZVSettings::TTpToken, QByteArray::fromHex("a1a2a3a4"));
        peer->setDefaultReply(ScriptedReply::json(R"({"status":1,"info":"验证码错误"})"));
        auto *step = show(new ZVRegistEntrePWViewController(QStringLiteral("13800138000"), QStringLiteral("4321")));
        // The picker is bypassed: its callback is called directly with no picker and the chosen
        // text. The screen turns that text into the code 1 that is checked below.
        step->pickerViewDidSelectedString(nullptr, QStringLiteral("男"));
        step->ui.pwTextField->setText(QStringLiteral("secret123"));
        step->ui.repwTextField->setText(QStringLiteral("secret123"));
        step->doNext();
        QVERIFY(peer->waitForRequests(1));
        const RecordedRequest r = peer->lastRequest();
        QVERIFY(r.path.endsWith("Api/user_new"));
        QCOMPARE(formValue(r, QStringLiteral("sex")), QStringLiteral("1"));
        QCOMPARE(formValue(r, QStringLiteral("sms_code")), QStringLiteral("4321"));
        QCOMPARE(formValue(r, QStringLiteral("token")), QString());
        // The code and the password belong in the form body. A query string is part of the URL,
        // which servers and proxies commonly write to their logs.
        QVERIFY(!r.query.contains("sms_code") && !r.query.contains("password"));
    }

    // The switch starts on and the request asks for 0, so the reply and not the request decides
    // where it ends. Without is_push it stays on although off was asked for, and the text "0"
    // counts the same as the number 0.
    void pushSwitchFollowsTheReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("on");
        QTest::newRow("service turns it off") << QByteArray(R"({"status":0,"is_push":0})") << false;
        QTest::newRow("no is_push: on") << QByteArray(R"({"status":0})") << true;
        QTest::newRow("is_push as text") << QByteArray(R"({"status":0,"is_push":"0"})") << false;
    }

    void pushSwitchFollowsTheReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, on);
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("7"));
        // Has to be stored before the screen is made, so that the switch starts on and the tap
        // means turning it off.
        ZVSettings::setValue(ZVSettings::ZVNeedNotif, 1);
        peer->setDefaultReply(ScriptedReply::json(reply));
        auto *notice = show(new ZVNoticeSettingViewController);
        notice->doChangeNotif(notice->notifButton());
        QVERIFY(peer->waitForRequests(1));
        QCOMPARE(formValue(peer->lastRequest(), QStringLiteral("is_push")), QStringLiteral("0"));
        QCOMPARE(formValue(peer->lastRequest(), QStringLiteral("uid")), QStringLiteral("7"));
        QVERIFY(ZVTest::waitFor([notice] { return notice->warningView() == nullptr; }));
        settle();
        // The switch and the stored setting have to agree after the reply, whichever way it went.
        QCOMPARE(notice->notifButton()->isChecked(), on);
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), on ? 1 : 0);
        // With push off the rows take no taps and the stored value stays.
        if (!on) {
            ZVSettings::setValue(ZVSettings::ZVNeedSound, 1);
            QVERIFY(!notice->soundView()->isEnabled());
            QVERIFY(!notice->soundView()->isVisible());
        }
    }

    // A nonzero status leaves both the switch and the setting as they were and puts the reply's
    // info text on a panel with a retry button.
    void pushSwitchFailureChangesNothing()
    {
        ZVSettings::setValue(ZVSettings::ZVNeedNotif, 1);
        peer->setDefaultReply(ScriptedReply::json(R"({"status":2,"info":"服务繁忙"})"));
        auto *notice = show(new ZVNoticeSettingViewController);
        notice->doChangeNotif(notice->notifButton());
        QVERIFY(peer->waitForRequests(1));
        QVERIFY(ZVTest::waitFor([notice] { return notice->warningView() == nullptr; }));
        settle();
        ZVWarningView *panel = topPanel(notice->view());
        QCOMPARE(panel->msg(), QStringLiteral("服务繁忙"));
        QVERIFY(notice->notifButton()->isChecked());
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 1);

        // Retry sends the same change again.
        peer->setDefaultReply(ScriptedReply::json(R"({"status":0,"is_push":0})"));
        // The retry button has no accessor, so it is found by its label and clicked as a user
        // would click it.
        for (QAbstractButton *b : panel->mainView()->findChildren<QAbstractButton *>())
            if (b->text() == QStringLiteral("重试"))
                QTest::mouseClick(b, Qt::LeftButton);
        settle();
        // The count includes the first attempt, so the retry is request number two.
        QVERIFY(peer->waitForRequests(2));
        QCOMPARE(formValue(peer->lastRequest(), QStringLiteral("is_push")), QStringLiteral("0"));
        // The request reaches the peer before its reply is handled, so the switch is polled and
        // not read at once.
        QVERIFY(ZVTest::waitFor([notice] { return !notice->notifButton()->isChecked(); }));
        QCOMPARE(ZVSettings::integerForKey(ZVSettings::ZVNeedNotif), 0);
    }

    void profileSendsThePictureOnlyWhenThereIsOne()
    {
        ZVSettings::setValue(ZVSettings::ZVUID, QStringLiteral("9"));
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800138000"));
        auto *step = show(new ZVRegistEntreInfoViewController);
        step->ui.nicknameTextField->setText(QStringLiteral("阿木"));

        // Two pictures in a row: the first upload hangs and is replaced; only the second counts.
        peer->enqueue(ScriptedReply::hang());
        peer->enqueue(ScriptedReply::json(R"({"status":0,"data":{"image":"second.jpg"}})"));
        QImage picture(1000, 500, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        step->imagePickerDidFinishPicking(nullptr, picture, QImage());
        // The first upload must have reached the peer before the second picture is picked. The
        // replies are queued in order, so the first request takes the hanging one and the second
        // takes second.jpg.
        QVERIFY(peer->waitForRequests(1));
        step->imagePickerDidFinishPicking(nullptr, picture, QImage());
        QVERIFY(peer->waitForRequests(2));
        // photoInfo() stays empty until an upload is answered, then holds the image name from the
        // reply.
        QVERIFY(ZVTest::waitFor([step] { return !step->photoInfo().isEmpty(); }));
        QCOMPARE(step->photoInfo(), QStringLiteral("second.jpg"));
        const auto parts = peer->lastRequest().multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.at(0).name, QStringLiteral("file"));
        // The body is decoded again to measure what was really sent: 1000 x 500 scaled by 0.64
        // gives 640 x 320.
        QCOMPARE(QImage::fromData(parts.at(0).body).size(), QSize(640, 320));
    }

    // The width becomes 640 and the height follows the ratio, so smaller pictures are enlarged and
    // tall ones may exceed 640 in height. For 3000 x 1 the height would be about 0.2 and is held
    // at 1. An empty picture stays empty.
    void scaledForUpload_data()
    {
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::newRow("landscape") << QSize(800, 600) << QSize(640, 480);
        QTest::newRow("square crop") << QSize(320, 320) << QSize(640, 640);
        QTest::newRow("portrait") << QSize(600, 1200) << QSize(640, 1280);
        QTest::newRow("a line") << QSize(3000, 1) << QSize(640, 1);
        QTest::newRow("nothing") << QSize(0, 0) << QSize(0, 0);
    }

    void scaledForUpload()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QImage image;
        // The empty row keeps a default QImage, which is null and reports a size of 0 x 0.
        if (!from.isEmpty()) {
            image = QImage(from, QImage::Format_RGB32);
            image.fill(Qt::gray);
        }
        QCOMPARE(ZVUploadPicture::scaled(image).size(), to);
    }
};

// Supplies main() and runs the private slots in the order they are declared. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_MAIN(tst_AccountRequests)
#include "tst_AccountRequests.moc"
