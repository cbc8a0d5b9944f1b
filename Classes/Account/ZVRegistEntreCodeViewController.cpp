#include "ZVRegistEntreCodeViewController.h"

#include "NavigationController.h"
#include "ZVAccountSupport.h"
#include "ZVEndpoints.h"
#include "ZVRegistEntrePWViewController.h"

ZVRegistEntreCodeViewController::ZVRegistEntreCodeViewController(const QString &phone, QObject *parent)
    : ZVBaseViewController(parent)
    , m_phone(phone)
{
}

ZVRegistEntreCodeViewController::~ZVRegistEntreCodeViewController() = default;

void ZVRegistEntreCodeViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.infoLabel->setText(QStringLiteral("  验证码短信已发送到:%1").arg(m_phone));
    m_countdown = new ZVResendCountdown(ui.resendButton, ui.countingLabel, this);
    loadData();
}

void ZVRegistEntreCodeViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    ui.codeTextField->setFocus();
}

void ZVRegistEntreCodeViewController::doResend()
{
    loadData();
}

void ZVRegistEntreCodeViewController::loadData()
{
    setRequest(ZVAccountSupport::requestForEndpoint(ZVEndpoints::user_sms));
    this->request()->setDelegate(this);
    this->request()->addRequestParam(m_phone, QStringLiteral("username"));
    this->request()->startAsynchronous();
}

void ZVRegistEntreCodeViewController::requestDidFinished(ZVHTTPRequest *request)
{
    ZVBaseViewController::requestDidFinished(request);
    if (request == this->request())
        m_countdown->start();
}

void ZVRegistEntreCodeViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == ui.codeTextField)
        doNext();
}

void ZVRegistEntreCodeViewController::doNext()
{
    ui.codeTextField->clearFocus();
    const QString code = ui.codeTextField->text();
    if (code.isEmpty()) {
        ZVAccountSupport::showTip(view(), QStringLiteral("请输入验证码"));
        return;
    }
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVRegistEntrePWViewController(m_phone, code), true);
}
