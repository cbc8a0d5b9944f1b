#pragma once

#include "Clock.h"

#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLabel;

// The SMS resend countdown of the code screens: 60 ticks of one second during which the resend
// button is disabled at half opacity and the label reads "剩余%d秒".
class ZVResendCountdown : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kSeconds = 60;
    static constexpr double kTick = 1.0;

    ZVResendCountdown(QAbstractButton *resendButton, QLabel *countingLabel, QObject *parent = nullptr);

    void start();
    void stop();
    unsigned counting() const { return m_counting; }
    bool isRunning() const { return m_timer.isActive(); }

private:
    void tick();
    void setButtonUsable(bool usable);

    QPointer<QAbstractButton> m_resendButton;
    QPointer<QLabel> m_countingLabel;
    Platform::Timer m_timer;
    unsigned m_counting = 0;
};
