#pragma once

#include "Authorizer.h"
#include "ServiceReply.h"
#include "ServiceRequest.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// Maps request paths to handlers. API paths match exactly, case included ("Api/user_login"
// and "api/message_push" are different words); a prefix route serves a folder of pages.
class ServiceRouter {
public:
    using Handler = std::function<ServiceReply(const ServiceRequest &)>;
    // A handler for a logged-in caller: their user id, checked before it runs.
    using AuthedHandler = std::function<ServiceReply(qint64 caller, const ServiceRequest &)>;
    // A handler reading about a user: the caller and the user the request names.
    using SubjectHandler = std::function<ServiceReply(const Authorizer::Subject &, const ServiceRequest &)>;

    void add(const QString &path, Handler handler);
    void addPrefix(const QString &prefix, Handler handler);

    // A route for the logged-in caller acting as themselves: without a live `usertoken` the
    // request gets 10, with a `namedParam` that names somebody else 11, and `handler` never runs.
    void authed(const QString &path, Authorizer &auth, AuthedHandler handler,
        const QString &namedParam = QStringLiteral("uid"));
    // A route reading about anyone: 10 without a login, 2 for a malformed `namedParam`;
    // `handler` gets the user it names, or the caller when it names nobody.
    void authedAbout(const QString &path, Authorizer &auth, SubjectHandler handler,
        const QString &namedParam = QStringLiteral("uid"));
    // The checks of `authed` around `handler`, for a route that does something before them.
    static Handler authedHandler(
        Authorizer &auth, AuthedHandler handler, const QString &namedParam = QStringLiteral("uid"));

    ServiceReply dispatch(const ServiceRequest &request) const;

private:
    QHash<QString, Handler> m_exact;
    QList<QPair<QString, Handler>> m_prefixes;
};
