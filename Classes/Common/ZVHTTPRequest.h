#pragma once

#include "HttpTransfer.h"
#include "ZVReply.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

// The failure an envelope check found: the reply's `status` and its `info` text.
struct ZVRequestError {
    int code = 0;
    QString info;
    bool operator==(const ZVRequestError &) const = default;
};

// The one way the client talks to the service: a caller makes one request per call, names the
// endpoint, adds its parameters (and at most one JPEG), gives it a handler and starts it. The
// request adds the eight common parameters, keeps the server's clock offset from the Date
// header, checks the reply envelope and tells the handler how each start went. Screens do all
// this through the base screen's send(); the message poll and the photo strip hand the handler
// themselves.
//
// Wire: the common parameters, then the request's own, go in the query (except `password`,
// `newpass` and `sms_code`, which never appear in a URL); the request's own parameters also go
// in the body: none and no image gives a GET, parameters a URL-encoded POST, an image a
// multipart POST with the part "file" ("image.jpg", "image/jpeg") and a 60 s time-out.
//
// Ownership: the caller owns the request (delete it, or give it a parent). It may be deleted,
// restarted or cancelled from inside any handler call.
class ZVHTTPRequest : public QObject {
    Q_OBJECT
public:
    using Params = QList<QPair<QString, QVariant>>;

    // What the handler hears of a start: Started once, then one of the three ends.
    enum class Event { Started, Finished, Failed, Canceled };
    using Handler = std::function<void(ZVHTTPRequest *request, Event event)>;

    // The service's envelope status for a request whose session it does not know (any more).
    static constexpr int kNotLoggedInStatus = 10;
    // Process-wide: hears every reply with kNotLoggedInStatus before the request's handler.
    // When it answers true (it took care of the dead session), the request reports Canceled
    // instead of Failed, so the screen puts up no failure panel.
    using SessionExpiredHandler = std::function<bool(const ZVRequestError &)>;
    static void setSessionExpiredHandler(SessionExpiredHandler handler);

    // A carrier gateway page is answered by sending again, at most this many times per start.
    static constexpr int kMaxGatewayResends = 3;

    // `url` is percent-escaped where it holds characters a URL cannot carry.
    static ZVHTTPRequest *requestWithURL(const QString &url, QObject *parent = nullptr);
    ~ZVHTTPRequest() override;

    // Sets or replaces `key`. A caller with no value passes an empty text. Values: texts,
    // numbers, or bytes (sent as "<0a1b2c3d 4e5f...>").
    bool addRequestParam(const QVariant &value, const QString &key);
    // True when `key` was there and is now gone.
    bool removeRequestParamForKey(const QString &key);
    QVariant requestParam(const QString &key) const;

    // Cancels any transfer in flight (reporting Canceled), then sends anew from the current
    // parameters and settings.
    bool startAsynchronous();
    // Stops a transfer in flight and reports Canceled; silent when none is running.
    void cancel();
    // Tells the handler Started now, for a start under way that has not reported it
    // yet, instead of when Qt reports the exchange started: a screen's loading panel then goes
    // up with the tap. The start reports it only once either way.
    void reportStarted();

    // The handler runs only while `owner` lives (with no owner: while the request does), so
    // nothing is called back once the owner is gone; the request's teardown drops the handler
    // before it cancels. A new handler replaces the earlier one.
    void setHandler(QObject *owner, Handler handler);
    // The owner the handler is heard for; null once it is gone or when none was given.
    QObject *owner() const { return m_owner; }
    bool hasHandler() const { return m_handler && (!m_hasOwner || m_owner); }

    // The transfer in flight or last ended (its responseData() is the reply body); null
    // before the first start and after a cancel.
    Platform::HttpTransfer *request() const { return m_request; }
    // The last finished transfer's reply, read once; empty while a transfer runs.
    const ZVReply &reply() const { return m_reply; }

    QUrl baseUrl() const { return m_baseUrl; }
    void setBaseUrl(const QUrl &url);
    // In the order first added; replacing keeps the place.
    const Params &postValues() const { return m_postValues; }
    void setPostValues(const Params &values);
    QByteArray uploadData() const { return m_uploadData; }
    void setUploadData(const QByteArray &jpeg) { m_uploadData = jpeg; }
    // True (the default): the request's own parameters go in the query as well as the body;
    // false: only in the body. The common parameters are always in the query.
    bool isGet() const { return m_isGet; }
    void setIsGet(bool on) { m_isGet = on; }
    bool isAlwaysCache() const { return m_isAlwaysCache; }
    void setIsAlwaysCache(bool on) { m_isAlwaysCache = on; }
    bool doNotCheckResponseErr() const { return m_doNotCheckResponseErr; }
    void setDoNotCheckResponseErr(bool on) { m_doNotCheckResponseErr = on; }
    // Set only while Failed is reported after a failed envelope check.
    const std::optional<ZVRequestError> &err() const { return m_err; }
    void setErr(const std::optional<ZVRequestError> &err) { m_err = err; }

    // The device identifier sent as `imei` and the "en0" MAC address (Platform::DeviceInfo).
    static QString getDeviceID();
    static QString getMacAddress();

    // A parameter value as it travels.
    static QString wireText(const QVariant &value);
    // Percent-escapes what may not stand in a URL; reserved characters and existing escapes stay.
    static QString escapeURL(const QString &url);
    // Parameters that are never put into a URL.
    static bool isBodyOnlyParam(const QString &key);

private:
    explicit ZVHTTPRequest(QObject *parent);

    QUrl buildURL() const;
    // Whether the address is the service's, which alone hears the login token.
    bool sendsToken() const;
    void startTransfer();
    void dropTransfer();
    void onStarted(Platform::HttpTransfer *transfer);
    void onHeaders(Platform::HttpTransfer *transfer);
    void onFinished(Platform::HttpTransfer *transfer);
    void onFailed(Platform::HttpTransfer *transfer);
    void reportFailure();
    void notify(Event event);
    static SessionExpiredHandler &sessionExpiredHandler();

    bool m_isGet = true;
    bool m_isAlwaysCache = false;
    bool m_doNotCheckResponseErr = false;
    bool m_hasOwner = false;
    QPointer<QObject> m_owner;
    Handler m_handler;
    QPointer<Platform::HttpTransfer> m_request;
    QUrl m_baseUrl;
    QByteArray m_baseEncoded; // m_baseUrl without query and fragment, as it travels
    Params m_postValues;
    QByteArray m_uploadData;
    std::optional<ZVRequestError> m_err;
    ZVReply m_reply;
    int m_gatewayResends = 0;
    bool m_waitsForToken = false;
    bool m_startReported = false; // Started told for the start under way
    struct TransferSignal;
    int m_inTransferSignal = 0; // handlers of the transfer's signals running
};
