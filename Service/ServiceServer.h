#pragma once

#include <QAbstractHttpServer>
#include <QString>

class ServiceClock;
class ServiceRouter;

// The HTTP front: turns each request into a ServiceRequest, lets the router answer it and
// writes the reply with a Date header. WebSocket upgrades go to the push channel.
class ServiceServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    ServiceServer(const ServiceRouter &router, const ServiceClock &clock, QObject *parent = nullptr);

    // "host:port" used for addresses when a request carries no usable Host header.
    void setAuthority(const QString &authority) { m_authority = authority; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const ServiceRouter &m_router;
    const ServiceClock &m_clock;
    QString m_authority;
};
