#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

// One API request, parsed once: the path, the parameters of the query and the body merged
// (the body wins on conflict), an uploaded file part, and the public base URL the request
// came to (built from its Host header) so replies can carry absolute addresses.
class ServiceRequest {
public:
    enum class Method { Get, Post, Other };

    // What the front read off the wire for one request.
    struct Http {
        QByteArray method;
        QByteArray target; // "/path?query" as sent
        QByteArray host;
        QByteArray contentType;
        QByteArray body;
        QString remoteAddress;
    };

    static ServiceRequest fromHttp(const Http &http, const QString &fallbackAuthority);
    // Behind a proxy that terminates TLS the Host header does not tell the scheme: every
    // request then takes this base ("https://host/") instead. Set once at start.
    static void setPublicBase(const QString &baseUrl);
    // The parameters and file of a request from its encoded query, Content-Type and body, as
    // fromHttp reads them.
    static ServiceRequest fromContent(
        const QByteArray &encodedQuery, const QByteArray &contentType, const QByteArray &body);
    // For tests and internal callers.
    static ServiceRequest make(const QString &path, const QHash<QString, QString> &params, const QString &baseUrl);

    const QString &path() const { return m_path; }
    Method method() const { return m_method; }

    bool has(const QString &name) const { return m_params.contains(name); }
    QString param(const QString &name) const { return m_params.value(name); }
    bool inQuery(const QString &name) const { return m_queryNames.contains(name); }

    bool hasFile() const { return m_hasFile; }
    const QByteArray &fileData() const { return m_fileData; }
    qint64 bodySize() const { return m_bodySize; }

    // "http://host:port/"
    const QString &baseUrl() const { return m_baseUrl; }
    const QString &remoteAddress() const { return m_remoteAddress; }

    // application/x-www-form-urlencoded: '+' is a space, the last of repeated names wins.
    static QHash<QString, QString> parseForm(const QByteArray &encoded, QSet<QString> *names = nullptr);

private:
    void parseMultipart(const QByteArray &body, const QByteArray &contentType);

    QString m_path;
    Method m_method = Method::Other;
    QHash<QString, QString> m_params;
    QSet<QString> m_queryNames;
    bool m_hasFile = false;
    QByteArray m_fileData;
    qint64 m_bodySize = 0;
    QString m_baseUrl;
    QString m_remoteAddress;
};
