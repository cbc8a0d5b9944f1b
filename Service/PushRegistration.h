#pragma once

#include <QString>

#include <optional>

// A register frame of the push channel as the service reads it:
// {"type":"register","device":ID[,"usertoken":TOKEN]}. The device id (trimmed, 1 to 200
// characters) only labels the registration; `usertoken`, when present, must be text.
struct PushRegistration {
    static constexpr qsizetype MaxDeviceLength = 200;

    QString device;
    QString usertoken; // empty: registered for nobody

    // None for anything else (not JSON, another type, a missing or oversized device id).
    static std::optional<PushRegistration> read(const QString &text);
};
