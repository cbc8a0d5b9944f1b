#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

namespace Platform {

class PanGestureRecognizer;

// Decides whether a pan may begin. The default lets it.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(PanGestureRecognizer *) { return true; }
};

// A one-finger (mouse) pan on a view: it begins once the pointer has moved a few points with
// the button held, if its delegate agrees and no recogniser it must wait for is under way.
class PanGestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Failed };
    static constexpr int kThreshold = 10;

    explicit PanGestureRecognizer(QObject *parent = nullptr);
    ~PanGestureRecognizer() override;

    void attachToView(QWidget *view);
    QWidget *view() const { return m_view; }
    void setDelegate(GestureRecognizerDelegate *delegate);
    int maximumNumberOfTouches() const { return 1; }
    // This recogniser begins only while `other` is not under way.
    void requireGestureRecognizerToFail(PanGestureRecognizer *other);

    State state() const { return m_state; }
    // Movement since the pan began, in points.
    QPoint translation() const { return m_last - m_start; }

Q_SIGNALS:
    void stateChanged(Platform::PanGestureRecognizer::State state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setState(State state);

    QPointer<QWidget> m_view;
    GestureRecognizerDelegate *m_delegate = nullptr;
    QPointer<QObject> m_delegateObject;
    bool m_delegateTracked = false;
    QList<QPointer<PanGestureRecognizer>> m_mustFail;
    State m_state = State::Possible;
    bool m_pressed = false;
    QPoint m_start;
    QPoint m_last;
};

} // namespace Platform
