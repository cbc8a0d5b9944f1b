#pragma once

#include "ZVBaseViewController.h"
#include "ui_ZVNoticeSettingViewController.h"

#include <memory>

class QAbstractButton;

// Notification settings: push on or off as the service records it; sound and vibration kept
// on the device. With push off the sound and vibration rows are hidden and ignore taps.
class ZVNoticeSettingViewController : public ZVScreen<Ui::ZVNoticeSettingViewController> {
    Q_OBJECT
public:
    static constexpr double kRowAnimationDuration = 0.3;

    using ZVScreen::ZVScreen;
    ~ZVNoticeSettingViewController() override;

    QWidget *notifView() const { return ui.notifView; }
    QAbstractButton *notifButton() const { return ui.notifButton; }
    QWidget *soundView() const { return ui.soundView; }
    QAbstractButton *soundButton() const { return ui.soundButton; }
    QWidget *shockView() const { return ui.shockView; }
    QAbstractButton *shockButton() const { return ui.shockButton; }
    // The rows' current opacity (0 hidden, 1 shown).
    double rowsAlpha() const { return m_rowsAlpha; }

    void viewDidLoad() override;

public Q_SLOTS:
    void doChangeNotif(QObject *sender);
    void doChangeSound();
    void doChangeShock();

private:
    void sendPushSwitch(bool on);
    // Shows the stored state; `animated` fades the rows over 0.3 s.
    void showState(bool animated);
    void setRowsAlpha(double alpha);
    static bool storedFlag(const QString &key);

    double m_rowsAlpha = 1.0;
};
