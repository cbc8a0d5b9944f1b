/*
 * Builds screens for callers that know only the ZVNavigator interface, and passes login,
 * registration, sign-in and sign-out on to ZVAppDelegate. Screens made with new here get no
 * parent, so the caller has to take them over. Without a ZVAppDelegate the session calls do
 * nothing, while the screen makers still work.
 */
#include "ZVAppNavigator.h"

#include "ZVAppDelegate.h"
#include "ZVMakeAppointmentsViewController.h"
#include "ZVMyFocusListViewController.h"
#include "ZVMyProfileViewController.h"
#include "ZVMyWalletViewController.h"
#include "ZVNoticeSettingViewController.h"
#include "ZVPersonInfoViewController.h"
#include "ZVShareApi.h"
#include "ZVShareEditorViewController.h"
#include "ZVUserNoteViewController.h"

// shareEditorScreen passes its target on as a plain int, so both enums must agree in value;
// renumbering one side alone stops the build here.
static_assert(int(ZVNavigator::ShareToWeChatSession) == ZVShareApi::WeChatSession);
static_assert(int(ZVNavigator::ShareToWeChatTimeline) == ZVShareApi::WeChatTimeline);
static_assert(int(ZVNavigator::ShareToSinaWeibo) == ZVShareApi::SinaWeibo);
static_assert(int(ZVNavigator::ShareToTencentWeibo) == ZVShareApi::TencentWeibo);

void ZVAppNavigator::install()
{
    // A function-local static: the pointer given to setShared stays valid until program exit, and
    // a repeated install hands over the same object.
    static ZVAppNavigator navigator;
    ZVNavigator::setShared(&navigator);
}

Platform::ViewController *ZVAppNavigator::profileScreen(const ZVPerson &person, bool fromPersonInfo)
{
    if (fromPersonInfo)
        return ZVMyProfileViewController::initFromUserInfoWithPerson(person);
    return new ZVMyProfileViewController(person);
}

Platform::ViewController *ZVAppNavigator::personInfoScreen(const ZVPerson &person)
{
    return new ZVPersonInfoViewController(person);
}

Platform::ViewController *ZVAppNavigator::makeAppointmentScreen(const ZVPerson &person)
{
    return new ZVMakeAppointmentsViewController(person);
}

Platform::ViewController *ZVAppNavigator::focusListScreen()
{
    return new ZVMyFocusListViewController;
}

Platform::ViewController *ZVAppNavigator::walletScreen()
{
    return new ZVMyWalletViewController;
}

Platform::ViewController *ZVAppNavigator::userAgreementScreen()
{
    return new ZVUserNoteViewController;
}

Platform::ViewController *ZVAppNavigator::noticeSettingScreen()
{
    return new ZVNoticeSettingViewController;
}

Platform::ViewController *ZVAppNavigator::shareEditorScreen(const QString &text, ShareTarget target)
{
    return new ZVShareEditorViewController(text, int(target));
}

void ZVAppNavigator::showLogin()
{
    if (ZVAppDelegate *app = ZVAppDelegate::shared())
        app->doLogin();
}

void ZVAppNavigator::showRegistration()
{
    if (ZVAppDelegate *app = ZVAppDelegate::shared())
        app->doRegist();
}

void ZVAppNavigator::signedIn(QObject *sender)
{
    if (ZVAppDelegate *app = ZVAppDelegate::shared())
        app->authenticationDidFinished(sender);
}

void ZVAppNavigator::signedOut()
{
    if (ZVAppDelegate *app = ZVAppDelegate::shared()) {
        // Reads the login stored at this point, so the caller must have cleared it before calling
        // signedOut.
        app->sessionDidChange();
        app->loadWelcome();
    }
}

QMetaObject::Connection ZVAppNavigator::whenUrlOpens(QObject *context, std::function<void(const QUrl &)> handler)
{
    ZVAppDelegate *app = ZVAppDelegate::shared();
    // The handler is dropped in this case, and the empty connection tests false.
    if (!app)
        return {};
    // Qt ends the connection when context is destroyed, so the handler may capture it.
    return QObject::connect(app, &ZVAppDelegate::applicationDidHandleOpenUrl, context, std::move(handler));
}
