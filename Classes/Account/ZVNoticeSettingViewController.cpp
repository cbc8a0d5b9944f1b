#include "ZVNoticeSettingViewController.h"

#include "Animation.h"
#include "ZVAccountApi.h"
#include "ZVSettings.h"

#include <QAbstractButton>

ZVNoticeSettingViewController::~ZVNoticeSettingViewController() = default;

bool ZVNoticeSettingViewController::storedFlag(const QString &key)
{
    return ZVSettings::integerForKey(key) != 0;
}

void ZVNoticeSettingViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    showState(false);
}

void ZVNoticeSettingViewController::showState(bool animated)
{
    const bool notif = storedFlag(ZVSettings::ZVNeedNotif);
    ui.notifButton->setChecked(notif);
    // With push stored as 0 and sound as 1 this switch shows off; the stored 1 shows again once
    // push is on.
    ui.soundButton->setChecked(notif && storedFlag(ZVSettings::ZVNeedSound));
    ui.shockButton->setChecked(notif && storedFlag(ZVSettings::ZVNeedShock));
    // Hidden rows take no taps; the stored sound and vibration values stay as they are.
    ui.soundView->setEnabled(notif);
    ui.shockView->setEnabled(notif);
    const double target = notif ? 1.0 : 0.0;
    if (!animated) {
        // A fade still running would overwrite the alpha set below with its next step.
        Platform::Animation::stopAnimation(this, QStringLiteral("rows"));
        setRowsAlpha(target);
        return;
    }
    // Starting at the current alpha avoids a jump: if push goes off while the rows are at 0.4,
    // they fade from 0.4 to 0, not from 1.
    const double from = m_rowsAlpha;
    Platform::Animation::animate(this, QStringLiteral("rows"), kRowAnimationDuration,
        Platform::AnimationCurve::EaseInEaseOut,
        [this, from, target](double t) { setRowsAlpha(Platform::Animation::lerp(from, target, t)); });
}

void ZVNoticeSettingViewController::setRowsAlpha(double alpha)
{
    m_rowsAlpha = alpha;
    for (QWidget *row : { ui.soundView, ui.shockView }) {
        // The effect only while fading: at rest the rows are simply shown or hidden.
        Platform::Animation::setViewAlpha(row, alpha > 0.0 ? alpha : 1.0);
        row->setVisible(alpha > 0.0);
    }
}

void ZVNoticeSettingViewController::doChangeNotif(QObject *sender)
{
    const bool on = storedFlag(ZVSettings::ZVNeedNotif);
    // The switch follows the service's answer, not the tap.
    ui.notifButton->setChecked(on);
    if (sender != ui.notifButton)
        return;
    sendPushSwitch(!on);
}

void ZVNoticeSettingViewController::sendPushSwitch(bool on)
{
    ZVSendOptions options;
    // The failure panel's retry sends the same change again.
    options.retry = [this, on] { sendPushSwitch(on); };
    send(
        ZVAccountApi::setPushMsg(on),
        [this](bool isPush) {
            ZVSettings::setValue(ZVSettings::ZVNeedNotif, isPush ? 1 : 0);
            showState(true);
        },
        std::move(options));
}

void ZVNoticeSettingViewController::doChangeSound()
{
    const bool on = !storedFlag(ZVSettings::ZVNeedSound);
    ui.soundButton->setChecked(on);
    ZVSettings::setValue(ZVSettings::ZVNeedSound, on ? 1 : 0);
}

void ZVNoticeSettingViewController::doChangeShock()
{
    // ZVViewController reads this setting too: a stored 0 keeps its message alerts from vibrating.
    const bool on = !storedFlag(ZVSettings::ZVNeedShock);
    ui.shockButton->setChecked(on);
    ZVSettings::setValue(ZVSettings::ZVNeedShock, on ? 1 : 0);
}
