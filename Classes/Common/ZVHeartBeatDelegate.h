#pragma once

#include <QString>

// Hears the message texts the message poll brings. The call has an empty default.
class ZVHeartBeatDelegate {
public:
    virtual ~ZVHeartBeatDelegate() = default;
    virtual void heartBeatDidRecivedMsg(const QString &msg) { (void)msg; }
};
