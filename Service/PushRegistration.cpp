/*
 * Turns one text frame into a registration or nothing.
 */
#include "PushRegistration.h"

#include <QJsonDocument>
#include <QJsonObject>

std::optional<PushRegistration> PushRegistration::read(const QString &text)
{
    // Text that is not a JSON object gives an empty object here, which then fails the type check.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString device = message.value(QStringLiteral("device")).toString().trimmed();
    const QJsonValue usertoken = message.value(QStringLiteral("usertoken"));
    if (message.value(QStringLiteral("type")).toString() != QLatin1String("register") || device.isEmpty()
        || device.size() > MaxDeviceLength || !(usertoken.isUndefined() || usertoken.isString()))
        return std::nullopt;
    // An absent usertoken is undefined and becomes an empty string.
    return PushRegistration { device, usertoken.toString() };
}
