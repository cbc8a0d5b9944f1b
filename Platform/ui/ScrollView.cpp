/*
 * Scrolls child widgets by moving them: each has a frame in content coordinates and is placed at
 * that frame less the current offset. Dragging, coasting, the edge spring, the mouse wheel and
 * animated scrolls all change the offset through applyOffset(), which places the subviews and then
 * tells the delegate. A left press waits as a possible tap until the pointer has moved far enough
 * to become a drag or a swipe. Letting go of a drag hands its speed to a timer that slows the
 * content and pulls it back inside the limits. Delegate calls can stop the motion or destroy the
 * view, so state is brought up to date before they are made.
 */
#include "ScrollView.h"

#include "Animation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// Shared by setContentOffset() and settleAt(), so stopping this one key ends either kind of
// animated move.
const QString kScrollAnimationKey = QStringLiteral("ScrollViewScroll");

// Movement before a press counts as a drag rather than a tap.
constexpr double kDragSlop = 8.0;
// Fraction of velocity kept per millisecond while coasting (the phone's normal rate).
constexpr double kDecelerationRate = 0.998;
// Below this (points per second) the content stops.
constexpr double kMinimumVelocity = 10.0;
// A release slower than this does not coast at all.
constexpr double kFlickVelocity = 50.0;
// In points per second; releaseVelocity() scales faster flicks down to it.
constexpr double kMaximumVelocity = 8000.0;
// Stiffness of the spring that pulls overscrolled content back (critically damped).
constexpr double kSpringOmega = 14.0;
// Used by rubberBand() and by its inverse in mouseMoveEvent(); the two must agree, or content
// caught while overscrolled would jump.
constexpr double kRubberBandCoefficient = 0.55;
// Only the last moments of a drag decide the flick speed.
constexpr qint64 kVelocityWindowMs = 100;
// Points scrolled for one wheel notch when the device gives no pixel distance.
constexpr double kWheelStep = 48.0;
constexpr double kIndicatorWidth = 3.0;
constexpr double kIndicatorInset = 2.0;
// Counted anew from each flashIndicator() call.
constexpr double kIndicatorHideDelay = 0.5;

// Rounds the edges and not the size, so neighbouring frames still meet. Frames from 0 to 10.5 and
// from 10.5 to 21 become 0 to 11 and 11 to 21; rounding both heights to 11 would make them
// overlap.
QRect pixelRect(const QRectF &r)
{
    const int left = qRound(r.left());
    const int top = qRound(r.top());
    return QRect(left, top, qRound(r.right()) - left, qRound(r.bottom()) - top);
}

// An absolute tolerance, because offsets are often 0, where a relative comparison fails.
bool fuzzyEqual(const QPointF &a, const QPointF &b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// The thin bar at the right edge. It lets mouse events through, so a press on it acts on the
// content below, and its corner radius of half the width gives it round ends.
class ScrollIndicator : public QWidget {
public:
    explicit ScrollIndicator(QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        p.drawRoundedRect(QRectF(rect()), width() / 2.0, width() / 2.0);
    }
};
} // namespace

ScrollView::ScrollView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_MouseNoMask);
    // A child widget but not an entry in m_subviews, so it does not move with the content.
    m_indicator = new ScrollIndicator(this);
    m_indicator->hide();
}

ScrollView::~ScrollView()
{
    // The scheduled hide captures this view and must not run after it is gone.
    Clock::instance().cancel(m_indicatorHide);
}

// The offset is taken as given and may lie outside the limits; callers that want it inside clamp
// it first.
void ScrollView::setContentOffset(const QPointF &offset, bool animated)
{
    // During a drag the offset is set at once, even if animation was asked for. The next pointer
    // move works from the drag's origin and replaces it on the axes that can scroll.
    if (!animated || m_dragging) {
        if (!m_dragging)
            stopMotion();
        applyOffset(offset);
        return;
    }
    stopMotion();
    const QPointF from = m_offset;
    // Already there: no animation runs, and the delegate gets no end message.
    if (fuzzyEqual(from, offset))
        return;
    m_scrollAnimating = true;
    flashIndicator();
    Animation::animate(
        this, kScrollAnimationKey, kAnimationDuration, AnimationCurve::EaseInEaseOut,
        [this, from, offset](double t) {
            applyOffset(QPointF(Animation::lerp(from.x(), offset.x(), t), Animation::lerp(from.y(), offset.y(), t)));
        },
        [this](bool finished) {
            // Cleared before the delegate is told, so it can start another scroll from the
            // callback. An interrupted animation sends no end message.
            m_scrollAnimating = false;
            if (finished)
                if (ScrollViewDelegate *d = delegate())
                    d->scrollViewDidEndScrollingAnimation(this);
        });
}

