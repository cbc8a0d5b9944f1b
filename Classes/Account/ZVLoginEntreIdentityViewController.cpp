#include "ZVLoginEntreIdentityViewController.h"

#include "NavigationController.h"
#include "ZVAccountSupport.h"
#include "ZVEndpoints.h"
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
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVFindPWEntrePhoneViewController, true);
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
    if (ZVAccountSupport::characterCount(password) <= 5) {
        ZVAccountSupport::showTip(view(), QStringLiteral("请输入6位以上密码"));
        return;
    }
    setRequest(ZVAccountSupport::requestForEndpoint(ZVEndpoints::user_login));
    this->request()->setDelegate(this);
    this->request()->addRequestParam(phone, QStringLiteral("username"));
    this->request()->addRequestParam(password, QStringLiteral("password"));
    this->request()->addRequestParam(ZVAccountSupport::loginPushToken(), QStringLiteral("token"));
    this->request()->startAsynchronous();
}

void ZVLoginEntreIdentityViewController::requestDidFinished(ZVHTTPRequest *request)
{
    ZVBaseViewController::requestDidFinished(request);
    if (request != this->request())
        return;
    if (!ZVAccountSupport::signInWithReply(this, request))
        dataLoadDidFailed(QStringLiteral("登录失败"), false);
}
