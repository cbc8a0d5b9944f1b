#include "HttpTransfer.h"

#include "HttpClient.h"

#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace Platform {

namespace {

QByteArray formEncode(const QString &text)
{
    // Only unreserved characters stay, so '+', '&', '=' and spaces reach any decoder intact.
    return QUrl::toPercentEncoding(text);
}

// A name inside a Content-Disposition header: no quote or line break may end it early.
QByteArray dispositionName(const QString &name)
{
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpTransfer::HttpTransfer(const QUrl &url, QObject *parent)
    : QObject(parent)
    , m_url(url)
    , m_timeOutSeconds(HttpClient::kDefaultTimeOutSeconds)
{
}

HttpTransfer::~HttpTransfer()
{
    releaseReply(true);
}

void HttpTransfer::setRequestHeader(const QByteArray &name, const QByteArray &value)
{
    for (Header &h : m_requestHeaders) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    m_requestHeaders.append({ name, value });
}

void HttpTransfer::addPostValue(const QString &name, const QString &value)
{
    m_postValues.append({ name, value });
}

void HttpTransfer::addData(
    const QByteArray &data, const QString &fileName, const QString &contentType, const QString &name)
{
    m_files.append({ data, fileName, contentType, name });
}

double HttpTransfer::totalLimitSeconds() const
{
    if (m_totalLimitSeconds > 0)
        return m_totalLimitSeconds;
    return m_files.isEmpty() ? HttpClient::kTotalLimitSeconds : HttpClient::kUploadTotalLimitSeconds;
}

double HttpTransfer::deadline() const
{
    return std::min(m_lastActivity + m_timeOutSeconds, m_startedAt + totalLimitSeconds());
}

QByteArray HttpTransfer::responseHeader(const QByteArray &name) const
{
    for (const Header &h : m_responseHeaders) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool HttpTransfer::hasResponseHeader(const QByteArray &name) const
{
    for (const Header &h : m_responseHeaders) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray HttpTransfer::formBody() const
{
    QByteArray body;
    for (const auto &[name, value] : m_postValues) {
        if (!body.isEmpty())
            body += '&';
        body += formEncode(name);
        body += '=';
        body += formEncode(value);
    }
    return body;
}

void HttpTransfer::start()
{
    if (m_state != State::Ready)
        return;
    m_state = State::Executing;
    HttpClient &client = HttpClient::shared();
    m_maxResponseBytes = client.maxResponseBytes();

    QNetworkRequest request(m_url);
    request.setRawHeader("Connection", "close");
    // HTTP/2 multiplexes over one kept-alive connection, which is exactly what we turn off.
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The shared manager's disk cache holds pictures only: a service transfer always asks the
    // network, whatever allowCache says.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Qt's default follows a 307 to any host and sends the POST body along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    for (const Header &h : m_requestHeaders)
        request.setRawHeader(h.first, h.second);

    QNetworkAccessManager *manager = client.manager();
    if (!m_files.isEmpty()) {
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : m_postValues) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", "form-data; name=\"" + dispositionName(name) + '"');
            part.setBody(value.toUtf8());
            multiPart->append(part);
        }
        for (const FilePart &file : m_files) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition",
                "form-data; name=\"" + dispositionName(file.name) + "\"; filename=\"" + dispositionName(file.fileName)
                    + '"');
            part.setRawHeader("Content-Type", file.contentType.toUtf8());
            part.setBody(file.data);
            multiPart->append(part);
        }
        m_reply = manager->post(request, multiPart);
        multiPart->setParent(m_reply);
    } else if (!m_postValues.isEmpty()) {
        request.setRawHeader("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
        m_reply = manager->post(request, formBody());
    } else {
        m_reply = manager->get(request);
    }

    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
    // Upload progress costs a cross-thread event per chunk; only a file upload is long enough
    // to need it for the time-out.
    if (!m_files.isEmpty())
        connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) { onProgress(sent, true); });
    // Qt's network thread would otherwise read as fast as the peer writes and queue it all for
    // this thread, far past the cap before a check here could see it: with a bounded buffer it
    // reads on only as this thread takes the bytes, and each is counted as it comes.
    m_reply->setReadBufferSize(kReadBufferBytes);
    // readyRead, not downloadProgress: Qt throttles the latter and may drop the last one.
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
    // `started` rides on the first event Qt delivers for the exchange anyway (a connection
    // being opened, the request written, or else its answer or failure), so reporting it costs
    // no turn of the event loop of its own, and the caller's start() has always returned first.
    connect(m_reply, &QNetworkReply::socketStartedConnecting, this, &HttpTransfer::deliverStarted);
    connect(m_reply, &QNetworkReply::requestSent, this, &HttpTransfer::deliverStarted);
    m_lastActivity = m_startedAt = Clock::instance().elapsed();
    client.watch(this);
}