void ScrollView::setContentSize(const QSizeF &size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // Content that shrank under a resting view moves back inside; a moving one settles by itself.
    if (!m_dragging && !m_decelerating && !m_scrollAnimating) {
        // In a view 400 high without insets, content shrinking from 1000 to 700 brings an offset
        // of 600 back to 300. applyOffset() already lays out and updates the indicator, hence the
        // early return.
        const QPointF target = clamped(m_offset);
        if (!fuzzyEqual(target, m_offset)) {
            applyOffset(target);
            return;
        }
    }
    layoutSubviews();
    updateIndicator();
}

// Content that is still within the new limits stays where it is, even if it was resting at an
// edge; setSafeAreaInsets() differs in that.
void ScrollView::setContentInset(const QMarginsF &inset, double duration)
{
    m_inset = inset;
    if (m_dragging || m_decelerating)
        return; // the drag or the spring reads the new limits itself
    settleAt(clamped(m_offset), duration);
}

void ScrollView::setSafeAreaInsets(const QMarginsF &insets, double duration)
{
    // The old limits have to be read before the new insets are stored, as they show whether the
    // content was resting at an edge.
    const QPointF oldMin = minimumContentOffset();
    const QPointF oldMax = maximumContentOffset();
    m_safeArea = insets;
    updateIndicator();
    if (m_dragging || m_decelerating)
        return;
    // Content at an edge keeps to it; anywhere else it only moves back inside the limits.
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // The minimum is tested first, so content too short to scroll, whose two limits are equal,
    // stays with its top edge.
    QPointF target = m_offset;
    if (std::abs(m_offset.y() - oldMin.y()) < 0.5)
        target.setY(min.y());
    else if (std::abs(m_offset.y() - oldMax.y()) < 0.5)
        target.setY(max.y());
    if (std::abs(m_offset.x() - oldMin.x()) < 0.5)
        target.setX(min.x());
    else if (std::abs(m_offset.x() - oldMax.x()) < 0.5)
        target.setX(max.x());
    settleAt(clamped(target), duration);
}

// Moves a resting view to new limits. Unlike setContentOffset() it neither flashes the indicator
// nor reports the end of the animation, though each step still reaches scrollViewDidScroll(). A
// duration of 0 or less jumps.
void ScrollView::settleAt(const QPointF &target, double duration)
{
    if (fuzzyEqual(target, m_offset))
        return;
    if (duration <= 0) {
        Animation::stopAnimation(this, kScrollAnimationKey);
        applyOffset(target);
        return;
    }
    const QPointF from = m_offset;
    m_scrollAnimating = true;
    Animation::animate(
        this, kScrollAnimationKey, duration, AnimationCurve::EaseInEaseOut,
        [this, from, target](double t) {
            applyOffset(QPointF(Animation::lerp(from.x(), target.x(), t), Animation::lerp(from.y(), target.y(), t)));
        },
        [this](bool) { m_scrollAnimating = false; });
}

// Negative by the inset: with 50 points at the top, the content may rest 50 points lower, at an
// offset of -50.
QPointF ScrollView::minimumContentOffset() const
{
    const QMarginsF inset = adjustedContentInset();
    return QPointF(-inset.left(), -inset.top());
}

// Never below the minimum. Content 300 high in a view of 400 without insets would give -100 and is
// raised to 0. clamped() depends on this, since std::clamp needs its limits in order.
QPointF ScrollView::maximumContentOffset() const
{
    const QMarginsF inset = adjustedContentInset();
    const QPointF min = minimumContentOffset();
    return QPointF(std::max(min.x(), m_contentSize.width() + inset.right() - width()),
        std::max(min.y(), m_contentSize.height() + inset.bottom() - height()));
}

