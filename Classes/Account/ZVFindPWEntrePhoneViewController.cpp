#include "ZVFindPWEntrePhoneViewController.h"

#include "NavigationController.h"
#include "ZVAccountApi.h"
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
    if (!ZVAccountSupport::checkPhone(view(), phone))
        return;
    ZVSendOptions options;
    // Status 1 is the answer hoped for here: the number is registered.
    options.onFailure = [this, phone](const ZVReply &reply) {
        if (reply.status() != 1)
            return false;
        pushScreen<ZVFindPWEntreCodeViewController>(phone);
        return true;
    };
    // Status 0: nobody has this number.
    send(
        ZVAccountApi::userCheck(phone),
        [this](const ZVReply &) { dataLoadDidFailed(QStringLiteral("该手机未注册"), true); }, std::move(options));
}
