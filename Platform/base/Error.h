#pragma once

#include <QMetaType>
#include <QString>

namespace Platform {

// What the platform hands a delegate when something fails: an integer code, the domain the
// code belongs to, and a description for people.
struct Error {
    int code = 0;
    QString domain;
    QString text;

    QString description() const { return text; }
    bool operator==(const Error &other) const = default;
};

} // namespace Platform

Q_DECLARE_METATYPE(Platform::Error)
