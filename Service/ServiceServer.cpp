#include "ServiceServer.h"

#include "Envelope.h"
#include "ServiceClock.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>

ServiceServer::ServiceServer(const ServiceRouter &router, const ServiceClock &clock, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_clock(clock)
{
}

bool ServiceServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // A WebSocket upgrade that we accept without answering is handed to the push channel.
    if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
        return true;
    const ServiceRequest parsed = ServiceRequest::fromHttp(request, m_authority);
    const ServiceReply reply = m_router.dispatch(parsed);
    QHttpServerResponse response(
        reply.contentType, reply.body, static_cast<QHttpServerResponder::StatusCode>(reply.httpStatus));
    response.setHeader("Date", Envelope::httpDate(m_clock.now()));
    response.setHeader("Cache-Control", "no-store");
    for (const auto &[name, value] : reply.headers)
        response.setHeader(name, value);
    response.write(makeResponder(request, socket));
    return true;
}

void ServiceServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Every request is answered by handleRequest; this is only a safety net.
    const ServiceReply reply = Envelope::notFound();
    QHttpServerResponse response(reply.contentType, reply.body, QHttpServerResponder::StatusCode::NotFound);
    response.setHeader("Date", Envelope::httpDate(m_clock.now()));
    response.write(makeResponder(request, socket));
}
