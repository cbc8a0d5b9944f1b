#pragma once

#include "ZVProfile.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>

// One user of the service, as lists, details and appointments show them. A plain value
// (cheap to copy: the texts are shared); fields are named after their JSON keys and hold the
// text exactly as the service sent it. The account's credential data ("password",
// "auth_salt", "sms_code") is never kept.
class ZVPerson {
public:
    // Always gives a person; anything but an object gives one whose fields have their
    // defaults (empty texts, dates at 1970-01-01 00:00:00 UTC, an empty profile).
    static ZVPerson modelWithDictionary(const QJsonValue &dictionary);

    QString personId; // "id", or "uid" when "id" gives the empty text
    QString username;
    QDateTime create_time; // UTC, whole seconds
    QDateTime lastlogin_time;
    QString status;
    QString age; // whole years as text
    QString height; // centimetres as text
    QString weight; // kilograms as text
    QString vocation;
    QString nickname;
    QString reg_ip;
    QString signature;
    QString like;
    QString mask_code;
    QString image; // absolute URL of the avatar
    QString sex; // "1" man, "0" woman; read with ZVText::boolValue (true: male)
    QString city;
    QString lng;
    QString lat;
    ZVProfile profile;
    QString credit; // 0 to 10, in half stars

    bool isMale() const;
};