QPointF ScrollView::clamped(const QPointF &offset) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    return QPointF(std::clamp(offset.x(), min.x(), max.x()), std::clamp(offset.y(), min.y(), max.y()));
}

// With m_alwaysBounceVertical set, even content that fits can be pulled and springs back.
bool ScrollView::canScrollVertically() const
{
    return m_scrollEnabled && (m_alwaysBounceVertical || maximumContentOffset().y() > minimumContentOffset().y());
}

bool ScrollView::canScrollHorizontally() const
{
    return m_scrollEnabled && maximumContentOffset().x() > minimumContentOffset().x();
}

void ScrollView::scrollRectToVisible(const QRectF &rect, bool animated)
{
    // Turns away rectangles with a negative side; one of zero width or height is still a position
    // to scroll to.
    if (!rect.isValid() && !(rect.width() >= 0 && rect.height() >= 0))
        return;
    // Out of sight is also under a view that lies over this one.
    const QRectF visible = unobscuredContentRect();
    // The bottom edge is looked at first and the top may overrule it, so a rectangle taller than
    // the view shows its start. With 0 to 400 visible, one from 100 to 700 first asks for a shift
    // of 300 and ends with 100. The horizontal pair works the same way.
    QPointF shift;
    if (rect.bottom() > visible.bottom())
        shift.ry() = rect.bottom() - visible.bottom();
    if (rect.top() < visible.top() + shift.y())
        shift.ry() = rect.top() - visible.top();
    if (rect.right() > visible.right())
        shift.rx() = rect.right() - visible.right();
    if (rect.left() < visible.left() + shift.x())
        shift.rx() = rect.left() - visible.left();
    QPointF target = m_offset + shift;
    target = clamped(target);
    if (!fuzzyEqual(target, m_offset))
        setContentOffset(target, animated);
}

// Turning the indicator on does not show it yet; the next flashIndicator() does.
void ScrollView::setShowsVerticalScrollIndicator(bool shows)
{
    m_showsIndicator = shows;
    if (!shows)
        m_indicator->hide();
}

void ScrollView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    // A fully transparent colour turns filling off, which lets whatever lies behind show through.
    if (color.alpha() == 0) {
        setAutoFillBackground(false);
        return;
    }
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
    setAutoFillBackground(true);
}

// Puts a view at a frame in content coordinates. A view that is already listed just gets the new
// frame, so there is one entry for each view.
void ScrollView::addSubview(QWidget *view, const QRectF &frame)
{
    if (!view)
        return;
    if (view->parentWidget() != this) {
        // Reparenting hides a widget; a view added to a scroll view shows unless hidden on purpose.
        const bool hiddenOnPurpose = view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
        view->setParent(this);
        if (!hiddenOnPurpose)
            view->show();
    }
    for (Subview &s : m_subviews) {
        if (s.view == view) {
            s.frame = frame;
            view->setGeometry(pixelRect(frame.translated(-m_offset)));
            return;
        }
    }
    // The exact frame is kept and the pixel position worked out from it on every scroll, so
    // rounding errors do not build up.
    m_subviews.push_back({ view, frame });
    view->setGeometry(pixelRect(frame.translated(-m_offset)));
    // A newly added child can lie above the indicator.
    if (m_indicator->isVisible())
        m_indicator->raise();
}

// A view not yet in the list is added, not refused.
void ScrollView::setSubviewFrame(QWidget *view, const QRectF &frame)
{
    addSubview(view, frame);
}

QRectF ScrollView::subviewFrame(const QWidget *view) const
{
    for (const Subview &s : m_subviews)
        if (s.view == view)
            return s.frame;
    // For a view that was never added, the frame is worked back from its present geometry; null
    // gives an empty rectangle.
    return view ? QRectF(view->geometry()).translated(m_offset) : QRectF();
}

// Only forgets the view, along with entries whose widget is gone. The widget stays a visible child
// and no longer follows the content.
void ScrollView::removeSubview(QWidget *view)
{
    std::erase_if(m_subviews, [view](const Subview &s) { return s.view.isNull() || s.view == view; });
}

void ScrollView::layoutSubviews()
{
    positionSubviews();
}

