/*
 * Stands in for a vibration with a beep and a sideways shake of a window, and counts the requests.
 * The shake runs as a keyed animation that moves the window around the position it had at the
 * start.
 */
#include "Vibration.h"

#include "Animation.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace Platform {

namespace {
int &requests()
{
    static int n = 0;
    return n;
}

QWidget *windowToShake(QWidget *given)
{
    if (given)
        return given->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The type must equal Qt::Window, so dialogs, popups and tool tips are passed over.
        if (w->isVisible() && !w->isMinimized() && w->windowType() == Qt::Window)
            return w;
    }
    return nullptr;
}

const QString kShakeKey = QStringLiteral("zv.vibration.shake");
} // namespace

void Vibration::playSystemSound(unsigned soundId, QWidget *window)
{
    if (soundId == kSystemSoundID_Vibrate)
        vibrate(window);
    else
        QApplication::beep();
}

void Vibration::vibrate(QWidget *window)
{
    // Counted before a window is looked for, so a request with nothing to shake still shows.
    ++requests();
    QApplication::beep();
    QWidget *target = windowToShake(window);
    // A shake already under way goes on; starting again would lose the window's home position.
    if (!target || !target->isVisible() || Animation::isAnimating(target, kShakeKey))
        return;
    const QPoint home = target->pos();
    QPointer<QWidget> guard = target;
    Animation::animate(
        target, kShakeKey, kShakeDuration, AnimationCurve::Linear,
        [guard, home](double t) {
            if (!guard)
                return;
            // Four swings that die away.
            const double offset = 8.0 * (1.0 - t) * std::sin(t * 4.0 * 2.0 * M_PI);
            // Each step is measured from `home`, so rounding never adds up. At t = 1/16 the sine
            // is 1 and the offset 8 × 15/16 = 7.5, rounded to 8 pixels.
            guard->move(home + QPoint(int(std::lround(offset)), 0));
        },
        [guard, home](bool) {
            if (guard)
                guard->move(home);
        });
}

int Vibration::requestCount()
{
    return requests();
}

void Vibration::resetRequestCount()
{
    requests() = 0;
}

} // namespace Platform
