/*
 * Blocks a button for a countdown and shows the seconds left on a label. start() resets through
 * stop() and then arms the timer; tick() lowers the count and calls stop() at 0, which gives the
 * button back. Button and label are guarded pointers tested before use, so either may be deleted
 * while the count runs.
 */
#include "ZVResendCountdown.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QLabel>

ZVResendCountdown::ZVResendCountdown(QAbstractButton *resendButton, QLabel *countingLabel, QObject *parent)
    : QObject(parent)
    , m_resendButton(resendButton)
    , m_countingLabel(countingLabel)
{
    if (m_countingLabel)
        m_countingLabel->hide();
}

void ZVResendCountdown::setButtonUsable(bool usable)
{
    if (!m_resendButton)
        return;
    m_resendButton->setEnabled(usable);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(m_resendButton->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(m_resendButton);
        m_resendButton->setGraphicsEffect(effect);
    }
    effect->setOpacity(usable ? 1.0 : 0.5);
    // At full opacity the effect is switched off, so the button is drawn directly.
    effect->setEnabled(!usable);
}

void ZVResendCountdown::start()
{
    stop();
    setButtonUsable(false);
    m_counting = kSeconds;
    if (m_countingLabel) {
        m_countingLabel->setText(QStringLiteral("剩余%1秒").arg(m_counting));
        m_countingLabel->show();
    }
    m_timer.start(kTick, true, [this] { tick(); });
}

void ZVResendCountdown::tick()
{
    // The count is unsigned, so lowering it at 0 would wrap round to a huge value.
    if (m_counting > 0)
        --m_counting;
    if (m_countingLabel)
        m_countingLabel->setText(QStringLiteral("剩余%1秒").arg(m_counting));
    if (m_counting == 0)
        stop();
}

void ZVResendCountdown::stop()
{
    m_timer.stop();
    setButtonUsable(true);
    m_counting = 0;
    if (m_countingLabel)
        m_countingLabel->hide();
}