void ScrollView::positionSubviews()
{
    bool dead = false;
    for (const Subview &s : m_subviews) {
        if (!s.view) {
            dead = true;
            continue;
        }
        // Hidden views are passed over, so one that is shown again takes its place at the next
        // layout pass.
        if (!s.view->isHidden())
            s.view->setGeometry(pixelRect(s.frame.translated(-m_offset)));
    }
    // Erased after the loop, since removing entries during it would upset the iteration.
    if (dead)
        std::erase_if(m_subviews, [](const Subview &s) { return s.view.isNull(); });
}

// The one place that changes m_offset. It does not clamp, because dragging and the spring need
// offsets beyond the limits. The delegate comes last and finds the subviews already placed, but it
// may stop the motion or delete this view, so a caller that goes on afterwards has to check.
void ScrollView::applyOffset(const QPointF &offset)
{
    if (fuzzyEqual(offset, m_offset))
        return;
    m_offset = offset;
    layoutSubviews();
    updateIndicator();
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewDidScroll(this);
}

// Turns the distance pulled past an edge into the smaller distance shown, which nears the view's
// size without reaching it. Pulling 100 points in a view of 400 gives 100 * 0.55 / 400 = 0.1375,
// and (1 - 1 / 1.1375) * 400 is about 48.
double ScrollView::rubberBand(double overshoot, double dimension) const
{
    const double d = std::max(dimension, 1.0);
    return (1.0 - 1.0 / (overshoot * kRubberBandCoefficient / d + 1.0)) * d;
}

// Works from where the drag began and not from the last move, so pulling out past an edge and back
// again retraces the same path. The offset runs against the pointer, and an axis that cannot
// scroll keeps its present value.
QPointF ScrollView::dragOffsetFor(const QPointF &globalPos) const
{
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    const QPointF raw = m_dragOriginOffset - (globalPos - m_dragOriginGlobal);
    auto axis = [this](double value, double lo, double hi, double dimension, bool enabled, double current) {
        if (!enabled)
            return current;
        if (value < lo)
            return m_bounces ? lo - rubberBand(lo - value, dimension) : lo;
        if (value > hi)
            return m_bounces ? hi + rubberBand(value - hi, dimension) : hi;
        return value;
    };
    return QPointF(axis(raw.x(), min.x(), max.x(), width(), canScrollHorizontally(), m_offset.x()),
        axis(raw.y(), min.y(), max.y(), height(), canScrollVertically(), m_offset.y()));
}

// Ends coasting, spring and animated scrolling where they are. Neither
// scrollViewDidEndDecelerating() nor the animation's end message follows.
void ScrollView::stopMotion()
{
    if (m_decelerationTimer)
        m_decelerationTimer->stop();
    m_decelerating = false;
    m_velocity = QPointF();
    if (m_scrollAnimating)
        Animation::stopAnimation(this, kScrollAnimationKey);
    m_scrollAnimating = false;
}

void ScrollView::beginDragging()
{
    if (m_dragging)
        return;
    // Otherwise a timer or animation still running would pull against the pointer.
    stopMotion();
    m_dragging = true;
    m_tracking = true;
    flashIndicator();
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::endDragging(const QPointF &velocity)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    m_tracking = false;
    // Speed along an axis that cannot scroll must not count towards a flick.
    QPointF v(canScrollHorizontally() ? velocity.x() : 0.0, canScrollVertically() ? velocity.y() : 0.0);
    const bool outside = !fuzzyEqual(clamped(m_offset), m_offset);
    // The two axes count together: 30 points per second on both is about 42 and does not coast.
    const bool flick = std::hypot(v.x(), v.y()) >= kFlickVelocity;
    if (!flick)
        v = QPointF();
    // The delegate may delete the view or begin a new drag, and in either case nothing more may be
    // done here.
    QPointer<ScrollView> self(this);
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewDidEndDragging(this, outside || flick);
    if (!self || m_dragging)
        return;
    // The delegate may have moved the limits (a pull header holding itself open).
    if (outside || flick || !fuzzyEqual(clamped(m_offset), m_offset))
        startDeceleration(v);
    else
        flashIndicator();
}

// A zero velocity is a valid start: content outside the limits is then moved by the spring alone.
void ScrollView::startDeceleration(const QPointF &velocity)
{
    m_velocity = velocity;
    m_decelerating = true;
    if (!m_decelerationTimer)
        m_decelerationTimer = new Timer(this);
    m_decelerationTimer->start(Animation::kFrameInterval, true, [this] { decelerationStep(); });
}

