#include "ZVAppointmentsDetailViewController.h"

#include "ImageLoader.h"
#include "Images.h"
#include "NavigationController.h"
#include "ZVAppointmentsApi.h"
#include "ZVAppointmentsComplainUserViewController.h"
#include "ZVAppointmentsRefusalSetFailedViewController.h"
#include "ZVAppointmentsSetFailedViewController.h"
#include "ZVLiveEvents.h"
#include "ZVNavigator.h"
#include "ZVSettings.h"
#include "ZVTalkViewController.h"
#include "ZVText.h"

#include <cstdio>

ZVAppointmentsDetailViewController::ZVAppointmentsDetailViewController(
    std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
}

bool ZVAppointmentsDetailViewController::isAsker() const
{
    return ZVSettings::stringForKey(ZVSettings::ZVUID) == m_appointments->uid_ask;
}

QString ZVAppointmentsDetailViewController::otherPartyId() const
{
    return isAsker() ? m_appointments->uid_recv : m_appointments->uid_ask;
}

QString ZVAppointmentsDetailViewController::coinsText(double coins)
{
    // The C library's rounding (to even at an exact half), not Qt's (away from zero).
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", coins);
    return QString::fromLatin1(text);
}

void ZVAppointmentsDetailViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    const int side = ui.userIconView->width();
    const QRegion circle(0, 0, side, side, QRegion::Ellipse);
    ui.userIconView->setMask(circle);
    ui.userIconImageView->setMask(circle);
    for (QLabel *label : { ui.userNameLabel, ui.appoItemsLabel, ui.appoPlaceLabel, ui.appoTimeLabel, ui.appoAddrLabel,
             ui.appoMsgLabel, ui.appoStatusLabel, ui.tipsLabel })
        label->setTextFormat(Qt::PlainText);
    loadData();
    // The other party acted: the service's new state, drawn at once (the alert still tells).
    ZVLiveEvents::shared()->subscribe(this, [this](const ZVLiveEvent &event) {
        if (event.applyTo(*m_appointments))
            loadData();
        return false;
    });
}

void ZVAppointmentsDetailViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    // Back from the failure screens, which changed the shared record.
    loadData();
}

void ZVAppointmentsDetailViewController::loadData()
{
    ZVBaseViewController::loadData();
    const ZVAppointments &a = *m_appointments;
    const ZVPerson &p = a.person;
    Platform::ImageLoader::setImageWithURL(
        ui.userIconImageView, p.image, Platform::Images::named(QStringLiteral("avatar_placeholder.png")).toImage());
    ui.userNameLabel->setText(p.nickname);
    ui.userAgeLabel->setText(QStringLiteral("%1岁").arg(ZVText::intValue(p.age)));
    const bool male = p.isMale();
    ui.userSexMaleImageView->setVisible(male);
    ui.userSexFemaleImageView->setVisible(!male);
    ui.userHeightLabel->setText(QStringLiteral("%1cm").arg(ZVText::intValue(p.height)));
    ui.userWeightLabel->setText(QStringLiteral("%1kg").arg(ZVText::intValue(p.weight)));
    ui.appoItemsLabel->setText(a.item);
    ui.appoPlaceLabel->setText(a.place);
    ui.appoTimeLabel->setText(QStringLiteral("%1 %2-%3").arg(a.begindate, a.begintime, a.endtime));
    ui.appoAddrLabel->setText(a.address.isEmpty() ? QStringLiteral("无") : a.address);
    ui.appoMsgLabel->setText(a.content.isEmpty() ? QStringLiteral("无") : a.content);
    const int coins = ZVText::intValue(a.coins);
    if (!isAsker() && a.state() == QLatin1StringView("5"))
        ui.appoStatusLabel->setText(
            QStringLiteral("%1   (收到%2Zelvo币！)").arg(a.stateMsg(), coinsText(coins * 0.85)));
    else
        ui.appoStatusLabel->setText(a.stateMsg());
    reloadAppointmentsStateViews();
}

