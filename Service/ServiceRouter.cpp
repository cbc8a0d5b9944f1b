/*
 * Maps request paths to handlers and runs the one that matches. Routes that need a signed-in
 * caller are wrapped at registration, so the check runs before their handler and dispatch() treats
 * all routes alike.
 */
#include "ServiceRouter.h"

#include "Envelope.h"

void ServiceRouter::add(const QString &path, Handler handler)
{
    // Registering the same path again replaces the earlier handler.
    m_exact.insert(path, std::move(handler));
}

void ServiceRouter::addPrefix(const QString &prefix, Handler handler)
{
    m_prefixes.append({ prefix, std::move(handler) });
}

void ServiceRouter::authed(const QString &path, Authorizer &auth, AuthedHandler handler, const QString &namedParam)
{
    add(path, authedHandler(auth, std::move(handler), namedParam));
}

void ServiceRouter::authedAbout(
    const QString &path, Authorizer &auth, SubjectHandler handler, const QString &namedParam)
{
    // The wrapper keeps a reference to auth, which must outlive the router's use. Without a
    // subject, the refusal filled in by auth is the reply and the handler does not run.
    add(path, [&auth, handler = std::move(handler), namedParam](const ServiceRequest &request) {
        ServiceReply refusal;
        const auto subject = auth.callerAndSubject(request, &refusal, namedParam);
        return subject ? handler(*subject, request) : refusal;
    });
}

// Returns the wrapped handler without registering it, so it can also be used with addPrefix().
ServiceRouter::Handler ServiceRouter::authedHandler(Authorizer &auth, AuthedHandler handler, const QString &namedParam)
{
    return [&auth, handler = std::move(handler), namedParam](const ServiceRequest &request) {
        ServiceReply refusal;
        const auto caller = auth.requireCaller(request, &refusal, namedParam);
        return caller ? handler(*caller, request) : refusal;
    };
}

ServiceReply ServiceRouter::dispatch(const ServiceRequest &request) const
{
    if (request.method() == ServiceRequest::Method::Other)
        return Envelope::methodNotAllowed();

    // Secrets never travel in a URL: query strings end up in logs along the way.
    static const QString secrets[]
        = { QStringLiteral("password"), QStringLiteral("newpass"), QStringLiteral("sms_code") };
    for (const QString &name : secrets) {
        if (request.inQuery(name))
            return Envelope::fail(Envelope::BadInput, QStringLiteral("密码和验证码不能放在网址中发送"));
    }

    // An exact path beats any prefix.
    const auto exact = m_exact.constFind(request.path());
    if (exact != m_exact.constEnd())
        return exact.value()(request);
    // The first match in order of registration wins, not the longest, so a narrower prefix must be
    // added before a wider one.
    for (const auto &[prefix, handler] : m_prefixes) {
        if (request.path().startsWith(prefix))
            return handler(request);
    }
    return Envelope::notFound();
}
