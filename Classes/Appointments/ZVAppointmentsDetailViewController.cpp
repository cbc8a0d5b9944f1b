/*
 * Shows one appointment and offers the actions that its state and the user's role allow. loadData
 * fills the labels from the shared record and ends in reloadAppointmentsStateViews, which shows at
 * most one button panel. Confirmed actions go through runAction to sendAction, while direct
 * answers to a failure enter sendAction at once; the state in the reply is written to the record
 * and the screen is redrawn. Live events and a return from a pushed screen lead to the same
 * redraw.
 */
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

// The record is shared with the caller, not copied, so a state set here is seen by whoever else
// holds it. Null becomes an empty record, which keeps later dereferences valid.
ZVAppointmentsDetailViewController::ZVAppointmentsDetailViewController(
    std::shared_ptr<ZVAppointments> appointments, QObject *parent)
    : ZVScreen(parent)
    , m_appointments(appointments ? std::move(appointments) : std::make_shared<ZVAppointments>())
{
}

// There is no separate test for the receiver: a user who is not the asker is handled as the
// receiver throughout this screen.
bool ZVAppointmentsDetailViewController::isAsker() const
{
    return ZVSettings::uid() == m_appointments->uid_ask;
}

// With uid_ask 7 and uid_recv 9, user 7 gets 9 and user 9 gets 7.
QString ZVAppointmentsDetailViewController::otherPartyId() const
{
    return isAsker() ? m_appointments->uid_recv : m_appointments->uid_ask;
}

void ZVAppointmentsDetailViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // The width serves for both directions, so the circle fits a square picture. The same region
    // masks the frame and the image, each in its own coordinates.
    const int side = ui.userIconView->width();
    const QRegion circle(0, 0, side, side, QRegion::Ellipse);
    ui.userIconView->setMask(circle);
    ui.userIconImageView->setMask(circle);
    // These labels show text from the record, which QLabel's automatic format detection could
    // otherwise take for markup.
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
    // The amount is added only for the receiver of a finished appointment; the asker sees the bare
    // state text.
    if (!isAsker() && a.status() == ZVAppointments::State::Finished)
        ui.appoStatusLabel->setText(QStringLiteral("%1   (收到%2Zelvo币！)").arg(a.stateMsg(), a.receiverCoinsText()));
    else
        ui.appoStatusLabel->setText(a.stateMsg());
    reloadAppointmentsStateViews();
}

void ZVAppointmentsDetailViewController::reloadAppointmentsStateViews()
{
    QWidget *containers[] = { ui.buttonDriver1View, ui.buttonDriver2View, ui.buttonDriver3View, ui.buttonPeople2View,
        ui.buttonPeople3View };
    // All panels are hidden first because the state may have changed since the last draw; the
    // panel of the previous state would otherwise stay beside the new one.
    for (QWidget *c : containers)
        c->setVisible(false);
    const ZVAppointments &a = *m_appointments;
    const bool asker = isAsker();
    // The asker reads the full price, the receiver the amount from receiverCoinsText, which the
    // wording presents as being after the 15% fee.
    if (asker)
        ui.tipsLabel->setText(
            QStringLiteral("本次约会完成后对方将会得到%1Zelvo币，请在确认是否开始约会前保证约会已经开始。")
                .arg(ZVAppointments::coinsText(a.coinsValue())));
    else
        ui.tipsLabel->setText(
            QStringLiteral("本次约会完成后你将会得到%1Zelvo币(已扣除15%服务费)，请在约会开始时让对方确认是否开始约会。")
                .arg(a.receiverCoinsText()));

    using State = ZVAppointments::State;
    QWidget *shown = nullptr;
    // State and role together choose the panel. When a receiver accepts a waiting appointment and
    // the reply says Ready, their buttonDriver1View gives way to buttonDriver2View, while the
    // asker, who had no panel, gets buttonPeople2View.
    switch (a.status()) {
    case State::Waiting:
        shown = asker ? nullptr : ui.buttonDriver1View;
        break;
    case State::Ready:
        shown = asker ? ui.buttonPeople2View : ui.buttonDriver2View;
        break;
    case State::Started:
        shown = asker ? ui.buttonPeople3View : ui.buttonDriver2View;
        break;
    case State::Refunding:
        shown = asker ? ui.buttonDriver2View : ui.buttonDriver3View;
        break;
    case State::Disputed:
        // The same panel also serves the receiver in Ready and Started and the asker in Refunding,
        // so a change to its buttons affects all of these cases.
        shown = ui.buttonDriver2View;
        break;
    // Finished and the other states not listed leave shown null, so no action is offered.
    default:
        break;
    }
    if (shown)
        shown->setVisible(true);
}

