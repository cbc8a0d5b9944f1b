#include "ZVHTTPRequest.h"

#include "Clock.h"
#include "DeviceInfo.h"
#include "HttpClient.h"
#include "HttpTransfer.h"
#include "ZVConfig.h"
#include "ZVDictionary.h"
#include "ZVSettings.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTimeZone>
#include <QVersionNumber>

#include <cmath>
#include <cstdio>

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

bool isUrlCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~': // unreserved
    case ':':
    case '/':
    case '?':
    case '#':
    case '[':
    case ']':
    case '@': // general delimiters
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
        return true;
    default:
        return false;
    }
}

int monthFromName(QByteArrayView name)
{
    static const char *const months[]
        = { "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec" };
    if (name.size() != 3)
        return 0;
    for (int i = 0; i < 12; ++i) {
        if (name.compare(QByteArrayView(months[i], 3), Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

bool isDayName(QByteArrayView name)
{
    static const char *const days[] = { "mon", "tue", "wed", "thu", "fri", "sat", "sun" };
    for (const char *d : days) {
        if (name.compare(QByteArrayView(d, 3), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool readNumber(QByteArrayView text, int minDigits, int maxDigits, int *out)
{
    if (text.size() < minDigits || text.size() > maxDigits)
        return false;
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *out = v;
    return true;
}

// Seconds east of GMT for a zone written as GMT, UTC, UT, Z, GMT+8, GMT+08:00 or +0800.
bool zoneOffset(QByteArrayView zone, int *seconds)
{
    if (zone == "Z") {
        *seconds = 0;
        return true;
    }
    QByteArrayView rest = zone;
    bool named = false;
    for (const char *prefix : { "GMT", "UTC", "UT" }) {
        if (rest.startsWith(QByteArrayView(prefix))) {
            rest = rest.sliced(qstrlen(prefix));
            named = true;
            break;
        }
    }
    if (rest.isEmpty()) {
        *seconds = 0;
        return named;
    }
    const int sign = rest.front() == '+' ? 1 : rest.front() == '-' ? -1 : 0;
    if (sign == 0)
        return false;
    rest = rest.sliced(1);
    int hours = 0;
    int minutes = 0;
    const qsizetype colon = rest.indexOf(':');
    if (colon >= 0) {
        if (!readNumber(rest.first(colon), 1, 2, &hours) || !readNumber(rest.sliced(colon + 1), 2, 2, &minutes))
            return false;
    } else if (rest.size() <= 2) {
        if (!readNumber(rest, 1, 2, &hours))
            return false;
    } else if (!readNumber(rest.first(rest.size() - 2), 1, 2, &hours) || !readNumber(rest.last(2), 2, 2, &minutes)) {
        return false;
    }
    if (hours > 23 || minutes > 59)
        return false;
    *seconds = sign * (hours * 3600 + minutes * 60);
    return true;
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
    startTransfer();
    return true;
}

void ZVHTTPRequest::cancel()
{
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
    static QString cachedBaseText;
    static QUrl apiBase;
    if (const QString base = ZVConfig::apiBaseUrl(); base != cachedBaseText) {
        cachedBaseText = base;
        apiBase = QUrl(base);
    }
    QString token;
    if (apiBase.isParentOf(m_baseUrl) || apiBase.matches(m_baseUrl, QUrl::RemoveQuery | QUrl::RemoveFragment))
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
        const QDateTime serverNow = parseHttpDate(date);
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
    if (m_doNotCheckResponseErr) {
        reportFinished();
        return;
    }
    QByteArray body = transfer->responseData();
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    // Only an object carries an envelope; lists, bare values and pages are the caller's to read.
    qsizetype i = 0;
    while (i < body.size() && (body.at(i) == ' ' || body.at(i) == '\t' || body.at(i) == '\r' || body.at(i) == '\n'))
        ++i;
    if (i >= body.size() || body.at(i) != '{') {
        reportFinished();
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        reportFinished();
        return;
    }
    const ZVDictionary reply(doc.object());
    const int status = reply.getValidIntValueFromDic("status", -1);
    if (status == 0) {
        reportFinished();
        return;
    }
    const QString info = reply.getValidStringValueFromDic("info");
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
    const Platform::DeviceInfo &device = Platform::DeviceInfo::current();
    const QVersionNumber version = QVersionNumber::fromString(device.systemVersion());
    if (!version.isNull() && version < QVersionNumber(7, 0)) {
        const QString mac = getMacAddress();
        if (!mac.isEmpty())
            return mac;
        // No MAC to be had: the per-install identifier still tells this device apart.
    }
    return device.advertisingIdentifier();
}

QString ZVHTTPRequest::getMacAddress()
{
    const QNetworkInterface en0 = QNetworkInterface::interfaceFromName(QStringLiteral("en0"));
    if (!en0.isValid()) {
        std::fputs("Error: if_nametoindex error/n\n", stdout);
        std::fflush(stdout);
        return {};
    }
    QString mac = en0.hardwareAddress().remove(QLatin1Char(':')).toUpper();
    return mac.size() == 12 ? mac : QString();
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
    const QByteArray utf8 = url.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    static const char digits[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const bool escapeStays = c == '%' && i + 2 < utf8.size() && isHex(utf8.at(i + 1)) && isHex(utf8.at(i + 2));
        if (isUrlCharacter(c) || escapeStays) {
            out += c;
            continue;
        }
        out += '%';
        out += digits[uchar(c) >> 4];
        out += digits[uchar(c) & 0xF];
    }
    return QString::fromLatin1(out);
}

bool ZVHTTPRequest::isBodyOnlyParam(const QString &key)
{
    return key == QLatin1String("password") || key == QLatin1String("newpass") || key == QLatin1String("sms_code");
}

QDateTime ZVHTTPRequest::parseHttpDate(const QByteArray &value)
{
    // "EEE, dd MMM yyyy HH:mm:ss z" in English names. Read in place: it runs on every reply.
    QByteArrayView parts[6];
    int count = 0;
    QByteArrayView rest(value);
    while (!rest.isEmpty()) {
        const qsizetype start = [&] {
            qsizetype i = 0;
            while (i < rest.size() && (rest.at(i) == ' ' || rest.at(i) == '\t'))
                ++i;
            return i;
        }();
        rest = rest.sliced(start);
        if (rest.isEmpty())
            break;
        qsizetype end = 0;
        while (end < rest.size() && rest.at(end) != ' ' && rest.at(end) != '\t')
            ++end;
        if (count == 6)
            return {};
        parts[count++] = rest.first(end);
        rest = rest.sliced(end);
    }
    if (count != 6)
        return {};
    const QByteArrayView dayName = parts[0];
    if (dayName.size() != 4 || !dayName.endsWith(',') || !isDayName(dayName.first(3)))
        return {};
    int day = 0;
    int year = 0;
    if (!readNumber(parts[1], 1, 2, &day) || !readNumber(parts[3], 4, 4, &year))
        return {};
    const int month = monthFromName(parts[2]);
    const QByteArrayView clock = parts[4];
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (month == 0 || clock.size() != 8 || clock.at(2) != ':' || clock.at(5) != ':'
        || !readNumber(clock.first(2), 2, 2, &hour) || !readNumber(clock.sliced(3, 2), 2, 2, &minute)
        || !readNumber(clock.sliced(6, 2), 2, 2, &second))
        return {};
    int offset = 0;
    if (!zoneOffset(parts[5], &offset))
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time, QTimeZone::utc()).addSecs(-offset);
}