// Advances the motion by one fixed frame, treating each axis by itself: outside the limits a
// spring pulls it back, inside them friction slows it.
void ScrollView::decelerationStep()
{
    const double dt = Animation::kFrameInterval;
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    bool moving = false;

    auto axis = [&](double &p, double &v, double lo, double hi) {
        if (p < lo - 1e-6 || p > hi + 1e-6) {
            const double target = p < lo ? lo : hi;
            if (!m_bounces) {
                p = target;
                v = 0;
                return;
            }
            const double before = p - target;
            // The damping term of twice the stiffness brings content back without swinging. At 100
            // points past the edge and standing still, the pull is 14 * 14 * 100 = 19600 points
            // per second squared. Updating the speed first and then moving by the new speed keeps
            // the stepping steady.
            const double a = -kSpringOmega * kSpringOmega * before - 2.0 * kSpringOmega * v;
            v += a * dt;
            p += v * dt;
            const double after = p - target;
            // A change of sign means the edge was crossed within this frame; otherwise it is
            // enough to be close and slow.
            if ((before > 0) != (after > 0) || (std::abs(after) < 0.5 && std::abs(v) < 20.0)) {
                p = target; // back at the edge: stop there rather than drift inside
                v = 0;
                return;
            }
            moving = true;
            return;
        }
        if (v == 0)
            return;
        // Over a whole second this leaves about 13.5 percent, so 1000 points per second fall to
        // about 135.
        v *= std::pow(kDecelerationRate, dt * 1000.0);
        // With bouncing on, this may carry the content past a limit; the next step then finds it
        // outside, and the spring takes over with the speed that is left.
        p += v * dt;
        if (!m_bounces)
            p = std::clamp(p, lo, hi);
        if (std::abs(v) < kMinimumVelocity || ((p <= lo || p >= hi) && !m_bounces))
            v = 0;
        else
            moving = true;
    };

    double x = m_offset.x(), y = m_offset.y();
    double vx = m_velocity.x(), vy = m_velocity.y();
    axis(x, vx, min.x(), max.x());
    axis(y, vy, min.y(), max.y());
    // Stored before applyOffset(), so that a delegate stopping the motion there does not have its
    // reset overwritten.
    m_velocity = QPointF(vx, vy);
    QPointer<ScrollView> self(this);
    applyOffset(QPointF(x, y));
    // The delegate may have deleted the view or stopped the motion, for example by calling
    // setContentOffset().
    if (!self || !m_decelerating)
        return;
    // Content that ran out of speed just past an edge is not moving but must still be sprung back,
    // so the timer goes on.
    const bool outside = !fuzzyEqual(clamped(m_offset), m_offset);
    if (!moving && !outside)
        finishDeceleration();
}

void ScrollView::finishDeceleration()
{
    if (m_decelerationTimer)
        m_decelerationTimer->stop();
    // All motion state is cleared before the delegate is told, so it can start a new scroll from
    // there.
    m_decelerating = false;
    m_velocity = QPointF();
    flashIndicator();
    if (ScrollViewDelegate *d = delegate())
        d->scrollViewDidEndDecelerating(this);
}

// Averages the speed from the oldest sample in the last 100 ms to the release. Moving up 30 points
// in 60 ms gives 500 points per second, positive because the offset grows as the pointer rises.
QPointF ScrollView::releaseVelocity() const
{
    if (m_samples.size() < 2)
        return QPointF();
    const Sample &last = m_samples.back();
    const Sample *first = &m_samples.front();
    for (const Sample &s : m_samples) {
        if (last.time - s.time <= kVelocityWindowMs) {
            first = &s;
            break;
        }
    }
    const double dt = double(last.time - first->time) / 1000.0;
    // Also the case of a pointer held still before release: the release sample is then the only
    // one in the window, the time is 0 and the content does not coast.
    if (dt <= 0)
        return QPointF();
    QPointF v = -(last.pos - first->pos) / dt;
    const double speed = std::hypot(v.x(), v.y());
    if (speed > kMaximumVelocity)
        v *= kMaximumVelocity / speed;
    return v;
}

