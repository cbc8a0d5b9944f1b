/*
 * Turns the raw pieces of an HTTP request into a ServiceRequest. The wire fields go through one
 * function that decodes query and body into a single parameter map, and then path, method and base
 * URL are added. Names seen in the query are kept apart from the merged map, so a caller can still
 * tell that a value came in the URL after the body has overwritten it.
 */
#include "ServiceRequest.h"

#include "MultipartParser.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Only a plain host name, an IPv4 address or a bracketed IPv6 address, with an optional
// port, may flow into the addresses we hand out; anything else falls back to our own.
bool isSafeAuthority(const QString &authority)
{
    // Compiled once. "zelvo.example:8480" and "[::1]:80" match; an empty text, "a/b" and
    // "user@host" do not.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^(?:[A-Za-z0-9](?:[A-Za-z0-9.\-]{0,252})|\[[0-9A-Fa-f:.]{2,45}\])(?::[0-9]{1,5})?$)"));
    return pattern.match(authority).hasMatch();
}

} // namespace

// "a=1+2&b&a=%33" gives a = "3" and b = "": a name without '=' gets an empty value, and pairs with
// an empty name are dropped.
QHash<QString, QString> ServiceRequest::parseForm(const QByteArray &encoded, QSet<QString> *names)
{
    QHash<QString, QString> out;
    const QList<QByteArray> pairs = encoded.split('&');
    for (const QByteArray &pair : pairs) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Done before percent-decoding, so an encoded plus survives: "1%2B1+2" becomes "1+1 2".
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
        if (key.isEmpty())
            continue;
        out.insert(key, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
        if (names)
            names->insert(key);
    }
    return out;
}

void ServiceRequest::parseMultipart(const QByteArray &body, const QByteArray &contentType)
{
    for (const MultipartParser::Part &part : MultipartParser::parse(body, contentType)) {
        const bool isFile = !part.fileName.isEmpty() || part.name == QLatin1String("file");
        if (isFile) {
            // A part named "file" replaces what is held; another upload counts only while none is
            // held. Of "photo" then "file", "file" is kept.
            if (part.name == QLatin1String("file") || !m_hasFile) {
                m_hasFile = true;
                m_fileData = part.body;
            }
        } else if (!part.name.isEmpty()) {
            m_params.insert(part.name, QString::fromUtf8(part.body));
        }
    }
}

ServiceRequest ServiceRequest::fromContent(
    const QByteArray &encodedQuery, const QByteArray &contentType, const QByteArray &body)
{
    ServiceRequest r;
    r.m_params = parseForm(encodedQuery, &r.m_queryNames);
    r.m_bodySize = body.size();
    if (!body.isEmpty()) {
        if (contentType.toLower().startsWith("multipart/form-data")) {
            r.parseMultipart(body, contentType);
        } else if (contentType.isEmpty() || contentType.toLower().startsWith("application/x-www-form-urlencoded")) {
            const auto form = parseForm(body);
            for (auto it = form.begin(); it != form.end(); ++it)
                r.m_params.insert(it.key(), it.value());
        }
    }
    return r;
}

namespace {
// Read without a lock on each request, so it must be set before the handler threads start.
QString publicBase;
} // namespace

void ServiceRequest::setPublicBase(const QString &baseUrl)
{
    publicBase = baseUrl;
}

ServiceRequest ServiceRequest::fromHttp(const Http &http, const QString &fallbackAuthority)
{
    // An origin-form target ("/path?query") is read against a dummy origin; an absolute one as it is.
    const QUrl url = QUrl::fromEncoded(http.target.startsWith('/') ? "http://origin" + http.target : http.target);
    // The query stays encoded here; decoding it early would turn "%26" inside a value into a
    // separator.
    ServiceRequest r = fromContent(url.query(QUrl::FullyEncoded).toLatin1(), http.contentType.trimmed(), http.body);
    r.m_path = url.path();
    // Routes are matched without the leading slash: "/Api/x" becomes "Api/x".
    if (r.m_path.startsWith(QLatin1Char('/')))
        r.m_path.remove(0, 1);
    if (http.method == "GET")
        r.m_method = Method::Get;
    else if (http.method == "POST")
        r.m_method = Method::Post;
    else
        r.m_method = Method::Other;

    QString authority = QString::fromLatin1(http.host.trimmed());
    if (!isSafeAuthority(authority))
        authority = fallbackAuthority;
    // A configured base wins over the Host header.
    r.m_baseUrl = publicBase.isEmpty() ? QStringLiteral("http://%1/").arg(authority) : publicBase;
    r.m_remoteAddress = http.remoteAddress;
    return r;
}

// Uses Post, which the router accepts, and leaves the query names empty, so secrets among the
// parameters are not refused.
ServiceRequest ServiceRequest::make(const QString &path, const QHash<QString, QString> &params, const QString &baseUrl)
{
    ServiceRequest r;
    r.m_path = path;
    r.m_method = Method::Post;
    r.m_params = params;
    r.m_baseUrl = baseUrl;
    return r;
}