void HttpTransfer::abort()
{
    if (m_state == State::Executing || m_state == State::Ready)
        m_state = State::Aborted;
    releaseReply(true);
}

void HttpTransfer::deliverStarted()
{
    if (m_state != State::Executing || m_startedDelivered)
        return;
    m_startedDelivered = true;
    Q_EMIT started(this);
}

void HttpTransfer::captureHeaders()
{
    if (!m_reply)
        return;
    m_statusCode = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    m_responseHeaders = m_reply->rawHeaderPairs();
}

void HttpTransfer::onMetaData()
{
    if (m_state != State::Executing || !m_reply || m_headersDelivered)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    // A redirect being followed: the final reply brings the headers that count.
    if (isRedirect(status.toInt()) && m_reply->hasRawHeader("Location"))
        return;
    captureHeaders();
    bool lengthOk = false;
    const qint64 length = responseHeader("Content-Length").trimmed().toLongLong(&lengthOk);
    if (lengthOk && length > m_maxResponseBytes) {
        fail(Error::TooLarge, QStringLiteral("reply too large"));
        return;
    }
    QPointer<HttpTransfer> self(this);
    deliverStarted();
    if (!self || m_state != State::Executing)
        return;
    m_headersDelivered = true;
    Q_EMIT headersReceived(this);
}

void HttpTransfer::onProgress(qint64 done, bool upload)
{
    if (m_state != State::Executing)
        return;
    if (upload)
        m_bytesSent = done;
    m_lastActivity = Clock::instance().elapsed();
}

bool HttpTransfer::takeBody()
{
    if (!m_reply)
        return false;
    const qint64 available = m_reply->bytesAvailable();
    if (available <= 0)
        return true;
    if (m_body.size() + available > m_maxResponseBytes) {
        fail(Error::TooLarge, QStringLiteral("reply too large"));
        return false;
    }
    m_body += m_reply->read(available);
    m_bytesReceived = m_body.size();
    return true;
}

void HttpTransfer::onReadyRead()
{
    if (m_state != State::Executing || !m_reply)
        return;
    if (takeBody())
        m_lastActivity = Clock::instance().elapsed();
}

void HttpTransfer::onFinished()
{
    if (m_state != State::Executing || !m_reply)
        return;
    const QNetworkReply::NetworkError err = m_reply->error();
    const bool haveStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // The peer's answer counts whatever its HTTP status; only a missing or cut-off answer fails.
    const bool answered = err == QNetworkReply::NoError
        || (haveStatus
            && ((err >= QNetworkReply::ContentAccessDenied && err <= QNetworkReply::UnknownContentError)
                // 400 Bad Request is filed among the protocol errors, yet it is an answer too.
                || err == QNetworkReply::ProtocolInvalidOperationError
                || (err >= QNetworkReply::InternalServerError && err <= QNetworkReply::UnknownServerError)));
    if (!answered) {
        fail(Error::Network, m_reply->errorString());
        return;
    }

    QPointer<HttpTransfer> self(this);
    deliverStarted();
    if (!self || m_state != State::Executing)
        return;
    if (haveStatus && !m_headersDelivered) {
        captureHeaders();
        m_headersDelivered = true;
        Q_EMIT headersReceived(this);
        if (!self || m_state != State::Executing)
            return;
    } else if (haveStatus) {
        captureHeaders();
    }
    if (!takeBody())
        return;
    m_state = State::Finished;
    releaseReply(false);
    Q_EMIT finished(this);
}

void HttpTransfer::fail(Error error, const QString &text)
{
    if (m_state != State::Executing)
        return;
    QPointer<HttpTransfer> self(this);
    deliverStarted();
    if (!self || m_state != State::Executing)
        return;
    m_state = State::Failed;
    m_body.clear();
    m_error = error;
    m_errorString = text;
    releaseReply(true);
    Q_EMIT failed(this);
}

void HttpTransfer::releaseReply(bool abortIt)
{
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // Disconnect first: abort() reports synchronously.
    reply->disconnect(this);
    if (abortIt && reply->isRunning())
        reply->abort();
    reply->deleteLater();
}

void HttpTransfer::timedOut()
{
    fail(Error::TimedOut, QStringLiteral("timed out"));
}

} // namespace Platform
