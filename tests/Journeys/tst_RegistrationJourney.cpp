// A newcomer's first run: welcome pages, registration with every check on the way, the
// profile with a picture, the home tabs, messages from the poll and from a push, logout.
#include "ImagePicker.h"
#include "LocationManager.h"
#include "PickerWheel.h"
#include "ScriptedImagePickerSource.h"
#include "ScriptedLocationManager.h"
#include "ScrollView.h"
#include "ServiceFixture.h"
#include "SystemAlert.h"
#include "TestEnvironment.h"
#include "Vibration.h"
#include "WebView.h"
#include "ZVActionSheet.h"
#include "ZVAppDriver.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVHomeViewController.h"
#include "ZVMoreViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVPersonListViewController.h"
#include "ZVPickerView.h"
#include "ZVRegistEntreCodeViewController.h"
#include "ZVRegistEntreInfoViewController.h"
#include "ZVRegistEntrePWViewController.h"
#include "ZVRegistEntrePhoneViewController.h"
#include "ZVSettings.h"
#include "ZVUserNoteViewController.h"
#include "ZVViewController.h"
#include "ZVWelcomeViewController.h"

#include <QGraphicsOpacityEffect>
#include <QTest>

using ZVTest::ZVAppDriver;

// Qt Test runs the private slots in the order they are declared, and the test relies on it: the
// slots share one service, one client and one settings store, and each starts on the screen where
// the one before stopped. The launch happens in the first slot alone, and the user registered in
// the password step is the one that the profile, message and logout slots work with. A slot that
// is moved, or run alone, finds the wrong screen.
class tst_RegistrationJourney : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ZVServiceFixture> service;
    std::unique_ptr<ZVAppDriver> app;
    // Shared with the image picker: the test keeps its own pointer to script the answer and to
    // read afterwards which source was asked for.
    std::shared_ptr<Platform::ScriptedImagePickerSource> pictures;
    const QString number = QStringLiteral("13912345678");
    // Empty until the password step has logged in; later slots use it to address the user at the
    // service.
    QString uid;

    // Shows a panel's message, then closes it with its "确定".
    void expectTip(const QString &message)
    {
        // Nothing in here waits, so callers settle first to let the panel come up. A missing panel
        // is tested before its text so that the failure names the message that was expected.
        QVERIFY2(app->panel(), qPrintable(QStringLiteral("no panel; expected ") + message));
        QCOMPARE(app->panelText(), message);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        QVERIFY(!app->panel());
    }

    // Confirms the option picker now shown, on row `row`.
    void pick(int row)
    {
        // findChild returns the first match under the window, so no earlier picker may still be
        // there. The settle after the confirm tap gives this one time to leave before the next
        // call.
        auto *picker = app->window()->findChild<ZVPickerView *>();
        QVERIFY(picker);
        app->settle(0.35);
        picker->picker()->userSelectRow(row, 0, false);
        app->click(picker->confirmButton());
        app->settle(0.35);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Comes before anything that reads or writes settings: the first slot needs a store in
        // which the three notice flags have never been set.
        ZVTest::useFreshEnvironment();
        // The nearby list on the first tab locates the device: give it a position.
        Platform::LocationManager::setConfiguredPosition(QGeoCoordinate(31.2304, 121.4737));
        Platform::WebView::setUsesPlaceholder(true);
        pictures = std::make_shared<Platform::ScriptedImagePickerSource>();
        Platform::ImagePicker::setSource(pictures);
        // The people tab locates as soon as the home shows; this desktop knows where it is.
        Platform::ScriptedLocationManager::install(
            Platform::ScriptedLocationManager::answering(QGeoCoordinate(31.2304, 121.4737)));
        // The service has to be up before the client is built, because the client is given both of
        // its base addresses.
        service = std::make_unique<ZVServiceFixture>();
        QVERIFY(service->isRunning());
        app = std::make_unique<ZVAppDriver>(service->apiBase(), service->webBase(), QStringLiteral("registration"));
    }

    void cleanupTestCase()
    {
        // The client goes before the service it talks to, and the scripted location is removed
        // last, when no client is left to ask for it.
        app.reset();
        service.reset();
        Platform::ScriptedLocationManager::uninstall();
    }

    void firstLaunchShowsTheWelcomePages()
    {
        // The flags must be absent before the launch; otherwise the 1s read after it could be left
        // over from earlier and would not show that the launch writes them.
        for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
            QVERIFY(!ZVSettings::contains(flag));
        app->launch();
        for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
            QCOMPARE(ZVSettings::integerForKey(flag), 1);

        auto *welcome = app->screen<ZVWelcomeViewController>();
        QVERIFY(welcome);
        app->snapshot(QStringLiteral("welcome"));
        Platform::ScrollView *pages = welcome->showScrollView();
        QCOMPARE(pages->contentOffset().x(), 0.0);
        // Every 3 seconds the next page, and after the third the first again.
        const double expected[] = { 320, 640, 0, 320 };
        // The dot is the offset divided by the page width of 320: 320 gives 1, 640 gives 2, then 0
        // and 1. The fourth entry shows that the pages keep turning after the wrap.
        const int dots[] = { 1, 2, 0, 1 };
        // (Each move animates for 0.3 s.)
        app->settle(0.35);
        // The 0.35 s settled beforehand shifts every reading past the animation: with a page
        // change at 3.0 s the offset is read at about 3.35 s, the next at 6.35 s, when the page is
        // at rest.
        for (int i = 0; i < 4; ++i) {
            app->settle(3.0);
            QCOMPARE(pages->contentOffset().x(), expected[i]);
            QCOMPARE(welcome->showPageControl()->currentPage(), dots[i]);
            if (i < 2)
                app->snapshot(QStringLiteral("welcome-page%1").arg(i + 2));
        }
    }

    void numberStepChecksTheNumber()
    {
        // Someone else already has this one.
        QVERIFY(service->registerUser(QStringLiteral("13700000001")).isValid());

        app->click(app->screen<ZVWelcomeViewController>()->ui.registButton);
        app->settle(0.35);
        auto *step1 = app->screen<ZVRegistEntrePhoneViewController>();
        QVERIFY(step1);
        QCOMPARE(app->window()->focusWidget(), step1->ui.phoneTextField);
        app->snapshot(QStringLiteral("regist-phone"));

        // Seven digits, so the client's own check stops it with a tip. The complete number that
        // follows passes this check and gets as far as the service.
        app->type(step1->ui.phoneTextField, QStringLiteral("1370000"));
        app->click(step1->ui.nextButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请输入正确的手机号"));

        // The return key runs Next too; the service refuses a number in use with its own text.
        app->type(step1->ui.phoneTextField, QStringLiteral("13700000001"));
        app->pressReturn(step1->ui.phoneTextField);
        QVERIFY(app->waitForIdle());
        QCOMPARE(app->panelText(), QStringLiteral("该手机号已注册"));
        // The tag is checked along with the text, since it sets the panel for a refused request
        // apart from others. Closing it must leave the same step on screen, ready for another
        // number.
        QCOMPARE(app->panel()->tag(), ZVBaseViewController::kRetryTag);
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        QCOMPARE(app->screen<ZVRegistEntrePhoneViewController>(), step1);

        // The agreement opens over the flow and comes back.
        app->click(step1->ui.agreementButton);
        app->settle(0.35);
        auto *note = app->screen<ZVUserNoteViewController>();
        QVERIFY(note);
        QCOMPARE(note->mainWebView()->url(), QUrl(service->webBase() + QStringLiteral("yhxy.html")));
        app->click(note->ui.backButton);
        app->settle(0.35);
        // Compares pointers, so the flow must come back to the very same controller and not to a
        // new one of the same type.
        QCOMPARE(app->screen<ZVRegistEntrePhoneViewController>(), step1);

        app->type(step1->ui.phoneTextField, number);
        app->click(step1->ui.nextButton);
        // Waits on a condition instead of a fixed time, because the next step opens only once the
        // service has accepted the number.
        QVERIFY(app->waitFor([this] { return app->screen<ZVRegistEntreCodeViewController>() != nullptr; }));
    }

    void codeStepCountsDownTheResend()
    {
        app->settle(0.35);
        auto *step2 = app->screen<ZVRegistEntreCodeViewController>();
        QVERIFY(step2);
        QCOMPARE(step2->ui.infoLabel->text(), QStringLiteral("  验证码短信已发送到:%1").arg(number));
        QVERIFY(app->waitForIdle());
        QCOMPARE(step2->counting(), 60u);
        QVERIFY(!step2->ui.resendButton->isEnabled());
        QVERIFY(step2->ui.countingLabel->isVisible());
        QCOMPARE(step2->ui.countingLabel->text(), QStringLiteral("剩余60秒"));
        QCOMPARE(app->window()->focusWidget(), step2->ui.codeTextField);
        app->snapshot(QStringLiteral("regist-code"));

        // A tap during the countdown does nothing.
        app->click(step2->ui.resendButton);
        app->settle(1.0);
        QCOMPARE(step2->counting(), 59u);
        QCOMPARE(step2->ui.countingLabel->text(), QStringLiteral("剩余59秒"));
        // 59 - 58 = 1, the last value at which resending must still be blocked. One more second
        // gives 0, which enables the button and hides the label together.
        app->settle(58.0);
        QCOMPARE(step2->counting(), 1u);
        QVERIFY(!step2->ui.resendButton->isEnabled());
        app->settle(1.0);
        QCOMPARE(step2->counting(), 0u);
        QVERIFY(step2->ui.resendButton->isEnabled());
        QVERIFY(!step2->ui.countingLabel->isVisible());

        // After the 60 s the service sends a new code too; the countdown starts again.
        QVERIFY(service->shiftClock(61));
        app->click(step2->ui.resendButton);
        QVERIFY(app->waitForIdle());
        QCOMPARE(step2->counting(), 60u);

        // The code field is still empty here, so Next must stop at this step with a tip.
        app->click(step2->ui.nextButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请输入验证码"));
    }

    void passwordStepChecksInOrderAndTheServiceRefusesAWrongCode()
    {
        auto *step2 = app->screen<ZVRegistEntreCodeViewController>();
        // A wrong code gets through this step, which only asks that something be entered. It is
        // carried along to the password step, and the service refuses it when the whole
        // registration is sent.
        app->type(step2->ui.codeTextField, QStringLiteral("000000"));
        app->pressReturn(step2->ui.codeTextField);
        app->settle(0.35);
        auto *step3 = app->screen<ZVRegistEntrePWViewController>();
        QVERIFY(step3);
        QCOMPARE(step3->code(), QStringLiteral("000000"));
        QCOMPARE(app->window()->focusWidget(), step3->ui.pwTextField);
        QCOMPARE(step3->ui.chooseSexButton->text(), QStringLiteral("请选择性别"));

        // Sex and both passwords are missing at this point, and the tip about sex must win. The
        // inputs that follow each leave one thing wrong, which fixes the order: sex, password
        // length, then repetition.
        app->click(step3->ui.nextButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请选择性别"));

        app->click(step3->ui.chooseSexButton);
        pick(1);
        QCOMPARE(step3->ui.chooseSexButton->text(), QStringLiteral("性别 : 男"));

        // Both fields hold the same five characters, so they match and only the length can be
        // refused.
        app->type(step3->ui.pwTextField, QStringLiteral("12345"));
        app->type(step3->ui.repwTextField, QStringLiteral("12345"));
        app->click(step3->ui.nextButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请输入6位以上的密码"));

        // Six characters are just long enough, so the differing last digit is the only thing left
        // to refuse.
        app->type(step3->ui.pwTextField, QStringLiteral("123456"));
        app->type(step3->ui.repwTextField, QStringLiteral("123457"));
        app->click(step3->ui.nextButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请重复输入正确的密码"));
        QVERIFY(!ZVSettings::isLoggedIn());

        app->type(step3->ui.repwTextField, QStringLiteral("123456"));
        app->snapshot(QStringLiteral("regist-password"));
        app->pressReturn(step3->ui.repwTextField);
        QVERIFY(app->waitForIdle());
        QCOMPARE(app->panelText(), QStringLiteral("验证码错误"));
        QVERIFY(app->tapPanelButton(QStringLiteral("确定")));
        QVERIFY(!ZVSettings::isLoggedIn());

        // Back to the code, this time the one the SMS brought.
        app->click(step3->ui.backButton);
        app->settle(0.35);
        step2 = app->screen<ZVRegistEntreCodeViewController>();
        QVERIFY(step2);
        // Asked for only now: the resend in the slot before made the service send a new code, so
        // one kept from earlier could be out of date.
        app->type(step2->ui.codeTextField, service->smsCode(number));
        app->click(step2->ui.nextButton);
        app->settle(0.35);
        // Looked up again, as the way back left the earlier password step. Sex and both passwords
        // are entered afresh too.
        step3 = app->screen<ZVRegistEntrePWViewController>();
        QVERIFY(step3);
        app->click(step3->ui.chooseSexButton);
        // Row 0 is 女 and row 1, picked in the first attempt, is 男.
        pick(0);
        QCOMPARE(step3->ui.chooseSexButton->text(), QStringLiteral("性别 : 女"));
        app->type(step3->ui.pwTextField, QStringLiteral("secret123"));
        app->type(step3->ui.repwTextField, QStringLiteral("secret123"));
        app->click(step3->ui.nextButton);
        QVERIFY(app->waitFor([] { return ZVSettings::isLoggedIn(); }));
        uid = ZVSettings::uid();
        QCOMPARE(ZVSettings::username(), number);
        QVERIFY(!ZVSettings::token().isEmpty());
        for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
            QCOMPARE(ZVSettings::integerForKey(flag), 1);
    }

    void profileStepOnTopOfTheHomeTabs()
    {
        app->settle(0.7);
        // find is used because the profile step covers the home; screen is used for what is on
        // top. The pointer is kept to check at the end that finishing uncovers this same home.
        auto *home = app->find<ZVHomeViewController>();
        QVERIFY(home);
        auto *step4 = app->screen<ZVRegistEntreInfoViewController>();
        QVERIFY(step4);
        QVERIFY(!app->screen<ZVRegistEntrePWViewController>());
        QCOMPARE(step4->phone(), number);
        QCOMPARE(home->navigationController()->topViewController(), step4);
        QCOMPARE(app->window()->focusWidget(), step4->ui.nicknameTextField);
        app->snapshot(QStringLiteral("regist-profile"));

        // Each tap on finish meets one more field filled in, so the tips must come in the order
        // nickname, age, height, weight.
        app->click(step4->ui.finishButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请输入昵称"));
        app->type(step4->ui.nicknameTextField, QStringLiteral("小鹿"));
        app->click(step4->ui.finishButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请选择年龄"));
        app->click(step4->ui.chooseAgeButton);
        pick(26);
        QCOMPARE(step4->ui.chooseAgeButton->text(), QStringLiteral("年龄 : 26岁"));
        app->click(step4->ui.finishButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请选择身高"));
        app->click(step4->ui.chooseHeightButton);
        // The picker works in rows, not values: row 45 has to read 165cm, 120 above the row
        // number. For the weight below, row 20 reads 50kg, 30 above it, while row 26 of the ages
        // is simply 26.
        pick(45);
        QCOMPARE(step4->ui.chooseHeightButton->text(), QStringLiteral("身高 : 165cm"));
        app->click(step4->ui.finishButton);
        app->settle(0.35);
        expectTip(QStringLiteral("请选择体重"));
        app->click(step4->ui.chooseWeightButton);
        pick(20);
        QCOMPARE(step4->ui.chooseWeightButton->text(), QStringLiteral("体重 : 50kg"));

        // A picture from the photo library, uploaded as soon as it is picked.
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(QColor(240, 150, 120));
        pictures->answerWithImage(picture);
        app->click(step4->ui.choosePhotoButton);
        app->settle(0.5);
        auto *sheet = app->window()->findChild<ZVActionSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), QStringLiteral("请选择"));
        QCOMPARE(sheet->buttonTitleAtIndex(0), QStringLiteral("拍照上传"));
        QCOMPARE(sheet->buttonTitleAtIndex(1), QStringLiteral("相册上传"));
        QCOMPARE(sheet->buttonTitleAtIndex(2), QStringLiteral("取消"));
        app->snapshot(QStringLiteral("regist-photo-sheet"));
        app->click(sheet->buttonAtIndex(1));
        // A panel ends the wait as well, so a failed upload is noticed at once instead of after
        // the timeout. The check on photoInfo that follows then tells the two outcomes apart.
        QVERIFY(app->waitFor([this, step4] { return !step4->photoInfo().isEmpty() || app->panel(); }));
        QVERIFY(app->waitForIdle());
        QVERIFY(!step4->photoInfo().isEmpty());
        QCOMPARE(pictures->lastSourceType(), Platform::ImagePicker::SourceType::PhotoLibrary);
        app->settle(0.5);
        app->snapshot(QStringLiteral("regist-profile-filled"));

        app->click(step4->ui.finishButton);
        QVERIFY(app->waitForIdle());
        QVERIFY2(!app->panel(), qPrintable(app->panelText()));
        QVERIFY(!app->screen<ZVRegistEntreInfoViewController>());
        QCOMPARE(home->navigationController()->topViewController(), home);

        // Reads the profile back from the service, which shows that the values were sent and
        // stored and not merely displayed by the client.
        const QJsonObject info
            = service->post(QStringLiteral("Api/user_info"), { { QStringLiteral("uid"), uid } }, ZVSettings::token());
        const QJsonObject user = info.value(QStringLiteral("data")).toObject();
        QCOMPARE(user.value(QStringLiteral("nickname")).toString(), QStringLiteral("小鹿"));
        // Going through QVariant accepts a JSON number as well as a string of digits;
        // QJsonValue::toInt would turn the string into 0.
        QCOMPARE(user.value(QStringLiteral("age")).toVariant().toInt(), 26);
        QCOMPARE(user.value(QStringLiteral("height")).toVariant().toInt(), 165);
        QCOMPARE(user.value(QStringLiteral("weight")).toVariant().toInt(), 50);
    }

    void homeTabs()
    {
        auto *home = app->screen<ZVHomeViewController>();
        QVERIFY(home);
        QVERIFY(qobject_cast<ZVPersonListViewController *>(home->selectedViewController()));
        QVERIFY(home->ui.tabButton1->isChecked());
        app->snapshot(QStringLiteral("home-people"));
        app->click(home->ui.tabButton2);
        QVERIFY(qobject_cast<ZVAppointmentsListViewController *>(home->selectedViewController()));
        QVERIFY(home->ui.tabButton2->isChecked() && !home->ui.tabButton1->isChecked());
        app->snapshot(QStringLiteral("home-appointments"));
        app->click(home->ui.tabButton3);
        auto *mine = qobject_cast<ZVMyHomePageViewController *>(home->selectedViewController());
        QVERIFY(mine);
        // The name may arrive after the tab has opened, so it is waited for and not read at once.
        QVERIFY(app->waitFor([&] { return mine->ui.userNicknameLabel->text() == QStringLiteral("小鹿"); }));
        app->snapshot(QStringLiteral("home-mine"));
        app->click(home->ui.tabButton4);
        QVERIFY(qobject_cast<ZVMoreViewController *>(home->selectedViewController()));
        app->snapshot(QStringLiteral("home-more"));
    }

    void messagesFromThePushAndThePoll()
    {
        // The push channel delivers at once, and the notice is then handed out.
        QVERIFY(ZVSettings::isData(ZVSettings::pToken));
        // Starts the count at zero, so that the 1 expected below belongs to this alert alone.
        Platform::Vibration::resetRequestCount();
        QVERIFY(service->queueMessage(uid, QStringLiteral("小王向你发出了约会邀请")));
        QVERIFY(app->waitFor([this] { return app->alert() != nullptr; }));
        QCOMPARE(app->alert()->title(), QStringLiteral("Zelvo"));
        QCOMPARE(app->alert()->message(), QStringLiteral("小王向你发出了约会邀请"));
        QCOMPARE(app->alert()->buttonTitles(), QStringList { QStringLiteral("确定") });
        QCOMPARE(Platform::Vibration::requestCount(), 1);
        app->settle(0.25);
        app->snapshot(QStringLiteral("message-alert"));
        QVERIFY(app->dismissAlert());

        // The next poll does not show it again.
        QVERIFY(!app->runUntil([this] { return app->alert() != nullptr; }, 16.0));

        // With pushes off the notice waits for the poll; vibration switched off, its alert
        // comes silently.
        const auto setPush = [this](const QString &on) {
            // A reply without a numeric status gives -1, so it cannot pass for the 0 that means
            // success.
            return service
                ->post(QStringLiteral("api/set_push_msg"),
                    { { QStringLiteral("uid"), uid }, { QStringLiteral("is_push"), on } }, ZVSettings::token())
                .value(QStringLiteral("status"))
                .toInt(-1);
        };
        QCOMPARE(setPush(QStringLiteral("0")), 0);
        ZVSettings::setValue(ZVSettings::ZVNeedShock, 0);
        QVERIFY(service->queueMessage(uid, QStringLiteral("小李向你发出了约会邀请")));
        // The same 16 s as in the check above that no second alert comes. A waiting notice does
        // turn up within that span, which gives the earlier silence its meaning.
        QVERIFY(app->runUntil([this] { return app->alert() != nullptr; }, 16.0));
        QCOMPARE(app->alert()->message(), QStringLiteral("小李向你发出了约会邀请"));
        // Still the 1 from the pushed notice: this alert must have added no vibration.
        QCOMPARE(Platform::Vibration::requestCount(), 1);
        QVERIFY(app->dismissAlert());
        // Both switches go back on, so the logout slot starts with the settings this one found.
        ZVSettings::setValue(ZVSettings::ZVNeedShock, 1);
        QCOMPARE(setPush(QStringLiteral("1")), 0);
    }

    void logoutShowsTheWelcomePages()
    {
        auto *home = app->screen<ZVHomeViewController>();
        app->click(home->ui.tabButton4);
        auto *more = qobject_cast<ZVMoreViewController *>(home->selectedViewController());
        QVERIFY(more);
        app->click(more->ui.logoutButton);
        app->settle(0.35);
        QCOMPARE(app->panelText(), QStringLiteral("是否注销该账号?"));
        app->snapshot(QStringLiteral("logout-question"));
        // Cancelling must leave the session untouched; the question is then raised a second time
        // to confirm it.
        QVERIFY(app->tapPanelButton(QStringLiteral("取消")));
        QVERIFY(ZVSettings::isLoggedIn());

        app->click(more->ui.logoutButton);
        app->settle(0.35);
        QVERIFY(app->tapPanelButton(QStringLiteral("注销")));
        QVERIFY(!ZVSettings::isLoggedIn());
        QVERIFY(ZVSettings::token().isEmpty());
        // The number outlives the session: logging out clears the user and the token but keeps the
        // username.
        QCOMPARE(ZVSettings::username(), number);
        QVERIFY(app->screen<ZVWelcomeViewController>());
        QVERIFY(!app->screen<ZVHomeViewController>());
    }
};

// The moc include after it is needed because the Q_OBJECT class is defined in this .cpp and not in
// a header.
QTEST_MAIN(tst_RegistrationJourney)
#include "tst_RegistrationJourney.moc"