// The call is copied into the closure because the callers pass a temporary that is gone when the
// user answers. Its ids are therefore those from the moment the question was put.
void ZVAppointmentsDetailViewController::runAction(const QString &question, const ZVAppointmentsApi::Action &call)
{
    confirm(
        question, [this, call] { sendAction(QString(), call); }, ZVWarningView::Error);
}

void ZVAppointmentsDetailViewController::sendAction(const QString &kind, const ZVAppointmentsApi::Action &call)
{
    // The reply handler holds its own reference, so the record stays alive until the answer has
    // been written to it.
    const std::shared_ptr<ZVAppointments> record = m_appointments;
    ZVSendOptions options;
    options.kind = kind;
    // This screen's load hook sends nothing: "重试" redraws, the user taps the action again.
    options.retry = [this] { loadData(); };
    send(
        call,
        [this, record](const ZVAppointmentsResult &result) {
            // The service answers with the appointment as it now stands.
            if (result.state != ZVAppointments::State::Unknown)
                record->setState(result.state);
            // Redraws even when the reply named no state, and then shows the record as it stands.
            loadData();
        },
        std::move(options));
}

void ZVAppointmentsDetailViewController::doAccept()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定接受约会？"),
        ZVAppointmentsApi::datingAgree(a.appointmentsId, ZVSettings::uid(), otherPartyId()));
}

void ZVAppointmentsDetailViewController::doRefusal()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定拒绝约会？"),
        ZVAppointmentsApi::datingRefuse(a.appointmentsId, ZVSettings::uid(), otherPartyId()));
}

void ZVAppointmentsDetailViewController::doSetItStarted()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定开始约会？"),
        ZVAppointmentsApi::datingStart(a.appointmentsId, ZVSettings::uid(), otherPartyId()));
}

void ZVAppointmentsDetailViewController::doSetItFinished()
{
    const ZVAppointments &a = *m_appointments;
    runAction(QStringLiteral("确定约会完成？"),
        ZVAppointmentsApi::datingFinish(a.appointmentsId, ZVSettings::uid(), otherPartyId()));
}

void ZVAppointmentsDetailViewController::doSetItFailed()
{
    // Sends nothing from here: the pushed screen works on the same record, and viewWillAppear
    // redraws when the user returns.
    pushScreen<ZVAppointmentsSetFailedViewController>(m_appointments);
}

void ZVAppointmentsDetailViewController::doAnswerFailed()
{
    pushScreen<ZVAppointmentsRefusalSetFailedViewController>(m_appointments);
}

void ZVAppointmentsDetailViewController::doAcceptFailed()
{
    // Goes out without a question, unlike the actions that pass through runAction, and under a
    // kind distinct from that of the refusal.
    sendAction(QStringLiteral("acceptFailed"),
        ZVAppointmentsApi::datingFailByRecvAtOnce(m_appointments->appointmentsId, true));
}

void ZVAppointmentsDetailViewController::doRefusalFailed()
{
    // The false ends up as status "2" in the request, where doAcceptFailed sends "1".
    sendAction(QStringLiteral("refusalFailed"),
        ZVAppointmentsApi::datingFailByRecvAtOnce(m_appointments->appointmentsId, false));
}

void ZVAppointmentsDetailViewController::doTalk()
{
    pushScreen<ZVTalkViewController>(m_appointments);
}

void ZVAppointmentsDetailViewController::doComplainUser()
{
    pushScreen<ZVAppointmentsComplainUserViewController>(m_appointments);
}

void ZVAppointmentsDetailViewController::doGoUserInfo()
{
    // ZVNavigator supplies the finished screen, so this pushes an existing object instead of
    // naming a type to construct as the calls above do.
    pushScreen(ZVNavigator::shared().profileScreen(m_appointments->person, false));
}
