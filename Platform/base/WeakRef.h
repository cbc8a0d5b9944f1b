#pragma once

#include "WeakDelegate.h"

namespace Platform {

// WeakDelegate with a reset() setter: a non-owning delegate reference that reads as absent
// once the QObject behind it is destroyed.
template <class T> class WeakRef : public WeakDelegate<T> {
public:
    WeakRef() = default;
    WeakRef(T *p)
        : WeakDelegate<T>(p)
    {
    }
    void reset(T *p = nullptr) { WeakDelegate<T>::operator=(p); }
};

} // namespace Platform
