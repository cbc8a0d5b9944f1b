#pragma once

#include "Clock.h"
#include "ScrollViewDelegate.h"
#include "WeakDelegate.h"

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <deque>
#include <vector>

namespace Platform {

// A view that shows a larger content area through its own bounds, as a phone's scroll view:
// the content offset is the content point at the view's top-left corner, insets add room
// around the content, and the user moves it by dragging with the mouse (rubber-banding past
// the edges, coasting after a flick, springing back) or with the wheel.
//
// Content is made of subviews placed in content coordinates with addSubview(); the scroll
// view moves them as the offset changes. Everything that moves over time runs on the shared
// clock, so tests step it with the virtual clock.
class ScrollView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.3;

    explicit ScrollView(QWidget *parent = nullptr);
    ~ScrollView() override;

    void setDelegate(ScrollViewDelegate *delegate) { m_delegate = delegate; }
    ScrollViewDelegate *delegate() const { return m_delegate.get(); }

    QPointF contentOffset() const { return m_offset; }
    // Without animation the offset is taken as given (even past the edges); an animated move
    // runs 0.3 s and ends with scrollViewDidEndScrollingAnimation.
    void setContentOffset(const QPointF &offset, bool animated = false);

    QSizeF contentSize() const { return m_contentSize; }
    void setContentSize(const QSizeF &size);

    // Extra room around the content (top, left, bottom, right in QMarginsF's order left, top,
    // right, bottom). A change takes effect at once for scrolling limits; when the content
    // rests outside the new limits it moves inside them, over `duration` seconds if given.
    QMarginsF contentInset() const { return m_inset; }
    void setContentInset(const QMarginsF &inset, double duration = 0.0);

    // The parts of the view that other views lie over (a bar opened above the list, a tab bar
    // below it). They widen the scrolling range like insets, so the first and last content
    // scroll out from under them, and scrollRectToVisible() counts them as out of sight.
    // Content resting at an edge stays at that edge when the area there changes (it slides
    // with a bar that opens), over `duration` seconds if given.
    QMarginsF safeAreaInsets() const { return m_safeArea; }
    void setSafeAreaInsets(const QMarginsF &insets, double duration = 0.0);
    // What the scrolling limits use: the content inset plus the safe area.
    QMarginsF adjustedContentInset() const { return m_inset + m_safeArea; }

    // The smallest and largest offsets the content comes to rest at.
    QPointF minimumContentOffset() const;
    QPointF maximumContentOffset() const;

    // Moves the content as little as possible so that `rect` (content coordinates) is shown.
    void scrollRectToVisible(const QRectF &rect, bool animated);

    // The part of the content now shown.
    QRectF visibleContentRect() const { return QRectF(m_offset, QSizeF(width(), height())); }
    // The part of it no other view lies over.
    QRectF unobscuredContentRect() const { return visibleContentRect().marginsRemoved(m_safeArea); }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    // Lets the user pull vertically even when the content fits (tables do).
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool b) { m_alwaysBounceVertical = b; }
    bool showsVerticalScrollIndicator() const { return m_showsIndicator; }
    void setShowsVerticalScrollIndicator(bool shows);

    // A transparent colour leaves the parent showing through.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);

    // Places `view` in the content at `frame` (content coordinates) and takes it as a child.
    void addSubview(QWidget *view, const QRectF &frame);
    void addSubview(QWidget *view) { addSubview(view, QRectF(view->geometry())); }
    void setSubviewFrame(QWidget *view, const QRectF &frame);
    QRectF subviewFrame(const QWidget *view) const;
    // Stops placing `view`; it stays a child until reparented or deleted.
    void removeSubview(QWidget *view);

    // The user's hand, for scripted input: what a mouse drag does, step by step. While dragging,
    // setContentOffset() moves the content freely, past the edges too.
    void beginDragging();
    void endDragging(const QPointF &velocity = QPointF());

protected:
    // Runs whenever the offset, the size or the content changes; places the subviews.
    // Subclasses add their own content first and call the base.
    virtual void layoutSubviews();
    // Places every shown subview at its content frame.
    void positionSubviews();

    // A press that may become a tap (content coordinates); cancelled when it turns into a drag.
    virtual void touchBegan(const QPointF &contentPoint) { (void)contentPoint; }
    virtual void touchCancelled() { }
    virtual void touchEnded(const QPointF &contentPoint) { (void)contentPoint; }
    // A mostly sideways drag on a view that does not scroll sideways (for row swipes).
    virtual void horizontalSwipe(const QPointF &contentPoint, double dx) { (void)contentPoint, (void)dx; }

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Subview {
        QPointer<QWidget> view;
        QRectF frame;
    };
    enum class Gesture { None, Pending, Dragging, Swipe };

    void applyOffset(const QPointF &offset);
    // Moves resting content to `target` (already inside the limits), over `duration` if given.
    void settleAt(const QPointF &target, double duration);
    QPointF clamped(const QPointF &offset) const;
    bool canScrollVertically() const;
    bool canScrollHorizontally() const;
    double rubberBand(double overshoot, double dimension) const;
    QPointF dragOffsetFor(const QPointF &globalPos) const;
    void stopMotion();
    void startDeceleration(const QPointF &velocity);
    void decelerationStep();
    void finishDeceleration();
    QPointF releaseVelocity() const;
    void updateIndicator();
    void flashIndicator();

    WeakDelegate<ScrollViewDelegate> m_delegate;
    QPointF m_offset;
    QSizeF m_contentSize;
    QMarginsF m_inset;
    QMarginsF m_safeArea;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_showsIndicator = true;
    QColor m_backgroundColor = Qt::transparent;
    std::vector<Subview> m_subviews;

    // Mouse gesture.
    Gesture m_gesture = Gesture::None;
    bool m_caught = false;
    QPointF m_pressGlobal;
    QPointF m_dragOriginGlobal;
    QPointF m_dragOriginOffset;
    struct Sample {
        qint64 time;
        QPointF pos;
    };
    std::deque<Sample> m_samples;

    // Coasting and springing back.
    Timer *m_decelerationTimer = nullptr;
    QPointF m_velocity;
    bool m_scrollAnimating = false;

    QWidget *m_indicator = nullptr;
    Clock::TimerId m_indicatorHide = 0;
};

} // namespace Platform
