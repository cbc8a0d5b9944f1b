#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class QObject;
class ZVHTTPRequest;

// One service request as a subsystem's API class describes it: the endpoint, its own
// parameters in their order, and at most one JPEG. Screens hand it to the base screen's send();
// only the API classes spell parameter names.
class ZVApiCall {
public:
    using Params = QList<QPair<QString, QVariant>>;

    ZVApiCall() = default;
    // An endpoint path under the API base (ZVEndpoints).
    explicit ZVApiCall(QLatin1StringView endpoint);
    // A full address (an outside service, a page under the web base).
    static ZVApiCall withURL(const QString &url);

    ZVApiCall &param(const QString &key, const QVariant &value);
    ZVApiCall &upload(const QByteArray &jpeg);
    // Every completed transfer counts as finished: the reply is no envelope.
    ZVApiCall &withoutEnvelope();

    bool isValid() const { return !m_url.isEmpty(); }
    // The endpoint path, or the address for a full one.
    QString endpoint() const { return m_endpoint.isEmpty() ? m_url : m_endpoint; }
    QString url() const { return m_url; }
    const Params &params() const { return m_params; }
    QVariant value(const QString &key) const;
    const QByteArray &jpeg() const { return m_jpeg; }
    bool checksEnvelope() const { return m_checksEnvelope; }

    // A ZVHTTPRequest carrying this call, not started, owned by `parent`.
    ZVHTTPRequest *makeRequest(QObject *parent = nullptr) const;

private:
    QString m_endpoint;
    QString m_url;
    Params m_params;
    QByteArray m_jpeg;
    bool m_checksEnvelope = true;
};
