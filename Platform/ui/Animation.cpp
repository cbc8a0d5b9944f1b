/*
 * Runs a step callback over time on the shared clock, one single-shot wait after another. animate
 * records the new object in a dynamic property of its owner, which is how a later call with the
 * same key finds and stops it. From there begin makes the first step, tick repeats until the
 * duration has passed, and finish clears the record and calls the completion.
 */
#include "Animation.h"

#include <QGraphicsOpacityEffect>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
QString propertyName(const QString &key)
{
    return QStringLiteral("_zv_animation_") + key;
}
} // namespace

Animation::Animation(QObject *owner, const QString &key, double duration, AnimationCurve curve,
    std::function<void(double)> step, std::function<void(bool)> completion)
    : QObject(owner)
    , m_key(key)
    , m_duration(std::max(0.0, duration))
    , m_curve(curve)
    , m_step(std::move(step))
    , m_completion(std::move(completion))
{
}

// Without an owner or a key nothing is recorded, so such an animation can be stopped only through
// the returned pointer. With a duration of zero or less it has already finished on return and is
// waiting to be deleted.
Animation *Animation::animate(QObject *owner, const QString &key, double duration, AnimationCurve curve,
    std::function<void(double)> step, std::function<void(bool)> completion)
{
    if (owner && !key.isEmpty())
        stopAnimation(owner, key);
    auto *a = new Animation(owner, key, duration, curve, std::move(step), std::move(completion));
    if (owner && !key.isEmpty())
        owner->setProperty(propertyName(key).toUtf8().constData(), QVariant::fromValue<QObject *>(a));
    a->begin();
    return a;
}

void Animation::stopAnimation(QObject *owner, const QString &key)
{
    if (!owner)
        return;
    const QByteArray name = propertyName(key).toUtf8();
    auto *a = qobject_cast<Animation *>(owner->property(name.constData()).value<QObject *>());
    if (a && a->parent() == owner)
        a->stop();
}

bool Animation::isAnimating(QObject *owner, const QString &key)
{
    if (!owner)
        return false;
    auto *a = qobject_cast<Animation *>(owner->property(propertyName(key).toUtf8().constData()).value<QObject *>());
    return a && a->parent() == owner && a->m_running;
}

// Input outside 0 to 1 is clamped. At t = 0.5 EaseIn gives 0.125 and EaseOut 0.875; EaseInEaseOut
// gives 0.0625 at 0.25 and 0.9375 at 0.75.
double Animation::ease(AnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t * t;
    case AnimationCurve::EaseOut: {
        const double u = 1.0 - t;
        return 1.0 - u * u * u;
    }
    case AnimationCurve::EaseInEaseOut:
        return t < 0.5 ? 4.0 * t * t * t : 1.0 - std::pow(-2.0 * t + 2.0, 3.0) / 2.0;
    }
    return t;
}

void Animation::begin()
{
    m_running = true;
    m_startedAt = Clock::instance().elapsed();
    // Called before animate returns, so the starting values are in place without waiting for a
    // frame.
    if (m_step)
        m_step(0.0);
    if (!m_running)
        return;
    // Ending here also keeps tick from dividing by zero.
    if (m_duration <= 0) {
        finish(true);
        return;
    }
    m_timer = Clock::instance().schedule(
        std::min(kFrameInterval, m_duration), [this] { tick(); }, this);
}

void Animation::tick()
{
    m_timer = 0;
    if (!m_running)
        return;
    // Progress comes from elapsed time, not from a count of ticks, so late ticks skip ahead and do
    // not lengthen the animation.
    const double t = (Clock::instance().elapsed() - m_startedAt) / m_duration;
    // The small tolerance lets a value rounded to just under 1 count as the end.
    if (t >= 1.0 - 1e-9) {
        finish(true);
        return;
    }
    if (m_step)
        m_step(ease(m_curve, t));
    if (!m_running)
        return;
    // Shortens the last wait to land on the end: with 0.29 of 0.3 seconds gone, it is 0.01 and not
    // a full frame.
    const double remaining = m_duration - (Clock::instance().elapsed() - m_startedAt);
    m_timer = Clock::instance().schedule(
        std::min(kFrameInterval, std::max(remaining, 0.0)), [this] { tick(); }, this);
}

void Animation::stop()
{
    if (!m_running)
        return;
    finish(false);
}

// A stopped animation skips the step to 1, leaving values where they were.
void Animation::finish(bool finished)
{
    m_running = false;
    Clock::instance().cancel(m_timer);
    m_timer = 0;
    if (finished && m_step)
        m_step(1.0);
    auto completion = std::move(m_completion);
    m_completion = nullptr;
    m_step = nullptr;
    QObject *owner = parent();
    if (owner && !m_key.isEmpty()) {
        const QByteArray name = propertyName(m_key).toUtf8();
        // Cleared before the completion runs, so a new animation started there under the same key
        // keeps its own record.
        if (owner->property(name.constData()).value<QObject *>() == this)
            owner->setProperty(name.constData(), QVariant());
    }
    deleteLater();
    // Comes last, called from a local copy, because it may delete the owner and this object with
    // it.
    if (completion)
        completion(finished);
}

void Animation::setViewAlpha(QWidget *view, double alpha)
{
    if (!view)
        return;
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect());
    if (alpha >= 1.0) {
        if (effect)
            view->setGraphicsEffect(nullptr); // deletes it
        view->update();
        return;
    }
    // An effect of another kind counts as none and is replaced, as a widget holds only one
    // graphics effect.
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(std::max(alpha, 0.0));
    view->update();
}

} // namespace Platform
