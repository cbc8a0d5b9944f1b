#include "ZVFindPWEntreCodeViewController.h"

#include "NavigationController.h"
#include "ZVAccountSupport.h"
#include "ZVEndpoints.h"
#include "ZVFindPWEntrePWViewController.h"

ZVFindPWEntreCodeViewController::ZVFindPWEntreCodeViewController(const QString &phone, QObject *parent)
    : ZVBaseViewController(parent)
    , m_phone(phone)
{
}

ZVFindPWEntreCodeViewController::~ZVFindPWEntreCodeViewController() = default;

void ZVFindPWEntreCodeViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    m_countdown = new ZVResendCountdown(ui.resendButton, ui.countingLabel, this);
    loadData();
}

void ZVFindPWEntreCodeViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.codeTextField->setFocus();
}

void ZVFindPWEntreCodeViewController::doResend()
{
    loadData();
}

void ZVFindPWEntreCodeViewController::loadData()
{
    setRequest(ZVAccountSupport::requestForEndpoint(ZVEndpoints::user_sms));
    this->request()->setDelegate(this);
    this->request()->addRequestParam(m_phone, QStringLiteral("username"));
    this->request()->startAsynchronous();
}

void ZVFindPWEntreCodeViewController::requestDidFinished(ZVHTTPRequest *request)
{
    ZVBaseViewController::requestDidFinished(request);
    if (request == this->request())
        m_countdown->start();
}

void ZVFindPWEntreCodeViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.codeTextField)
        doNext();
}

void ZVFindPWEntreCodeViewController::doNext()
{
    ui.codeTextField->clearFocus();
    const QString code = ui.codeTextField->text();
    if (code.isEmpty()) {
        ZVAccountSupport::showTip(view(), QStringLiteral("请输入验证码"));
        return;
    }
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVFindPWEntrePWViewController(m_phone, code), true);
}
