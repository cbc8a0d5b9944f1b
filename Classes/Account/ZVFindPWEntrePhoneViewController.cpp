#include "ZVFindPWEntrePhoneViewController.h"

#include "NavigationController.h"
#include "ZVAccountSupport.h"
#include "ZVFindPWEntreCodeViewController.h"

ZVFindPWEntrePhoneViewController::~ZVFindPWEntrePhoneViewController() = default;

void ZVFindPWEntrePhoneViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.phoneTextField->setFocus();
}

void ZVFindPWEntrePhoneViewController::doFindPW()
{
    ui.phoneTextField->clearFocus();
    loadData();
}

void ZVFindPWEntrePhoneViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.phoneTextField)
        doFindPW();
}

void ZVFindPWEntrePhoneViewController::loadData()
{
    const QString phone = ui.phoneTextField->text();
    if (ZVAccountSupport::checkPhone(view(), phone))
        ZVAccountSupport::startUserCheck(this, phone);
}

void ZVFindPWEntrePhoneViewController::requestDidFinished(ZVHTTPRequest *request)
{
    ZVBaseViewController::requestDidFinished(request);
    if (request != this->request())
        return;
    // Status 0: nobody has this number.
    dataLoadDidFailed(QStringLiteral("该手机未注册"), true);
}

void ZVFindPWEntrePhoneViewController::requestDidFailed(ZVHTTPRequest *request)
{
    // Status 1 is the answer hoped for here: the number is registered.
    if (request == this->request() && request->err() && request->err()->code == 1) {
        dataLoadDidFinished();
        const QString phone = request->requestParam(QStringLiteral("username")).toString();
        if (Platform::NavigationController *nav = navigationController())
            nav->pushViewController(new ZVFindPWEntreCodeViewController(phone), true);
        return;
    }
    ZVBaseViewController::requestDidFailed(request);
}
