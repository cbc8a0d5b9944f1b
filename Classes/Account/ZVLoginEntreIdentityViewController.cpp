#include "ZVLoginEntreIdentityViewController.h"

#include "NavigationController.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"
#include "ZVFindPWEntrePhoneViewController.h"

ZVLoginEntreIdentityViewController::~ZVLoginEntreIdentityViewController() = default;

void ZVLoginEntreIdentityViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.phoneTextField->setFocus();
}

void ZVLoginEntreIdentityViewController::resignFields()
{
    ui.phoneTextField->clearFocus();
    ui.pwTextField->clearFocus();
}

void ZVLoginEntreIdentityViewController::doLogin()
{
    resignFields();
    loadData();
}

// Return walks through the form: from the number to the password, and from the password to
// doLogin(). Other senders are ignored.
void ZVLoginEntreIdentityViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.pwTextField) {
        ui.pwTextField->clearFocus();
        doLogin();
    } else if (sender == ui.phoneTextField) {
        ui.phoneTextField->clearFocus();
        ui.pwTextField->setFocus();
    }
}

void ZVLoginEntreIdentityViewController::doFindPW()
{
    resignFields();
    pushScreen<ZVFindPWEntrePhoneViewController>();
}

void ZVLoginEntreIdentityViewController::doBack(QObject *sender)
{
    ZVBaseViewController::doBack(sender);
    dismissViewController(true);
}

void ZVLoginEntreIdentityViewController::loadData()
{
    const QString phone = ui.phoneTextField->text();
    const QString password = ui.pwTextField->text();
    if (!ZVAccountSupport::checkPhone(view(), phone))
        return;
    // Five characters stop here with the tip, six go on; nothing has been sent yet.
    if (ZVAccountSupport::characterCount(password) <= 5) {
        showTip(QStringLiteral("请输入6位以上密码"));
        return;
    }
    send(ZVAccountApi::userLogin(phone, password, ZVAccountSupport::loginPushToken()), [this](const ZVReply &reply) {
        if (!ZVAccountSupport::signInWithReply(this, reply))
            dataLoadDidFailed(QStringLiteral("登录失败"), false);
    });
}
