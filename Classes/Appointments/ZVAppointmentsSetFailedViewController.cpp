/*
 * Lets the asker pick a fault, a refund and a reason, and sends them as a declared failure. The
 * slider is the one place where the refund is kept: price sets its range, refund reads it back in
 * whole coins, and doChangedCoins words the result. The fault is kept as the text of its label.
 * doSend leads to loadData, which checks the reason, sends, and writes the resulting state into
 * the shared record.
 */
#include "ZVAppointmentsSetFailedViewController.h"

#include "ZVAppointmentsApi.h"
#include "ZVText.h"

#include <QSlider>

#include <cmath>

namespace {
const QString kMyFault = QStringLiteral("我的过错");
const QString kOtherFault = QStringLiteral("对方过错");
} // namespace

ZVAppointmentsSetFailedViewController::ZVAppointmentsSetFailedViewController(
    std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
}

int ZVAppointmentsSetFailedViewController::price() const
{
    return std::max(0, ZVText::intValue(m_appointments->coins));
}

// Integer division drops the fraction: a slider value of 2575 gives 25 coins.
int ZVAppointmentsSetFailedViewController::refund() const
{
    return ui.coinsSlider->value() / kSliderSteps;
}

void ZVAppointmentsSetFailedViewController::setSliderValue(double coins)
{
    // Rounding matters because 0.29 * 100 comes out just below 29 as a double, and a plain cast
    // would give 28. The explicit doChangedCoins covers the case where the value stays the same
    // and the slider emits no signal.
    ui.coinsSlider->setValue(int(std::lround(coins * kSliderSteps)));
    doChangedCoins();
}

void ZVAppointmentsSetFailedViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    ui.failTypeLabel->setTextFormat(Qt::PlainText);
    connect(ui.coinsSlider, &QSlider::valueChanged, this, [this] { doChangedCoins(); });
    loadValue();
}

void ZVAppointmentsSetFailedViewController::loadValue()
{
    ui.failTypeLabel->setText(kMyFault);
    // Changing the range and the value could each emit valueChanged; with signals blocked, the
    // label is written once, by the call at the end. A price of 50 gives a range of 0 to 5000.
    QSignalBlocker quiet(ui.coinsSlider);
    ui.coinsSlider->setRange(0, price() * kSliderSteps);
    ui.coinsSlider->setValue(0);
    doChangedCoins();
}

void ZVAppointmentsSetFailedViewController::doSelectFailType()
{
    ui.contentTextField->clearFocus();
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, { kMyFault, kOtherFault }, 0);
    picker->setTag(105);
    picker->showInView(view());
}

void ZVAppointmentsSetFailedViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    // The tag ties the answer to the picker opened by doSelectFailType.
    if (!pickerView || pickerView->tag() != 105)
        return;
    ui.failTypeLabel->setText(string);
    // The fault only suggests an amount; the slider stays free afterwards.
    QSignalBlocker quiet(ui.coinsSlider);
    ui.coinsSlider->setValue(string == kOtherFault ? ui.coinsSlider->maximum() : ui.coinsSlider->minimum());
    doChangedCoins();
}

void ZVAppointmentsSetFailedViewController::doChangedCoins()
{
    const int back = refund();
    const int all = price();
    // Zero is tested first, so a price of 0 reads as no refund rather than a full one. With a
    // price of 50, a refund of 20 is worded as 20 back and 30 for the other party.
    if (back <= 0)
        ui.coinsLabel->setText(QStringLiteral("不申请退款\n%1Zelvo币将打到对方账户").arg(all));
    else if (back >= all)
        ui.coinsLabel->setText(QStringLiteral("申请全额退款%1Zelvo币").arg(all));
    else
        ui.coinsLabel->setText(
            QStringLiteral("申请部分退款%1Zelvo币\n其余%2Zelvo币将打到对方账户").arg(back).arg(all - back));
}

void ZVAppointmentsSetFailedViewController::doSend()
{
    ui.contentTextField->clearFocus();
    loadData();
}

void ZVAppointmentsSetFailedViewController::loadData()
{
    ZVBaseViewController::loadData();
    ui.contentTextField->clearFocus();
    const QString reason = ui.contentTextField->text();
    if (reason.isEmpty()) {
        showTip(QStringLiteral("请输入失败原因"));
        return;
    }
    const ZVAppointments &a = *m_appointments;
    // Taken once, so the amount sent and the fallback state in the reply handler agree even if the
    // slider moves meanwhile.
    const int back = refund();
    const std::shared_ptr<ZVAppointments> record = m_appointments;
    send(ZVAppointmentsApi::datingFailByAsk(
             a.uid_ask, a.appointmentsId, ui.failTypeLabel->text() == kOtherFault, reason, back, a.uid_recv),
        [this, record, back](const ZVAppointmentsResult &result) {
            using State = ZVAppointments::State;
            // A reply naming no state: settled at once without a refund, else waiting for the answer.
            record->setState(result.state != State::Unknown ? result.state
                    : back == 0                             ? State::Failed
                                                            : State::Refunding);
            doBack();
        });
}
