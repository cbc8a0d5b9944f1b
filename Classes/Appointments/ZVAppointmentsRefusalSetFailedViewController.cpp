/*
 * Shows the receiver how the coins would be split and why, then sends the answer with a typed
 * reason. Both buttons end in answer, which differs only in the flag it sends; once the service
 * has replied, it writes the new state into the shared record and goes back.
 */
#include "ZVAppointmentsRefusalSetFailedViewController.h"

#include "ZVAppointmentsApi.h"

// A null record is replaced by an empty one, so the other methods can dereference m_appointments
// without a check.
ZVAppointmentsRefusalSetFailedViewController::ZVAppointmentsRefusalSetFailedViewController(
    std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
}

void ZVAppointmentsRefusalSetFailedViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    const ZVAppointments &a = *m_appointments;
    // The reason is text from the other party; plain format keeps QLabel from reading it as
    // markup.
    ui.infoLabel->setTextFormat(Qt::PlainText);
    ui.reasonLabel->setTextFormat(Qt::PlainText);
    // Nothing left for the receiver means a full refund. Otherwise, with back_coins 30,
    // recv_user_coins 65 and zelvo_coins 5, the text names 30 refunded, 65 for the receiver and 5
    // as the fee.
    if (a.recv_user_coins == 0)
        ui.infoLabel->setText(QStringLiteral("对方申请全额退款"));
    else
        ui.infoLabel->setText(
            QStringLiteral("对方申请部分退款%1Zelvo币，其余%2Zelvo币将进入您的账户（%3Zelvo币作为手续费）")
                .arg(a.back_coins)
                .arg(a.recv_user_coins)
                .arg(a.zelvo_coins));
    ui.reasonLabel->setText(QStringLiteral("退款原因：%1").arg(a.back_content));
}

void ZVAppointmentsRefusalSetFailedViewController::doAcceptFailed()
{
    answer(true);
}

void ZVAppointmentsRefusalSetFailedViewController::doRefusalFailed()
{
    answer(false);
}

void ZVAppointmentsRefusalSetFailedViewController::answer(bool accept)
{
    ui.contentTextField->clearFocus();
    const QString reason = ui.contentTextField->text();
    if (reason.isEmpty()) {
        showTip(QStringLiteral("请输入原因"));
        return;
    }
    ZVSendOptions options;
    // The screen has no load hook: "重试" only closes the panel and the user taps again.
    options.retry = [] {};
    // The reply handler holds its own reference to the record, which is the same object the caller
    // passed in.
    const std::shared_ptr<ZVAppointments> record = m_appointments;
    send(
        ZVAppointmentsApi::datingFailByRecv(record->appointmentsId, reason, accept),
        [this, record](const ZVAppointmentsResult &result) {
            // A reply naming no state counts as the failure settled.
            record->setState(
                result.state != ZVAppointments::State::Unknown ? result.state : ZVAppointments::State::Failed);
            doBack();
        },
        std::move(options));
}
