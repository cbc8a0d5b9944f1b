#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// A user's dating terms as the service sends them: what they offer, where, at which daily
// hours and for how many coins. A plain value; every field is the text read from the reply
// (empty when missing or null). Fields are named after their JSON keys.
class ZVProfile {
public:
    // Always gives a profile; anything but an object gives one whose fields are all empty.
    static ZVProfile modelWithDictionary(const QJsonValue &dictionary);
    static ZVProfile fromObject(const QJsonObject &object);

    QString profileId; // "id"
    QString uid;
    QString city_option;
    QString sex_option;
    QString item_option; // content names joined by ","
    QString place_option; // kinds of place joined by ","
    QString start_time; // daily start, HH:mm:ss
    QString end_time;
    QString price_option; // coins, decimal text
    QString comment;
};
