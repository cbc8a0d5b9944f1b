#pragma once

#include "Error.h"

#include <QByteArray>
#include <QJsonObject>

namespace Platform {

// The application's side of remote notifications: the outcome of a registration and each
// arriving payload. Every call has an empty default.
class PushRegistryDelegate {
public:
    virtual ~PushRegistryDelegate() = default;

    // The device token the service addresses pushes to (32 bytes).
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
    {
        Q_UNUSED(deviceToken);
    }
    virtual void didFailToRegisterForRemoteNotificationsWithError(const Error &error) { Q_UNUSED(error); }
    virtual void didReceiveRemoteNotification(const QJsonObject &payload) { Q_UNUSED(payload); }
};

} // namespace Platform
