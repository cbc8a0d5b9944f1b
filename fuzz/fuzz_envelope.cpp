// Any reply body read as the service envelope, then through every accessor and record builder
// the screens use on it.
#include "ZVAppointments.h"
#include "ZVDictionary.h"
#include "ZVPerson.h"
#include "ZVProfile.h"
#include "ZVReply.h"
#include "ZVText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

// Turns arbitrary bytes into a reply and reads everything in it, so that a crash in parsing, in an
// accessor or in a record builder comes to light. readAll and readKey call each other to walk
// nested dictionaries, which is why this one is declared ahead. The reply's data, and each item
// when it is a list, also goes to the three record builders. The values read are discarded; none
// is compared with an expected result.
void readAll(const ZVDictionary &d, int depth);

void readKey(const ZVDictionary &d, const QString &key, int depth)
{
    // Asks for the value as each JSON type in turn, so both the matching type and the mismatches
    // are tried.
    for (QJsonValue::Type type : { QJsonValue::Null, QJsonValue::Bool, QJsonValue::Double, QJsonValue::String,
             QJsonValue::Array, QJsonValue::Object, QJsonValue::Undefined })
        (void)d.getValidValueFromDic(key, type);
    const QString text = d.getValidStringValueFromDic(key, QStringLiteral("d"));
    (void)d.getValidIntValueFromDic(key, 7);
    (void)d.getValidLonglongValueFromDic(key, 7);
    (void)d.getValidFloatValueFromDic(key, 7);
    (void)d.getValidBoolValueFromDic(key, true);
    (void)d.getValidDateValueFromDic(key);
    (void)ZVText::intValue(text);
    (void)ZVText::integerValue(text);
    (void)ZVText::doubleValue(text);
    (void)ZVText::floatValue(text);
    (void)ZVText::boolValue(text);
    const QJsonValue raw = d.object().value(key);
    // textFromNumber is called for numbers and booleans only, so other types must not reach it.
    if (raw.isDouble() || raw.isBool())
        (void)ZVDictionary::textFromNumber(raw);
    const QJsonArray list = d.getValidArrayValueFromDic(key);
    // Nesting comes from the input, so the walk is bounded: dictionaries at depth 0 to 3 are read,
    // and those at depth 3 are not entered further.
    if (depth < 3) {
        readAll(d.getValidDicValueFromDic(key), depth + 1);
        for (const QJsonValue &item : list)
            readAll(ZVDictionary(item), depth + 1);
    }
}

void readAll(const ZVDictionary &d, int depth)
{
    if (!d.isValid())
        return;
    const QStringList keys = d.object().keys();
    for (const QString &key : keys)
        readKey(d, key, depth);
    // Also tries a key the dictionary normally lacks, so the default values are used even when it
    // is empty.
    readKey(d, QStringLiteral("absent"), depth);
}

void buildRecords(const QJsonValue &value)
{
    (void)ZVPerson::modelWithDictionary(value);
    (void)ZVProfile::modelWithDictionary(value);
    (void)ZVAppointments::modelWithDictionary(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const ZVReply reply = ZVReply::fromBody(body);
    (void)reply.status();
    (void)reply.info();
    readAll(reply.dic(), 0);
    buildRecords(reply.data());
    for (const QJsonValue &item : reply.dataList())
        buildRecords(item);
    // The same bytes as a text field would hold them.
    const QString text = QString::fromUtf8(body);
    (void)ZVText::intValue(text);
    (void)ZVText::integerValue(text);
    (void)ZVText::doubleValue(text);
    (void)ZVText::floatValue(text);
    (void)ZVText::boolValue(text);
    return 0;
}
