// Gallery pages of the launch and account screens: the welcome pages, login, the four
// registration steps with their pickers and sheet, password recovery, the home tabs, the
// notification settings, the user agreement, the logout question and an incoming message.

#include "SystemAlert.h"
#include "WebView.h"
#include "WindowShell.h"
#include "ZVActionSheet.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVFindPWEntreCodeViewController.h"
#include "ZVFindPWEntrePWViewController.h"
#include "ZVFindPWEntrePhoneViewController.h"
#include "ZVGallery.h"
#include "ZVGalleryStage.h"
#include "ZVHomeViewController.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVMoreViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVPickerView.h"
#include "ZVRegistEntreCodeViewController.h"
#include "ZVRegistEntreInfoViewController.h"
#include "ZVRegistEntrePWViewController.h"
#include "ZVRegistEntrePhoneViewController.h"
#include "ZVSettings.h"
#include "ZVUserNoteViewController.h"
#include "ZVWelcomeViewController.h"

#include <QLineEdit>

namespace {

// A screen as the first of its own stack, at rest.
template <class Screen> Screen *stageScreen(ZVGalleryStage &stage, Screen *screen)
{
    stage.setRootViewController(new ZVBaseNavigationController(screen));
    // Virtual time for the first layout and queued events to run before a page changes anything.
    // Later advances in a page count on from these 0.4 s.
    stage.advance(0.4);
    return screen;
}

// The code screens ask for an SMS as they load; the gallery shows them as after it was sent.
template <class Screen> Screen *asIfCodeSent(ZVGalleryStage &stage, Screen *screen)
{
    // Asking for the view makes it load now, and the SMS request with it, so that the loading
    // state exists before the next line ends it.
    screen->view();
    // Naming the base class bypasses virtual dispatch: the base ends the loading state, and an
    // override in the screen, with whatever it does on success, does not run.
    screen->ZVBaseViewController::dataLoadDidFinished();
    stageScreen(stage, screen);
    // Started by hand, since no reply will do it, and only once the screen is on the stage. The
    // 0.4 s below already count towards it.
    screen->countdown()->start();
    stage.advance(0.4);
    return screen;
}

QImage welcomePage(double seconds)
{
    ZVGalleryStage stage;
    stageScreen(stage, new ZVWelcomeViewController);
    // Added to the 0.4 s spent in stageScreen, so welcomePage(3.4) is pictured 3.8 s after the
    // screen was staged.
    stage.advance(seconds);
    // The image is returned by value and so outlives the stage, which is destroyed at the end of
    // this function. The other pages rely on the same order.
    return stage.snap();
}

QImage homeTab(int tag)
{
    // Written before the home screen is built, so the name is there when its tabs load. It belongs
    // to the settings and not to the stage, so it is still set when later pages are rendered.
    ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13912345678"));
    ZVGalleryStage stage;
    auto *home = stageScreen(stage, new ZVHomeViewController);
    // The handler takes the tab's own button, so the switch goes through the code a press would
    // use, and not through a direct change of the selected screen.
    home->doSwitchTab(home->tabButton(tag));
    stage.advance(0.1);
    return stage.snap();
}

void pickerOver(ZVGalleryStage &stage, QWidget *view, const QStringList &items, quint32 index)
{
    // There is no delegate because the picker is only pictured; nothing in the gallery chooses a
    // row.
    ZVPickerView::pickerViewWithDelegate(nullptr, items, index)->showInView(view);
    stage.advance(0.4);
}

// Both ends are included: 0 to 99 gives a hundred items, and a start above the end gives an empty
// list. The format must hold a %1 for the number.
QStringList numbered(int from, int to, const QString &format)
{
    QStringList items;
    for (int n = from; n <= to; ++n)
        items.append(format.arg(n));
    return items;
}

// Initialising this constant runs the lambda at program start, which is what adds the pages; the
// value itself carries no information. Only the render functions are stored here, and a stage is
// first built when one of them is called.
const bool registered = [] {
    // Nothing here reaches a service: requests fail fast and quietly.
    ZVConfig::setApiBaseUrl(QStringLiteral("http://127.0.0.1:9/"));
    // Both addresses are set before the pages are added, so they are in place by the time one of
    // these can be rendered.
    ZVConfig::setWebBaseUrl(QStringLiteral("http://127.0.0.1:9/web/"));

    ZVGallery::add(QStringLiteral("account_welcome_page1"), [] { return welcomePage(0.0); });
    ZVGallery::add(QStringLiteral("account_welcome_page2"), [] { return welcomePage(3.4); });
    ZVGallery::add(QStringLiteral("account_welcome_page3"), [] { return welcomePage(6.4); });
    // Lies between the moments used for the first and second pages, 0.0 and 3.4, to catch the
    // change from one to the other while it is still moving.
    ZVGallery::add(QStringLiteral("account_welcome_turning"), [] { return welcomePage(3.15); });

    ZVGallery::add(QStringLiteral("account_login"), [] {
        ZVGalleryStage stage;
        auto *login = stageScreen(stage, new ZVLoginEntreIdentityViewController);
        login->ui.phoneTextField->setText(QStringLiteral("13912345678"));
        login->ui.pwTextField->setText(QStringLiteral("secret123"));
        stage.advance(0.1);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_login_tip"), [] {
        ZVGalleryStage stage;
        auto *login = stageScreen(stage, new ZVLoginEntreIdentityViewController);
        // Seven digits where the other pages use eleven, and no password typed, so that doLogin
        // answers with a tip. The 0.4 s after it let the tip finish appearing.
        login->ui.phoneTextField->setText(QStringLiteral("1391234"));
        login->doLogin();
        stage.advance(0.4);
        return stage.snap();
    });

    ZVGallery::add(QStringLiteral("account_regist_phone"), [] {
        ZVGalleryStage stage;
        auto *step = stageScreen(stage, new ZVRegistEntrePhoneViewController);
        step->ui.phoneTextField->setText(QStringLiteral("13912345678"));
        stage.advance(0.1);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_code_counting"), [] {
        ZVGalleryStage stage;
        asIfCodeSent(stage, new ZVRegistEntreCodeViewController(QStringLiteral("13912345678")));
        // Comes on top of the 0.4 s that asIfCodeSent lets pass after the start, so the countdown
        // is pictured 12.4 s in.
        stage.advance(12.0);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_password"), [] {
        ZVGalleryStage stage;
        auto *step = stageScreen(
            stage, new ZVRegistEntrePWViewController(QStringLiteral("13912345678"), QStringLiteral("123456")));
        // Calls the picker's callback directly, without a picker, so the chosen value stands in
        // the form with no panel covering it.
        step->pickerViewDidSelectedString(nullptr, QStringLiteral("女"));
        step->ui.pwTextField->setText(QStringLiteral("secret123"));
        stage.advance(0.1);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_sex_picker"), [] {
        ZVGalleryStage stage;
        auto *step = stageScreen(
            stage, new ZVRegistEntrePWViewController(QStringLiteral("13912345678"), QStringLiteral("123456")));
        pickerOver(stage, step->view(), { QStringLiteral("女"), QStringLiteral("男") }, 0);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_profile"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVRegistEntreInfoViewController);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_profile_age_picker"), [] {
        ZVGalleryStage stage;
        auto *step = stageScreen(stage, new ZVRegistEntreInfoViewController);
        // The list starts at 0, so position and age agree: index 20 is the entry 20岁.
        pickerOver(stage, step->view(), numbered(0, 99, QStringLiteral("%1岁")), 20);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_regist_profile_photo_sheet"), [] {
        ZVGalleryStage stage;
        auto *step = stageScreen(stage, new ZVRegistEntreInfoViewController);
        // Given neither a delegate nor a handler, as no button of it is pressed before the picture
        // is taken.
        auto *sheet = new ZVActionSheet(QStringLiteral("请选择"), nullptr, QStringLiteral("取消"), QString(),
            { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
        sheet->showInViewController(step);
        stage.advance(0.6);
        return stage.snap();
    });

    ZVGallery::add(QStringLiteral("account_findpw_phone"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVFindPWEntrePhoneViewController);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_findpw_code"), [] {
        ZVGalleryStage stage;
        asIfCodeSent(stage, new ZVFindPWEntreCodeViewController(QStringLiteral("13912345678")));
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_findpw_password"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVFindPWEntrePWViewController(QStringLiteral("13912345678"), QStringLiteral("123456")));
        return stage.snap();
    });

    ZVGallery::add(QStringLiteral("account_home_people"), [] { return homeTab(0); });
    ZVGallery::add(QStringLiteral("account_home_appointments"), [] { return homeTab(1); });
    ZVGallery::add(QStringLiteral("account_home_mine"), [] { return homeTab(2); });
    ZVGallery::add(QStringLiteral("account_home_more"), [] { return homeTab(3); });
    ZVGallery::add(QStringLiteral("account_logout_question"), [] {
        ZVGalleryStage stage;
        auto *home = stageScreen(stage, new ZVHomeViewController);
        home->doSwitchTab(home->tabButton(3));
        // Relies on tab 3 holding the ZVMoreViewController. The switch above has to come first,
        // because the cast is made on whichever screen is selected at that moment.
        qobject_cast<ZVMoreViewController *>(home->selectedViewController())->doLogout();
        stage.advance(0.4);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_message_alert"), [] {
        ZVGalleryStage stage;
        stageScreen(stage, new ZVHomeViewController);
        auto *alert = new Platform::SystemAlert(QStringLiteral("Zelvo"),
            QStringLiteral("小王向你发出了约会邀请，快去看看吧"), nullptr, QStringLiteral("确定"));
        // Shown over the shell rather than over the home screen's view, so it does not depend on
        // which tab lies underneath.
        alert->show(stage.shell());
        stage.advance(0.4);
        return stage.snap();
    });

    ZVGallery::add(QStringLiteral("account_notice_on"), [] {
        // Settings outlast a page, so all three flags are written instead of relying on what an
        // earlier page or run left. They are set before the screen is built, so that it loads with
        // them.
        for (const QString &flag : { ZVSettings::ZVNeedNotif, ZVSettings::ZVNeedSound, ZVSettings::ZVNeedShock })
            ZVSettings::setValue(flag, 1);
        // Turned off again after the loop, so one picture shows a switch in each position while
        // notifications as a whole are on.
        ZVSettings::setValue(ZVSettings::ZVNeedSound, 0);
        ZVGalleryStage stage;
        stageScreen(stage, new ZVNoticeSettingViewController);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_notice_off"), [] {
        // Only this flag is written; the sound and shock flags keep whatever they held before, so
        // their state here depends on what ran earlier.
        ZVSettings::setValue(ZVSettings::ZVNeedNotif, 0);
        ZVGalleryStage stage;
        stageScreen(stage, new ZVNoticeSettingViewController);
        return stage.snap();
    });
    ZVGallery::add(QStringLiteral("account_user_note"), [] {
        // Set before the screen creates its web view. The switch is static and this page does not
        // turn it back, so it also holds for web views made by pages rendered afterwards.
        Platform::WebView::setUsesPlaceholder(true);
        ZVGalleryStage stage;
        stageScreen(stage, new ZVUserNoteViewController);
        return stage.snap();
    });
    return true;
}();

} // namespace
