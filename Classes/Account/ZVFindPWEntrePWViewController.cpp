#include "ZVFindPWEntrePWViewController.h"

#include "NavigationController.h"
#include "ScrollView.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVScrollContent.h"

ZVFindPWEntrePWViewController::ZVFindPWEntrePWViewController(const QString &phone, const QString &code, QObject *parent)
    : ZVScreen(parent)
    , m_phone(phone)
    , m_code(code)
{
}

ZVFindPWEntrePWViewController::~ZVFindPWEntrePWViewController() = default;

void ZVFindPWEntrePWViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ZVScrollContent::adopt(ui.mainScrollView);
}

void ZVFindPWEntrePWViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.pwTextField->setFocus();
}

void ZVFindPWEntrePWViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.pwTextField)
        ui.repwTextField->setFocus();
    else if (sender == ui.repwTextField)
        doFinish();
}

void ZVFindPWEntrePWViewController::doFinish()
{
    ui.pwTextField->clearFocus();
    ui.repwTextField->clearFocus();
    loadData();
}

void ZVFindPWEntrePWViewController::loadData()
{
    const QString password = ui.pwTextField->text();
    const QString repeat = ui.repwTextField->text();
    // Five characters are refused and six pass; a character outside the basic plane, such as an
    // emoji, counts once.
    if (ZVAccountSupport::characterCount(password) <= 5) {
        showTip(QStringLiteral("请输入6位以上新密码"));
        return;
    }
    // The comparison is exact, so a difference in case or a trailing space is refused.
    if (ZVAccountSupport::characterCount(repeat) <= 5 || repeat != password) {
        showTip(QStringLiteral("请重复输入正确的新密码"));
        return;
    }
    // The SMS code is first put to the service here, together with the password.
    send(ZVAccountApi::userPwd(m_phone, password, m_code), [this](const ZVReply &) { backToLogin(); });
}

void ZVFindPWEntrePWViewController::backToLogin()
{
    Platform::NavigationController *nav = navigationController();
    if (!nav)
        return;
    const QList<Platform::ViewController *> stack = nav->viewControllers();
    if (!stack.isEmpty()) {
        // If the bottom screen is of another type the cast gives null, and the pop below happens
        // without filling anything in. The fields are set before the pop, so the login screen
        // comes back already prepared.
        if (auto *login = qobject_cast<ZVLoginEntreIdentityViewController *>(stack.first())) {
            login->phoneTextField()->setText(m_phone);
            login->pwTextField()->clear();
        }
    }
    nav->popToRootViewControllerAnimated(true);
}
