#pragma once

#include <QObject>
#include <QPointer>

namespace Platform {

// A non-owning reference to a delegate interface. When the object behind it is a QObject (every
// screen is), the reference empties itself once that object is destroyed, so a delegate that is
// gone is never called.
template <class T>
class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T *p) { reset(p); }

    void reset(T *p = nullptr)
    {
        m_ptr = p;
        m_object = dynamic_cast<QObject *>(p);
        m_tracked = !m_object.isNull();
    }
    T *get() const { return (m_tracked && m_object.isNull()) ? nullptr : m_ptr; }
    T *operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T *m_ptr = nullptr;
    QPointer<QObject> m_object;
    bool m_tracked = false;
};

} // namespace Platform
