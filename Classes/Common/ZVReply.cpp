/*
 * Turns a reply body into a ZVReply: the raw bytes are kept in every case, while the object is
 * filled only when the text parses as a JSON object.
 */
#include "ZVReply.h"

#include <QJsonDocument>
#include <QJsonParseError>

ZVReply ZVReply::fromBody(const QByteArray &body)
{
    ZVReply reply;
    reply.m_body = body;
    QByteArrayView text(body);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    // Only an object carries an envelope; a quick look spares parsing pages and pictures.
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == ' ' || text.at(i) == '\t' || text.at(i) == '\r' || text.at(i) == '\n'))
        ++i;
    if (i >= text.size() || text.at(i) != '{')
        return reply;
    QJsonParseError error;
    // Equal sizes mean no mark was cut off, so the body is parsed without a copy.
    const QJsonDocument doc = QJsonDocument::fromJson(text.size() == body.size() ? body : text.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return reply;
    reply.m_object = doc.object();
    reply.m_isObject = true;
    return reply;
}