void ZVAppointmentsDetailViewController::reloadAppointmentsStateViews()
{
    QWidget *containers[] = { ui.buttonDriver1View, ui.buttonDriver2View, ui.buttonDriver3View, ui.buttonPeople2View,
        ui.buttonPeople3View };
    for (QWidget *c : containers)
        c->setVisible(false);
    const ZVAppointments &a = *m_appointments;
    const int coins = ZVText::intValue(a.coins);
    const bool asker = isAsker();
    if (asker)
        ui.tipsLabel->setText(
            QStringLiteral("本次约会完成后对方将会得到%1Zelvo币，请在确认是否开始约会前保证约会已经开始。")
                .arg(coinsText(coins)));
    else
        ui.tipsLabel->setText(
            QStringLiteral("本次约会完成后你将会得到%1Zelvo币(已扣除15%服务费)，请在约会开始时让对方确认是否开始约会。")
                .arg(coinsText(coins * 0.85)));

    const QString &s = a.state();
    QWidget *shown = nullptr;
    if (s == QLatin1StringView("0"))
        shown = asker ? nullptr : ui.buttonDriver1View;
    else if (s == QLatin1StringView("1"))
        shown = asker ? ui.buttonPeople2View : ui.buttonDriver2View;
    else if (s == QLatin1StringView("2"))
        shown = asker ? ui.buttonPeople3View : ui.buttonDriver2View;
    else if (s == QLatin1StringView("3"))
        shown = asker ? ui.buttonDriver2View : ui.buttonDriver3View;
    else if (s == QLatin1StringView("6"))
        shown = ui.buttonDriver2View;
    if (shown)
        shown->setVisible(true);
}

void ZVAppointmentsDetailViewController::runAction(
    const QString &question, const ZVApiCall &call, const QString &newState)
{
    confirm(
        question, [this, call, newState] { sendAction(QString(), call, newState); }, ZVWarningView::Error);
}

void ZVAppointmentsDetailViewController::sendAction(const QString &kind, const ZVApiCall &call, const QString &newState)
{
    const std::shared_ptr<ZVAppointments> record = m_appointments;
    ZVSendOptions options;
    options.kind = kind;
    // This screen's load hook sends nothing: "重试" redraws, the user taps the action again.
    options.retry = [this] { loadData(); };
    send(
        call,
        [this, record, newState](const ZVReply &) {
            record->setState(newState);
            loadData();
        },
        std::move(options));
}

void ZVAppointmentsDetailViewController::doAccept()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定接受约会？"),
        ZVAppointmentsApi::datingAgree(a.appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), otherPartyId()),
        QStringLiteral("1"));
}

void ZVAppointmentsDetailViewController::doRefusal()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定拒绝约会？"),
        ZVAppointmentsApi::datingRefuse(a.appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), otherPartyId()),
        QStringLiteral("4"));
}

void ZVAppointmentsDetailViewController::doSetItStarted()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定开始约会？"),
        ZVAppointmentsApi::datingStart(a.appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), otherPartyId()),
        QStringLiteral("2"));
}

void ZVAppointmentsDetailViewController::doSetItFinished()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定约会完成？"),
        ZVAppointmentsApi::datingFinish(a.appointmentsId, ZVSettings::stringForKey(ZVSettings::ZVUID), otherPartyId()),
        QStringLiteral("5"));
}

void ZVAppointmentsDetailViewController::doSetItFailed()
{
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVAppointmentsSetFailedViewController(m_appointments), true);
}

void ZVAppointmentsDetailViewController::doAnswerFailed()
{
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVAppointmentsRefusalSetFailedViewController(m_appointments), true);
}

void ZVAppointmentsDetailViewController::doAcceptFailed()
{
    sendAction(QStringLiteral("acceptFailed"),
        ZVAppointmentsApi::datingFailByRecvAtOnce(m_appointments->appointmentsId, true), QStringLiteral("4"));
}

void ZVAppointmentsDetailViewController::doRefusalFailed()
{
    sendAction(QStringLiteral("refusalFailed"),
        ZVAppointmentsApi::datingFailByRecvAtOnce(m_appointments->appointmentsId, false), QStringLiteral("6"));
}

void ZVAppointmentsDetailViewController::doTalk()
{
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVTalkViewController(m_appointments), true);
}

void ZVAppointmentsDetailViewController::doComplainUser()
{
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(new ZVAppointmentsComplainUserViewController(m_appointments), true);
}

void ZVAppointmentsDetailViewController::doGoUserInfo()
{
    if (Platform::NavigationController *nav = navigationController()) {
        if (Platform::ViewController *profile = ZVNavigator::shared().profileScreen(m_appointments->person, false))
            nav->pushViewController(profile, true);
    }
}
