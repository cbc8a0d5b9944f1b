#pragma once

#include "ZVDictionary.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

// A service reply as read once when its transfer ends: the body as it came, and, when the body
// is a JSON object, that object with its envelope fields. Handlers read it through the typed
// accessors (`dic()`, `dataDic()`), never by parsing the body again.
class ZVReply {
public:
    ZVReply() = default;
    // Reads `body`: a UTF-8 byte-order mark is skipped; anything but a JSON object leaves
    // object() empty and isObject() false.
    static ZVReply fromBody(const QByteArray &body);

    // The body as received, for replies that are no envelope (a bare number, a picture).
    const QByteArray &body() const { return m_body; }
    bool isObject() const { return m_isObject; }
    // The top level; empty when the body is not an object.
    const QJsonObject &object() const { return m_object; }
    ZVDictionary dic() const { return ZVDictionary(m_object); }

    // The envelope: `status` (-1 when missing), `info` and `data`.
    int status() const { return dic().getValidIntValueFromDic("status", -1); }
    QString info() const { return dic().getValidStringValueFromDic("info"); }
    QJsonValue data() const { return m_object.value(QLatin1StringView("data")); }
    // `data` when it is an object (else an accessor giving only defaults), and when it is a list.
    ZVDictionary dataDic() const { return ZVDictionary(data()); }
    QJsonArray dataList() const { return data().toArray(); }

private:
    QByteArray m_body;
    QJsonObject m_object;
    bool m_isObject = false;
};