void ScrollView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_scrollEnabled) {
        // Ignoring the event lets it pass on to the parent widget.
        event->ignore();
        return;
    }
    // A press on moving content only catches it; it is no tap on a row.
    const bool caught = m_decelerating || m_scrollAnimating;
    // Clears the flags that were read just above for the caught test, so the order matters.
    stopMotion();
    m_gesture = Gesture::Pending;
    m_tracking = true;
    m_pressGlobal = event->globalPosition();
    m_samples.clear();
    m_samples.push_back({ qint64(event->timestamp()), m_pressGlobal });
    m_caught = caught;
    if (!caught)
        touchBegan(mapFromGlobal(m_pressGlobal) + m_offset);
    event->accept();
}

void ScrollView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_gesture == Gesture::None) {
        event->ignore();
        return;
    }
    const QPointF global = event->globalPosition();
    m_samples.push_back({ qint64(event->timestamp()), global });
    // Old samples are dropped after 400 ms, well beyond what the speed needs, but two are always
    // kept.
    while (m_samples.size() > 2 && m_samples.back().time - m_samples.front().time > 4 * kVelocityWindowMs)
        m_samples.pop_front();

    if (m_gesture == Gesture::Pending) {
        const QPointF delta = global - m_pressGlobal;
        // The two distances are added, so 5 across and 3 down already reach the 8 points.
        if (std::abs(delta.x()) + std::abs(delta.y()) < kDragSlop) {
            event->accept();
            return;
        }
        // Decided once for the whole gesture; an exact diagonal counts as vertical.
        const bool vertical = std::abs(delta.y()) >= std::abs(delta.x());
        if ((vertical && canScrollVertically()) || (!vertical && canScrollHorizontally())) {
            m_gesture = Gesture::Dragging;
            touchCancelled();
            beginDragging();
            // Content caught while overscrolled is taken back to where the rubber band put it.
            const QPointF min = minimumContentOffset();
            const QPointF max = maximumContentOffset();
            // The inverse of rubberBand(). In a view of 400, content shown 48.4 points past the
            // edge counts as pulled by about 100. Without it, dragOffsetFor() would damp the same
            // distance twice and the content would jump. The cap just under the full size avoids a
            // division by zero.
            auto unband = [this](double value, double lo, double hi, double dimension) {
                const double d = std::max(dimension, 1.0);
                auto inverse = [d](double r) {
                    r = std::min(r, d * 0.999);
                    return (d / kRubberBandCoefficient) * (r / (d - r));
                };
                if (m_bounces && value < lo)
                    return lo - inverse(lo - value);
                if (m_bounces && value > hi)
                    return hi + inverse(value - hi);
                return value;
            };
            m_dragOriginOffset = QPointF(
                unband(m_offset.x(), min.x(), max.x(), width()), unband(m_offset.y(), min.y(), max.y(), height()));
            // Only the slop is lost: the content moves by the rest of the way at once.
            const QPointF slop = vertical ? QPointF(0, delta.y() > 0 ? kDragSlop : -kDragSlop)
                                          : QPointF(delta.x() > 0 ? kDragSlop : -kDragSlop, 0);
            // Moving the origin by the slop means that a pointer 20 points down has moved the
            // content by 12.
            m_dragOriginGlobal = m_pressGlobal + slop;
        } else {
            // Movement along an axis that cannot scroll leaves the content alone and is reported
            // once, on release.
            m_gesture = Gesture::Swipe;
            touchCancelled();
        }
    }
    if (m_gesture == Gesture::Dragging && m_dragging)
        applyOffset(dragOffsetFor(global));
    event->accept();
}

void ScrollView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_gesture == Gesture::None || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const Gesture gesture = m_gesture;
    // Reset before the handlers run, as they can call out to a delegate.
    m_gesture = Gesture::None;
    m_tracking = false;
    const QPointF global = event->globalPosition();
    // The moment of release counts as a sample, which is how releaseVelocity() notices a pause at
    // the end of a drag.
    m_samples.push_back({ qint64(event->timestamp()), global });
    event->accept();
    switch (gesture) {
    case Gesture::Dragging:
        endDragging(releaseVelocity());
        break;
    case Gesture::Swipe:
        horizontalSwipe(mapFromGlobal(m_pressGlobal) + m_offset, global.x() - m_pressGlobal.x());
        break;
    case Gesture::Pending:
        if (!m_caught)
            touchEnded(mapFromGlobal(global) + m_offset);
        else if (!fuzzyEqual(clamped(m_offset), m_offset))
            startDeceleration(QPointF()); // let caught, overscrolled content spring back
        break;
    case Gesture::None:
        break;
    }
}

