/*
 * Builds an appointment request from a person's profile and sends it after a confirmation. The
 * days on offer are computed in Shanghai time when the screen loads, and the date label holds the
 * chosen one, which is read back from there when sending. doMakeAppointments asks first and then
 * calls loadData, which checks the address and sends. Success leads back to the appointments tab;
 * a refusal that carries a text offers the wallet.
 */
#include "ZVMakeAppointmentsViewController.h"

#include "Clock.h"
#include "NavigationController.h"
#include "ZVAppointmentsApi.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVHomeNavigation.h"
#include "ZVNavigator.h"
#include "ZVSettings.h"
#include "ZVText.h"

#include <QTimeZone>

namespace {
constexpr int kDay = 86400;
const QString kDayFormat = QStringLiteral("yyyy-MM-dd");

QTimeZone shanghai()
{
    static const QTimeZone zone(QByteArrayLiteral("Asia/Shanghai"));
    // A system without the zone database still gets China's fixed offset (no summer time).
    return zone.isValid() ? zone : QTimeZone(8 * 3600);
}
} // namespace

ZVMakeAppointmentsViewController::ZVMakeAppointmentsViewController(const ZVPerson &person, QObject *parent)
    : ZVScreen(parent)
    , m_person(person)
{
}

// With a start of 14:00:00 and 10:00 in Shanghai on the 10th, the days are the 10th, 11th and
// 12th. At 14:00 exactly the start no longer lies ahead, so they are the 11th, 12th and 13th. A
// start that does not parse, such as 14:00, also begins with tomorrow.
QStringList ZVMakeAppointmentsViewController::dateItemsFor(const QDateTime &now, const QString &startTime)
{
    const QTimeZone zone = shanghai();
    // The day must be taken after the conversion: 22:00 UTC on the 9th is already 06:00 on the
    // 10th in Shanghai.
    const QDateTime here = now.toTimeZone(zone);
    // One- or two-digit hours; a time without seconds does not parse.
    const QTime start = QTime::fromString(startTime, QStringLiteral("H:mm:ss"));
    QDateTime first;
    if (start.isValid()) {
        const QDateTime s(here.date(), start, zone);
        first = s > here ? s : s.addSecs(kDay);
    } else {
        first = here.addSecs(kDay);
    }
    QStringList days;
    for (int i = 0; i < 3; ++i)
        days << first.addSecs(qint64(i) * kDay).toTimeZone(zone).toString(kDayFormat);
    return days;
}

void ZVMakeAppointmentsViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    const ZVProfile &profile = m_person.profile;
    // Profile texts are shown literally; by default QLabel would render anything that looks like
    // markup.
    for (QLabel *label :
        { ui.appointmentsItemsLabel, ui.appointmentsPlaceLabel, ui.appointmentsTimeLabel, ui.appointmentsPriceLabel })
        label->setTextFormat(Qt::PlainText);
    ui.appointmentsItemsLabel->setText(profile.item_option);
    ui.appointmentsPlaceLabel->setText(profile.place_option);
    ui.appointmentsTimeLabel->setText(QStringLiteral("%1 - %2").arg(profile.start_time, profile.end_time));
    const float price = ZVText::floatValue(profile.price_option);
    ui.appointmentsPriceLabel->setText(
        QStringLiteral("本次约会发起需要支付%1Zelvo币，如对方拒绝，Zelvo币将全额返还到你的Zelvo账户。")
            .arg(ZVAppointments::coinsText(double(price))));
    loadDateItems();
}

void ZVMakeAppointmentsViewController::loadDateItems()
{
    // The list is stored so that the picker offers the same days from which the label got its
    // first value.
    m_dateItems = dateItemsFor(Platform::Clock::instance().now(), m_person.profile.start_time);
    ui.appointmentsDateLabel->setText(m_dateItems.value(0));
}

void ZVMakeAppointmentsViewController::doChooseDate()
{
    ui.appointmentsAddressTextFeild->clearFocus();
    ui.appointmentsMsgTextFeild->clearFocus();
    ZVPickerView *picker = ZVPickerView::pickerViewWithDelegate(this, m_dateItems, 0);
    picker->setTag(101);
    picker->showInView(view());
}

// The picked string goes into the label unchanged and from there into the request, so the label
// must keep the yyyy-MM-dd form.
void ZVMakeAppointmentsViewController::pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string)
{
    if (pickerView && pickerView->tag() == 101)
        ui.appointmentsDateLabel->setText(string);
}

void ZVMakeAppointmentsViewController::doMakeAppointments()
{
    ui.appointmentsAddressTextFeild->clearFocus();
    ui.appointmentsMsgTextFeild->clearFocus();
    // The address is checked after the confirmation, inside loadData, so a retry that enters there
    // is checked too.
    confirm(
        QStringLiteral("是否确认发起约会邀请？"), [this] { loadData(); }, ZVWarningView::Error);
}

void ZVMakeAppointmentsViewController::loadData()
{
    ZVBaseViewController::loadData();
    const QString address = ui.appointmentsAddressTextFeild->text();
    if (address.isEmpty()) {
        showTip(QStringLiteral("请输入详细约会地址"));
        return;
    }
    ZVSendOptions options;
    // A refusal with a text (short of coins, a changed price) offers the wallet; a network
    // failure keeps the base panel, whose "重试" validates and sends again.
    options.onFailure = [this](const ZVReply &reply) {
        const QString info = reply.info();
        // False hands the failure on to the base handling; true below means it has been dealt with
        // here.
        if (info.isEmpty())
            return false;
        showWarning(
            ZVWarningView::Error, info, { QStringLiteral("充值"), QStringLiteral("确定") }, [this](unsigned index) {
                // Index 0 is the first button in the list, the one for buying coins; the other
                // needs no action here.
                if (index == 0)
                    buyCoins();
            });
        return true;
    };
    send(
        ZVAppointmentsApi::datingEventAsk(ZVSettings::uid(), m_person, ui.appointmentsDateLabel->text(),
            ui.appointmentsMsgTextFeild->text(), address),
        [this](const ZVReply &reply) {
            const QString info = reply.info();
            showWarning(ZVWarningView::Plain, info.isEmpty() ? QStringLiteral("约会订单成功") : info,
                { QStringLiteral("好的") }, [this](unsigned) { showAppointments(); });
        },
        std::move(options));
}

void ZVMakeAppointmentsViewController::buyCoins()
{
    pushScreen(ZVNavigator::shared().walletScreen());
}

// Looks through the navigation stack for the home screen instead of popping a fixed number of
// screens, since the depth depends on how the user got here. The tab is selected before the pop,
// so the home screen comes back on the right one. Without a navigation controller or a home screen
// on the stack, nothing happens.
void ZVMakeAppointmentsViewController::showAppointments()
{
    Platform::NavigationController *nav = navigationController();
    if (!nav)
        return;
    for (Platform::ViewController *vc : nav->viewControllers()) {
        if (auto *home = dynamic_cast<ZVHomeNavigation *>(vc)) {
            // The appointments list loads its first sub-tab afresh whenever it is shown.
            home->selectTab(ZVHomeNavigation::AppointmentsTab);
            nav->popToViewController(vc, true);
            return;
        }
    }
}
