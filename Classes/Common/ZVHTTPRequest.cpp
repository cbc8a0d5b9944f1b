#include "ZVHTTPRequest.h"

#include "Clock.h"
#include "DeviceInfo.h"
#include "HttpClient.h"
#include "HttpTransfer.h"
#include "ZVConfig.h"
#include "ZVDictionary.h"
#include "ZVHttpDate.h"
#include "ZVSettings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

const QByteArray kGatewayContentType = QByteArrayLiteral("text/vnd.wap.wml");

QByteArray queryEncode(const QString &text)
{
    // Everything but unreserved characters is escaped: no value can end itself or start another.
    return QUrl::toPercentEncoding(text);
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

ZVHTTPRequest::ZVHTTPRequest(QObject *parent)
    : QObject(parent)
{
}

ZVHTTPRequest *ZVHTTPRequest::requestWithURL(const QString &url, QObject *parent)
{
    auto *request = new ZVHTTPRequest(parent);
    request->m_baseUrl = QUrl::fromEncoded(escapeURL(url).toUtf8());
    return request;
}

ZVHTTPRequest::~ZVHTTPRequest()
{
    // Clear the delegate first, so cancelling reports nothing.
    setDelegate(nullptr);
    cancel();
}

bool ZVHTTPRequest::addRequestParam(const QVariant &value, const QString &key)
{
    for (auto &entry : m_postValues) {
        if (entry.first == key) {
            entry.second = value;
            return true;
        }
    }
    m_postValues.append({ key, value });
    return true;
}

bool ZVHTTPRequest::removeRequestParamForKey(const QString &key)
{
    for (qsizetype i = 0; i < m_postValues.size(); ++i) {
        if (m_postValues.at(i).first == key) {
            m_postValues.removeAt(i);
            return true;
        }
    }
    return false;
}

QVariant ZVHTTPRequest::requestParam(const QString &key) const
{
    for (const auto &entry : m_postValues) {
        if (entry.first == key)
            return entry.second;
    }
    return {};
}

void ZVHTTPRequest::setPostValues(const Params &values)
{
    // Through addRequestParam, so a name still occurs only once.
    m_postValues.clear();
    for (const auto &[key, value] : values)
        addRequestParam(value, key);
}

ZVHTTPRequestDelegate *ZVHTTPRequest::delegate() const
{
    return m_delegateLiveness.expired() ? nullptr : m_delegate;
}

void ZVHTTPRequest::setDelegate(ZVHTTPRequestDelegate *delegate)
{
    m_delegate = delegate;
    m_delegateLiveness = delegate ? delegate->requestDelegateLiveness() : std::weak_ptr<const void>();
}

bool ZVHTTPRequest::startAsynchronous()
{
    m_gatewayResends = 0;
    if (sendsToken() && ZVSettings::isTokenPending()) {
        // Sent now it would carry no token; it goes as soon as the token is read (at most the
        // credential store's own time-out later).
        cancel();
        m_waitsForToken = true;
        ZVSettings::whenTokenKnown(this, [this] {
            if (std::exchange(m_waitsForToken, false))
                startTransfer();
        });
        return true;
    }
    m_waitsForToken = false;
    startTransfer();
    return true;
}

bool ZVHTTPRequest::sendsToken() const
{
    static QString cachedBaseText;
    static QUrl apiBase;
    if (const QString base = ZVConfig::apiBaseUrl(); base != cachedBaseText) {
        cachedBaseText = base;
        apiBase = QUrl(base);
    }
    return apiBase.isParentOf(m_baseUrl) || apiBase.matches(m_baseUrl, QUrl::RemoveQuery | QUrl::RemoveFragment);
}

void ZVHTTPRequest::cancel()
{
    m_waitsForToken = false;
    if (!m_request)
        return;
    const bool wasExecuting = m_request->isExecuting();
    dropTransfer();
    if (!wasExecuting)
        return;
    if (ZVHTTPRequestDelegate *d = delegate())
        d->requestDidCanceled(this);
}

void ZVHTTPRequest::dropTransfer()
{
    Platform::HttpTransfer *transfer = m_request;
    m_request = nullptr;
    if (!transfer)
        return;
    transfer->disconnect(this);
    transfer->abort();
    // Later: we may be inside one of its own signals.
    transfer->deleteLater();
}

QUrl ZVHTTPRequest::buildURL() const
{
    const Platform::DeviceInfo &device = Platform::DeviceInfo::current();
    // The token goes only to the service, never to an outside address.
    QString token;
    if (sendsToken())
        token = ZVSettings::token();

    QByteArray url = m_baseUrl.toEncoded(QUrl::RemoveFragment);
    url.reserve(url.size() + 256);
    url += m_baseUrl.hasQuery() ? "&packageName=" : "?packageName=";
    url += queryEncode(device.bundleIdentifier());
    url += "&lan=";
    url += queryEncode(device.preferredLanguages().value(0));
    url += "&cty=";
    url += queryEncode(device.localeCountry());
    url += "&ua=";
    url += queryEncode(device.model());
    url += "&sysVer=";
    url += queryEncode(device.systemVersion());
    url += "&appVer=";
    url += queryEncode(device.buildVersion());
    url += "&imei=";
    url += queryEncode(getDeviceID());
    url += "&usertoken=";
    url += queryEncode(token);
    if (m_isGet) {
        for (const auto &[key, value] : m_postValues) {
            // Secrets stay out of URLs, which end up in server and proxy logs.
            if (isBodyOnlyParam(key))
                continue;
            url += '&';
            url += queryEncode(key);
            url += '=';
            url += queryEncode(wireText(value));
        }
    }
    return QUrl::fromEncoded(url);
}

void ZVHTTPRequest::startTransfer()
{
    QPointer<ZVHTTPRequest> self(this);
    cancel();
    if (!self)
        return;
    // A delegate may have started again from requestDidCanceled: this start replaces that one.
    dropTransfer();

    m_reply = ZVReply();
    auto *transfer = Platform::HttpClient::shared().transferWithURL(buildURL());
    const bool upload = !m_uploadData.isEmpty();
    if (upload)
        transfer->setTimeOutSeconds(Platform::HttpClient::kUploadTimeOutSeconds);
    // No reply cache is installed, so this asks for nothing on the wire.
    transfer->setAllowCache(m_isAlwaysCache);
    for (const auto &[key, value] : m_postValues)
        transfer->addPostValue(key, wireText(value));
    if (upload)
        transfer->addData(
            m_uploadData, QStringLiteral("image.jpg"), QStringLiteral("image/jpeg"), QStringLiteral("file"));

    connect(transfer, &Platform::HttpTransfer::started, this, &ZVHTTPRequest::onStarted);
    connect(transfer, &Platform::HttpTransfer::headersReceived, this, &ZVHTTPRequest::onHeaders);
    connect(transfer, &Platform::HttpTransfer::finished, this, &ZVHTTPRequest::onFinished);
    connect(transfer, &Platform::HttpTransfer::failed, this, &ZVHTTPRequest::onFailed);
    m_request = transfer;
    transfer->start();
}

void ZVHTTPRequest::onStarted(Platform::HttpTransfer *transfer)
{
    if (transfer != m_request)
        return;
    if (ZVHTTPRequestDelegate *d = delegate())
        d->requestDidStarted(this);
}

void ZVHTTPRequest::onHeaders(Platform::HttpTransfer *transfer)
{
    if (transfer != m_request)
        return;

    const QByteArray date = transfer->responseHeader("Date");
    if (!date.isEmpty()) {
        const QDateTime serverNow = ZVHttpDate::parse(date);
        if (serverNow.isValid()) {
            // Integer division truncates toward zero, as the offset wants.
            ZVSettings::setServerTimeAddition(serverNow.msecsTo(Platform::Clock::instance().now()) / 1000);
        }
    }

    if (transfer->responseHeader("Content-Type") == kGatewayContentType) {
        qInfo("收到移动cmwap推送，将重新请求");
        if (m_gatewayResends >= kMaxGatewayResends) {
            // The gateway keeps answering in the service's place: give up.
            transfer->disconnect(this);
            transfer->abort();
            m_err.reset();
            reportFailure();
            return;
        }
        ++m_gatewayResends;
        startTransfer();
    }
}

void ZVHTTPRequest::onFinished(Platform::HttpTransfer *transfer)
{
    if (transfer != m_request)
        return;
    m_reply = ZVReply::fromBody(transfer->responseData());
    // Lists, bare values and pages carry no envelope: they are the caller's to read.
    if (m_doNotCheckResponseErr || !m_reply.isObject()) {
        reportFinished();
        return;
    }
    const int status = m_reply.status();
    if (status == 0) {
        reportFinished();
        return;
    }
    const QString info = m_reply.info();
    qInfo("err status = %d, info = %s", status, qUtf8Printable(info));
    m_err = ZVRequestError { status, info };
    if (status == kNotLoggedInStatus && sessionExpiredHandler()) {
        QPointer<ZVHTTPRequest> self(this);
        // A copy: the handler may replace itself while it runs.
        const SessionExpiredHandler handler = sessionExpiredHandler();
        if (handler(*m_err)) {
            if (!self)
                return;
            m_err.reset();
            if (ZVHTTPRequestDelegate *d = delegate())
                d->requestDidCanceled(this);
            return;
        }
        if (!self)
            return;
    }
    reportFailure();
}

ZVHTTPRequest::SessionExpiredHandler &ZVHTTPRequest::sessionExpiredHandler()
{
    static SessionExpiredHandler handler;
    return handler;
}

void ZVHTTPRequest::setSessionExpiredHandler(SessionExpiredHandler handler)
{
    sessionExpiredHandler() = std::move(handler);
}

void ZVHTTPRequest::onFailed(Platform::HttpTransfer *transfer)
{
    if (transfer != m_request)
        return;
    m_err.reset();
    reportFailure();
}

void ZVHTTPRequest::reportFinished()
{
    if (ZVHTTPRequestDelegate *d = delegate())
        d->requestDidFinished(this);
}

void ZVHTTPRequest::reportFailure()
{
    QPointer<ZVHTTPRequest> self(this);
    if (ZVHTTPRequestDelegate *d = delegate())
        d->requestDidFailed(this);
    if (self)
        m_err.reset();
}

QString ZVHTTPRequest::getDeviceID()
{
    return Platform::DeviceInfo::current().deviceIdentifier();
}

QString ZVHTTPRequest::getMacAddress()
{
    return Platform::DeviceInfo::current().macAddress();
}

QString ZVHTTPRequest::wireText(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray: {
        static const char digits[] = "0123456789abcdef";
        const QByteArray bytes = value.toByteArray();
        QString out;
        out.reserve(2 + bytes.size() * 2 + bytes.size() / 4);
        out += QLatin1Char('<');
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (i > 0 && i % 4 == 0)
                out += QLatin1Char(' ');
            const auto b = uchar(bytes.at(i));
            out += QLatin1Char(digits[b >> 4]);
            out += QLatin1Char(digits[b & 0xF]);
        }
        out += QLatin1Char('>');
        return out;
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    default:
        return value.toString();
    }
}

QString ZVHTTPRequest::escapeURL(const QString &url)
{
    // Reserved characters keep their meaning; an escape already there stays as it is, so an
    // address escaped once is never escaped twice.
    static const QByteArray reserved = QByteArrayLiteral(":/?#[]@!$&'()*+,;=");
    const QByteArray utf8 = url.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    qsizetype plain = 0;
    for (qsizetype i = 0; i + 2 < utf8.size(); ++i) {
        if (utf8.at(i) != '%' || !isHex(utf8.at(i + 1)) || !isHex(utf8.at(i + 2)))
            continue;
        out += utf8.mid(plain, i - plain).toPercentEncoding(reserved);
        out += utf8.mid(i, 3);
        plain = i + 3;
        i += 2;
    }
    out += utf8.mid(plain).toPercentEncoding(reserved);
    return QString::fromLatin1(out);
}

bool ZVHTTPRequest::isBodyOnlyParam(const QString &key)
{
    return key == QLatin1String("password") || key == QLatin1String("newpass") || key == QLatin1String("sms_code");
}
