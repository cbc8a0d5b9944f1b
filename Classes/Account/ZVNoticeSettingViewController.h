#pragma once

#include "ZVBaseViewController.h"
#include "ZVHTTPRequest.h"
#include "ui_ZVNoticeSettingViewController.h"

#include <memory>

class QAbstractButton;

// Notification settings: push on or off as the service records it; sound and vibration kept
// on the device. With push off the sound and vibration rows are hidden and ignore taps.
class ZVNoticeSettingViewController : public ZVBaseViewController {
    Q_OBJECT
    ZV_SCREEN(ZVNoticeSettingViewController)
public:
    static constexpr double kRowAnimationDuration = 0.3;

    using ZVBaseViewController::ZVBaseViewController;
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
    // The failure panel's retry sends the last push-switch change again.
    void loadData() override;
    void requestDidFinished(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doChangeNotif(QObject *sender);
    void doChangeSound();
    void doChangeShock();

private:
    // Shows the stored state; `animated` fades the rows over 0.3 s.
    void showState(bool animated);
    void setRowsAlpha(double alpha);
    static bool storedFlag(const QString &key);

    double m_rowsAlpha = 1.0;
};
