#include "ZVEntreCodeViewController.h"

#include "NavigationController.h"
#include "ZVAccountApi.h"
#include "ZVAccountSupport.h"

#include <QLineEdit>

ZVEntreCodeViewController::ZVEntreCodeViewController(const QString &phone, QObject *parent)
    : ZVBaseViewController(parent)
    , m_phone(phone)
{
}

ZVEntreCodeViewController::~ZVEntreCodeViewController() = default;

void ZVEntreCodeViewController::setUpCodeStep(
    QLineEdit *codeTextField, QAbstractButton *resendButton, QLabel *countingLabel)
{
    m_codeTextField = codeTextField;
    // Created before loadData, whose reply handler starts it.
    m_countdown = new ZVResendCountdown(resendButton, countingLabel, this);
    loadData();
}

void ZVEntreCodeViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    if (m_codeTextField)
        m_codeTextField->setFocus();
}

void ZVEntreCodeViewController::doResend()
{
    loadData();
}

void ZVEntreCodeViewController::loadData()
{
    send(ZVAccountApi::userSms(m_phone), [this](const ZVReply &) {
        if (m_countdown)
            m_countdown->start();
    });
}

void ZVEntreCodeViewController::textFieldShouldReturn(QObject *sender)
{
    if (sender == m_codeTextField)
        doNext();
}

void ZVEntreCodeViewController::doNext()
{
    if (!m_codeTextField)
        return;
    m_codeTextField->clearFocus();
    const QString code = m_codeTextField->text();
    if (code.isEmpty()) {
        showTip(QStringLiteral("请输入验证码"));
        return;
    }
    if (navigationController())
        pushScreen(nextStepWithCode(code));
}
