#pragma once

#include "ServiceReply.h"

#include <QString>

#include <optional>

class ServiceRequest;
class SessionStore;

// Who is asking: the user of the request's `usertoken`. Requests that act as a user or
// read their private data must come from that very user.
// Routes ask through ServiceRouter::authed and authedAbout.
class Authorizer {
public:
    explicit Authorizer(SessionStore &sessions);

    std::optional<qint64> caller(const ServiceRequest &request);

    // The caller, provided they are logged in and the parameter `namedParam` (when the
    // request carries it) names them. Otherwise none, with the refusal in `refusal`.
    std::optional<qint64> requireCaller(
        const ServiceRequest &request, ServiceReply *refusal, const QString &namedParam = QStringLiteral("uid"));

    // Reading about a user: the logged-in caller and the user the request names in
    // `namedParam` (anyone), or the caller when it names nobody. None with the refusal in
    // `refusal` when not logged in or the id is malformed.
    struct Subject {
        qint64 caller = 0;
        qint64 uid = 0;
    };
    std::optional<Subject> callerAndSubject(
        const ServiceRequest &request, ServiceReply *refusal, const QString &namedParam = QStringLiteral("uid"));

    // A user id parameter: a positive decimal number, else none.
    static std::optional<qint64> parseId(const QString &text);

private:
    SessionStore &m_sessions;
};
