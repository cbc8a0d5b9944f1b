/*
 * Follows left-button drags on one view through an event filter and reports them as state changes.
 * A press arms the recognizer, enough movement makes it begin or fail, later moves report Changed,
 * and the release reports Ended. Events are passed on, so the view still handles them itself.
 */
#include "PanGestureRecognizer.h"

#include <QMouseEvent>
#include <QWidget>

namespace Platform {

PanGestureRecognizer::PanGestureRecognizer(QObject *parent)
    : QObject(parent)
{
}

PanGestureRecognizer::~PanGestureRecognizer()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

void PanGestureRecognizer::attachToView(QWidget *view)
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (m_view)
        m_view->installEventFilter(this);
}

void PanGestureRecognizer::setDelegate(GestureRecognizerDelegate *delegate)
{
    m_delegate = delegate;
    // A delegate that is also a QObject is tracked, so eventFilter() can ignore it once destroyed.
    // Any other delegate must outlive its use here or be replaced first.
    m_delegateObject = dynamic_cast<QObject *>(delegate);
    m_delegateTracked = !m_delegateObject.isNull();
}

void PanGestureRecognizer::requireGestureRecognizerToFail(PanGestureRecognizer *other)
{
    if (other && other != this)
        m_mustFail.append(other);
}

void PanGestureRecognizer::setState(State state)
{
    m_state = state;
    Q_EMIT stateChanged(state);
}

bool PanGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            m_pressed = true;
            m_start = m_last = e->position().toPoint();
            // Assigned directly, so the reset emits no stateChanged.
            m_state = State::Possible;
        }
        break;
    }
    case QEvent::MouseMove: {
        if (!m_pressed)
            break;
        auto *e = static_cast<QMouseEvent *>(event);
        m_last = e->position().toPoint();
        // Horizontal and vertical travel are added: a move of (3, -4) counts as 7.
        if (m_state == State::Possible && (m_last - m_start).manhattanLength() >= kThreshold) {
            bool waiting = false;
            for (const auto &other : std::as_const(m_mustFail)) {
                // Only a pan already under way blocks this one; a recognizer that is still
                // Possible does not.
                if (other && (other->m_state == State::Began || other->m_state == State::Changed))
                    waiting = true;
            }
            GestureRecognizerDelegate *d = (m_delegateTracked && !m_delegateObject) ? nullptr : m_delegate;
            if (waiting || (d && !d->gestureRecognizerShouldBegin(this))) {
                // Failed matches neither branch on later moves, so the rest of this drag is
                // ignored.
                setState(State::Failed);
                break;
            }
            setState(State::Began);
        } else if (m_state == State::Began || m_state == State::Changed) {
            setState(State::Changed);
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        if (m_pressed) {
            m_pressed = false;
            if (m_state == State::Began || m_state == State::Changed)
                setState(State::Ended);
            m_state = State::Possible;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Platform
