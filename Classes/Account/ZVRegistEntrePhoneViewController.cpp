/*
 * Takes the phone number that starts a registration. The next action and the field's return both
 * end in loadData, which checks the number locally, asks the service whether it is free and only
 * then pushes the code screen.
 */
#include "ZVRegistEntrePhoneViewController.h"

#include "NavigationController.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"
#include "ZVDisplayHelper.h"
#include "ZVNavigator.h"
#include "ZVRegistEntreCodeViewController.h"

ZVRegistEntrePhoneViewController::~ZVRegistEntrePhoneViewController() = default;

void ZVRegistEntrePhoneViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
}

void ZVRegistEntrePhoneViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.phoneTextField->setFocus();
}

void ZVRegistEntrePhoneViewController::doNext()
{
    ui.phoneTextField->clearFocus();
    loadData();
}

void ZVRegistEntrePhoneViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.phoneTextField)
        doNext();
}

void ZVRegistEntrePhoneViewController::doAgreement()
{
    ui.phoneTextField->clearFocus();
    pushScreen(ZVNavigator::shared().userAgreementScreen());
}

void ZVRegistEntrePhoneViewController::doBack(QObject *sender)
{
    ZVBaseViewController::doBack(sender);
    dismissViewController(true);
}

void ZVRegistEntrePhoneViewController::loadData()
{
    // The number is read once and captured by value, so the code screen gets the number that was
    // checked even if the field changes while the request runs.
    const QString phone = ui.phoneTextField->text();
    if (!ZVAccountSupport::checkPhone(view(), phone))
        return;
    // Status 0: the number is free.
    send(ZVAccountApi::userCheck(phone),
        [this, phone](const ZVReply &) { pushScreen<ZVRegistEntreCodeViewController>(phone); });
}
