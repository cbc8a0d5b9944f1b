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

#include <algorithm>
#include <array>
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

// Marks the time a handler of the transfer's signals runs: the transfer must outlive it.
struct ZVHTTPRequest::TransferSignal {
    explicit TransferSignal(ZVHTTPRequest *request)
        : request(request)
    {
        ++request->m_inTransferSignal;
    }
    ~TransferSignal()
    {
        if (request)
            --request->m_inTransferSignal;
    }
    QPointer<ZVHTTPRequest> request;
};

ZVHTTPRequest::ZVHTTPRequest(QObject *parent)
    : QObject(parent)
{
}

ZVHTTPRequest *ZVHTTPRequest::requestWithURL(const QString &url, QObject *parent)
{
    auto *request = new ZVHTTPRequest(parent);
    request->setBaseUrl(QUrl::fromEncoded(escapeURL(url).toUtf8()));
    return request;
}

void ZVHTTPRequest::setBaseUrl(const QUrl &url)
{
    m_baseUrl = url;
    m_baseEncoded = url.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

ZVHTTPRequest::~ZVHTTPRequest()
{
    // Drop the handler first, so cancelling reports nothing.
    setHandler(nullptr, {});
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

void ZVHTTPRequest::setHandler(QObject *owner, Handler handler)
{
    m_hasOwner = owner != nullptr;
    m_owner = owner;
    m_handler = std::move(handler);
}

void ZVHTTPRequest::notify(Event event)
{
    if (!hasHandler())
        return;
    // A copy: the handler may delete the request, or give it another handler.
    const Handler handler = m_handler;
    handler(this, event);
}

bool ZVHTTPRequest::startAsynchronous()
{
    m_gatewayResends = 0;
    m_startReported = false;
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
    // Under the service's address: the same scheme and authority, and a path at or below the
    // base's. Compared on the encoded forms, which QUrl normalises alike; the base's authority
    // must end where the request's does, so "http://host:1@elsewhere/" is not under "http://host:1".
    static QString cachedBaseText;
    static QByteArray base;
    if (const QString text = ZVConfig::apiBaseUrl(); text != cachedBaseText) {
        cachedBaseText = text;
        base = QUrl(text).toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
        if (base.endsWith('/'))
            base.chop(1);
    }
    const QByteArray &url = m_baseEncoded;
    if (base.isEmpty() || !url.startsWith(base))
        return false;
    return url.size() == base.size() || url.at(base.size()) == '/';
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
    // That start is over: the next one reports its own start.
    m_startReported = false;
    notify(Event::Canceled);
}

void ZVHTTPRequest::dropTransfer()
{
    Platform::HttpTransfer *transfer = m_request;
    m_request = nullptr;
    if (!transfer)
        return;
    transfer->disconnect(this);
    transfer->abort();
    // Inside one of its own signals it goes later; otherwise at once, which spares the event
    // loop a turn for it.
    if (m_inTransferSignal > 0)
        transfer->deleteLater();
    else
        delete transfer;
}

namespace {

// The eight common parameters as they go in the query, "packageName=...&...&usertoken=...",
// encoded again only when one of them has changed (another token, a test's device).
QByteArray commonQuery(const QString &token)
{
    const Platform::DeviceInfo &device = Platform::DeviceInfo::current();
    const std::array<QString, 8> values { device.bundleIdentifier(), device.preferredLanguages().value(0),
        device.localeCountry(), device.model(), device.systemVersion(), device.buildVersion(),
        ZVHTTPRequest::getDeviceID(), token };
    static std::array<QString, 8> encodedValues;
    static QByteArray encoded;
    if (values == encodedValues && !encoded.isEmpty())
        return encoded;
    static const char *const names[]
        = { "packageName=", "&lan=", "&cty=", "&ua=", "&sysVer=", "&appVer=", "&imei=", "&usertoken=" };
    encoded.clear();
    for (size_t i = 0; i < values.size(); ++i) {
        encoded += names[i];
        encoded += queryEncode(values[i]);
    }
    encodedValues = values;
    return encoded;
}

} // namespace

QUrl ZVHTTPRequest::buildURL() const
{
    // The token goes only to the service, never to an outside address.
    const QByteArray common = commonQuery(sendsToken() ? ZVSettings::token() : QString());
    QByteArray query = m_baseUrl.query(QUrl::FullyEncoded).toLatin1();
    query.reserve(query.size() + common.size() + 128);
    if (!query.isEmpty())
        query += '&';
    query += common;
    if (m_isGet) {
        for (const auto &[key, value] : m_postValues) {
            // Secrets stay out of URLs, which end up in server and proxy logs.
            if (isBodyOnlyParam(key))
                continue;
            query += '&';
            query += queryEncode(key);
            query += '=';
            query += queryEncode(wireText(value));
        }
    }
    // The address itself was parsed once, when the request was made: only the query is new.
    QUrl url = m_baseUrl;
    url.setFragment(QString());
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void ZVHTTPRequest::startTransfer()
{
    QPointer<ZVHTTPRequest> self(this);
    cancel();
    if (!self)
        return;
    // A handler may have started again on Canceled: this start replaces that one.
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
    const TransferSignal inSignal(this);
    if (transfer != m_request || std::exchange(m_startReported, true))
        return;
    notify(Event::Started);
}

void ZVHTTPRequest::reportStarted()
{
    const bool underWay = m_waitsForToken || (m_request && m_request->isExecuting());
    if (!underWay || std::exchange(m_startReported, true))
        return;
    notify(Event::Started);
}

void ZVHTTPRequest::onHeaders(Platform::HttpTransfer *transfer)
{
    const TransferSignal inSignal(this);
    if (transfer != m_request)
        return;

    const QByteArray date = transfer->responseHeader("Date");
    if (!date.isEmpty()) {
        // Replies within one second bring the same Date: it is parsed once.
        static QByteArray lastDate;
        static QDateTime lastParsed;
        if (date != lastDate) {
            lastDate = date;
            lastParsed = ZVHttpDate::parse(date);
        }
        const QDateTime &serverNow = lastParsed;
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
    const TransferSignal inSignal(this);
    if (transfer != m_request)
        return;
    m_reply = ZVReply::fromBody(transfer->responseData());
    // Lists, bare values and pages carry no envelope: they are the caller's to read.
    if (m_doNotCheckResponseErr || !m_reply.isObject()) {
        notify(Event::Finished);
        return;
    }
    const int status = m_reply.status();
    if (status == 0) {
        notify(Event::Finished);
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
            notify(Event::Canceled);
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
    const TransferSignal inSignal(this);
    if (transfer != m_request)
        return;
    m_err.reset();
    reportFailure();
}

void ZVHTTPRequest::reportFailure()
{
    QPointer<ZVHTTPRequest> self(this);
    notify(Event::Failed);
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
    // Most addresses need nothing escaped: unreserved, reserved and '%' only.
    const auto plainChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QByteArrayView("-._~%:/?#[]@!$&'()*+,;=").contains(char(u));
    };
    if (std::all_of(url.begin(), url.end(), [&](QChar c) { return c.unicode() < 0x80 && plainChar(c); })) {
        // A '%' not starting an escape still needs escaping itself.
        bool escapesOk = true;
        for (qsizetype i = url.indexOf(QLatin1Char('%')); i >= 0 && escapesOk; i = url.indexOf(QLatin1Char('%'), i + 1))
            escapesOk
                = i + 2 < url.size() && isHex(char(url.at(i + 1).unicode())) && isHex(char(url.at(i + 2).unicode()));
        if (escapesOk)
            return url;
    }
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