// Scrolls at once and stays within the limits, without rubber band or coasting.
void ScrollView::wheelEvent(QWheelEvent *event)
{
    if (!m_scrollEnabled || m_dragging) {
        event->ignore();
        return;
    }
    QPointF delta = event->pixelDelta();
    // One notch of 120 units becomes 48 points.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0 * kWheelStep;
    if (!canScrollHorizontally())
        delta.setX(0);
    // Compares the limits directly, since canScrollVertically() is also true for short content
    // that merely bounces.
    if (maximumContentOffset().y() <= minimumContentOffset().y())
        delta.setY(0);
    const QPointF target = clamped(m_offset - delta);
    if (fuzzyEqual(target, m_offset)) {
        // At the end of the content the event is left for a parent, so an outer view can scroll
        // on.
        event->ignore();
        return;
    }
    stopMotion();
    flashIndicator();
    applyOffset(target);
    event->accept();
}

void ScrollView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
    updateIndicator();
}

void ScrollView::updateIndicator()
{
    // Does nothing to a hidden indicator; flashIndicator() therefore shows it first and then calls
    // this.
    if (!m_showsIndicator || !m_indicator->isVisible())
        return;
    // The indicator runs in the part of the view nothing lies over.
    const double viewH = height() - m_safeArea.top() - m_safeArea.bottom();
    const double contentH = m_contentSize.height() + m_inset.top() + m_inset.bottom();
    if (contentH <= viewH || viewH <= 0) {
        m_indicator->hide();
        return;
    }
    const double track = viewH - 2 * kIndicatorInset;
    // The bar is to the track as the view is to the content, but at least 20 long. For a view of
    // 400 and content of 1600 without insets, the track is 396 and the bar 99; halfway down it
    // sits at 2 + 0.5 * 297 = 150.5.
    double length = std::max(20.0, track * viewH / contentH);
    const QPointF min = minimumContentOffset();
    const QPointF max = maximumContentOffset();
    // The floor of 1 avoids dividing by zero when both limits are the same.
    double progress = (m_offset.y() - min.y()) / std::max(1.0, max.y() - min.y());
    // Overscrolled content squeezes the indicator against the edge.
    if (progress < 0) {
        // Progress times the scroll range is the overscroll in points, negative here. Pulled 40
        // points past the top, a bar of 99 shrinks to 59; it stops at 6, twice its width.
        length = std::max(kIndicatorWidth * 2, length + progress * (max.y() - min.y()));
        progress = 0;
    } else if (progress > 1) {
        length = std::max(kIndicatorWidth * 2, length - (progress - 1) * (max.y() - min.y()));
        progress = 1;
    }
    const double y = m_safeArea.top() + kIndicatorInset + progress * (track - length);
    m_indicator->setGeometry(
        pixelRect(QRectF(width() - kIndicatorWidth - kIndicatorInset, y, kIndicatorWidth, length)));
}

// Shows the indicator and starts its hide delay again; content that fits in the uncovered part of
// the view gets none.
void ScrollView::flashIndicator()
{
    if (!m_showsIndicator)
        return;
    const double contentH = m_contentSize.height() + m_inset.top() + m_inset.bottom();
    if (contentH <= height() - m_safeArea.top() - m_safeArea.bottom())
        return;
    m_indicator->show();
    m_indicator->raise();
    updateIndicator();
    Clock::instance().cancel(m_indicatorHide);
    m_indicatorHide = Clock::instance().schedule(
        kIndicatorHideDelay,
        [this] {
            // The scheduled call has now run, so its old id must not be cancelled later.
            m_indicatorHide = 0;
            // Still moving: flashing again sets a new delay, so the bar stays up until the motion
            // has ended.
            if (m_dragging || m_decelerating || m_scrollAnimating)
                flashIndicator();
            else
                m_indicator->hide();
        },
        this);
}

} // namespace Platform
