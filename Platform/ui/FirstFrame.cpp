/*
 * Holds start-up calls back until a window paints, through an event filter on the whole
 * application and a single watcher object reached by current(). watch() makes the watcher,
 * whenPainted() queues on it or runs the call at once, and release() runs the queue in order,
 * whether the paint or the timer came first.
 */
#include "FirstFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace Platform {

FirstFrame *&FirstFrame::current()
{
    static FirstFrame *watcher = nullptr;
    return watcher;
}

FirstFrame::FirstFrame(QWidget *window)
    : m_window(window)
{
    qApp->installEventFilter(this);
    QTimer::singleShot(kLongestWaitMs, this, [this] { release(); });
}

void FirstFrame::watch(QWidget *window)
{
    if (!window || current() || !qobject_cast<QCoreApplication *>(QCoreApplication::instance()))
        return;
    current() = new FirstFrame(window);
}

bool FirstFrame::isWaiting()
{
    return current() != nullptr;
}

void FirstFrame::whenPainted(QObject *context, std::function<void()> fn)
{
    if (!fn)
        return;
    FirstFrame *watcher = current();
    if (!watcher) {
        fn();
        return;
    }
    watcher->m_calls.append({ QPointer<QObject>(context), context != nullptr, std::move(fn) });
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Compared through window(), so a paint of any child widget counts as the window's paint.
        if (widget && widget->window() == m_window) {
            qApp->removeEventFilter(this);
            // After this paint pass and what it queued (the frame reaches the screen first).
            QTimer::singleShot(0, this, [this] { release(); });
        }
    }
    return false;
}

void FirstFrame::release()
{
    if (current() != this)
        return;
    // Cleared before the calls run, so a whenPainted() made inside one runs at once instead of
    // joining a list already taken.
    current() = nullptr;
    qApp->removeEventFilter(this);
    const auto calls = std::exchange(m_calls, {});
    for (const Call &call : calls) {
        // A call whose context is gone meanwhile is dropped.
        if (call.hasContext && call.context.isNull())
            continue;
        call.fn();
    }
    deleteLater();
}

} // namespace Platform
