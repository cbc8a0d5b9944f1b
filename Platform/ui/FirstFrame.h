#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace Platform {

// Start-up work the first frame does not need waits for it: `whenPainted` runs its call once
// the watched window (the key window) has painted its first frame, after that paint pass and
// the calls it queued. With no window to wait for, or once the frame is out, the call runs at
// once. A window that is never shown holds nothing back for longer than kLongestWaitMs of
// real time.
class FirstFrame : public QObject {
    Q_OBJECT
public:
    static constexpr int kLongestWaitMs = 1000;

    // Application::keyWindow() watches the window it makes.
    static void watch(QWidget *window);
    static void whenPainted(QObject *context, std::function<void()> fn);
    static bool isWaiting();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrame(QWidget *window);
    static FirstFrame *&current();
    void release();

    struct Call {
        QPointer<QObject> context;
        bool hasContext = false;
        std::function<void()> fn;
    };

    QPointer<QWidget> m_window;
    QList<Call> m_calls;
};

} // namespace Platform
