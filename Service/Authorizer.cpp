/*
 * Turns a request's `usertoken` into a user id and settles which user the request may concern.
 * Both checking methods start with the token lookup and return either a value or nothing with the
 * refusal filled in, which the handler can send as its reply. One insists that a named user is the
 * caller, the other lets the name be anyone.
 */
#include "Authorizer.h"

#include "Envelope.h"
#include "ServiceRequest.h"
#include "SessionStore.h"

Authorizer::Authorizer(SessionStore &sessions)
    : m_sessions(sessions)
{
}

std::optional<qint64> Authorizer::caller(const ServiceRequest &request)
{
    const QString token = request.param(QStringLiteral("usertoken"));
    if (token.isEmpty())
        return std::nullopt;
    return m_sessions.userForToken(token);
}

std::optional<qint64> Authorizer::requireCaller(
    const ServiceRequest &request, ServiceReply *refusal, const QString &namedParam)
{
    const auto uid = caller(request);
    if (!uid) {
        *refusal = Envelope::loginRequired();
        return std::nullopt;
    }
    // A parameter that is present but malformed is refused just like another user's id. Only
    // leaving it out, or passing an empty `namedParam`, skips the comparison.
    if (!namedParam.isEmpty() && request.has(namedParam)) {
        const auto named = parseId(request.param(namedParam));
        if (!named || *named != *uid) {
            *refusal = Envelope::forbidden();
            return std::nullopt;
        }
    }
    return uid;
}

std::optional<Authorizer::Subject> Authorizer::callerAndSubject(
    const ServiceRequest &request, ServiceReply *refusal, const QString &namedParam)
{
    const auto uid = caller(request);
    if (!uid) {
        *refusal = Envelope::loginRequired();
        return std::nullopt;
    }
    Subject subject { *uid, *uid };
    if (request.has(namedParam)) {
        const auto named = parseId(request.param(namedParam));
        if (!named) {
            *refusal = Envelope::fail(Envelope::BadInput, QStringLiteral("用户编号不正确"));
            return std::nullopt;
        }
        subject.uid = *named;
    }
    return subject;
}

std::optional<qint64> Authorizer::parseId(const QString &text)
{
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the conversion below cannot
    // overflow. "007" gives 7, while "+5" and "0" give none.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const qint64 id = text.toLongLong();
    if (id <= 0)
        return std::nullopt;
    return id;
}
