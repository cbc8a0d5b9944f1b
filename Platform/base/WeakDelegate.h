#pragma once

#include <QObject>
#include <QPointer>

namespace Platform {

// Holds a delegate weakly. Delegates are abstract classes; when the object behind one is also a
// QObject (screens, views), its destruction is noticed and the delegate reads as absent, so a
// destroyed delegate is never called. Other delegates must clear themselves before they die.
template <typename T> class WeakDelegate {
public:
    WeakDelegate() = default;
    WeakDelegate(T *delegate) { *this = delegate; }
    WeakDelegate &operator=(T *delegate)
    {
        m_delegate = delegate;
        m_guard = delegate ? dynamic_cast<QObject *>(delegate) : nullptr;
        m_guarded = !m_guard.isNull();
        return *this;
    }

    T *get() const { return (m_guarded && m_guard.isNull()) ? nullptr : m_delegate; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_delegate = nullptr;
    QPointer<QObject> m_guard;
    bool m_guarded = false;
};

} // namespace Platform
