#pragma once

#include <QJsonValue>
#include <QString>

// One notice the service wrote for the user (a follow, an appointment event, a top-up). Every
// field holds the text as sent; only `object_msg` and `create_date` are shown.
class ZVNotice {
public:
    // Always gives a notice; anything but an object gives one of empty texts.
    static ZVNotice modelWithDictionary(const QJsonValue &dictionary);

    QString noticeId; // "id"
    QString uid;
    QString other;
    QString me;
    QString type;
    QString object_type;
    QString object_id;
    QString object_msg; // the text shown
    QString object_result;
    QString status;
    QString create_date; // shown exactly as received
    QString modify_date;
};
