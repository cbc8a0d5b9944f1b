#pragma once

#include "Clock.h"

#include <QObject>
#include <QPointer>

class QWidget;

#include <functional>

namespace Platform {

enum class AnimationCurve { Linear, EaseIn, EaseOut, EaseInEaseOut };

// An animation on the shared clock: `step` receives the eased progress (0 to 1) about sixty
// times a second and once more with exactly 1 at the end; `completion` then hears whether it
// ran to the end (true) or was stopped (false). Starting an animation with the same owner and
// key stops the earlier one first ("from the current state": callers read the current values
// when they start). The animation belongs to `owner` and dies with it, calling nothing.
class Animation : public QObject {
    Q_OBJECT
public:
    static constexpr double kFrameInterval = 1.0 / 60.0;

    static Animation *animate(QObject *owner, const QString &key, double duration, AnimationCurve curve,
        std::function<void(double)> step, std::function<void(bool)> completion = {});

    // Stops the running animation of `owner` under `key`, if any (its completion hears false).
    static void stopAnimation(QObject *owner, const QString &key);
    static bool isAnimating(QObject *owner, const QString &key);

    static double ease(AnimationCurve curve, double t);
    static double lerp(double from, double to, double t) { return from + (to - from) * t; }

    // A view's opacity for fades: drawn through an opacity effect only while it is between 0
    // and 1. At 1 the effect goes away altogether rather than being switched off: a switched-
    // off effect still keeps the view's children from being redrawn on screen in a real window
    // (a picker's wheel showed stale frames over each other), and costs an offscreen pass.
    static void setViewAlpha(QWidget *view, double alpha);

    void stop();
    bool isRunning() const { return m_running; }

private:
    Animation(QObject *owner, const QString &key, double duration, AnimationCurve curve,
        std::function<void(double)> step, std::function<void(bool)> completion);
    void begin();
    void tick();
    void finish(bool finished);

    QString m_key;
    double m_duration;
    double m_startedAt = 0;
    AnimationCurve m_curve;
    std::function<void(double)> m_step;
    std::function<void(bool)> m_completion;
    Clock::TimerId m_timer = 0;
    bool m_running = false;
};

} // namespace Platform
