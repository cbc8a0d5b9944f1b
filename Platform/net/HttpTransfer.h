#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;

namespace Platform {

// One HTTP exchange through the shared HttpClient.
//
// Body: nothing added gives a GET; form values alone give a POST with a URL-encoded form
// (UTF-8); a file gives a POST with a multipart/form-data body holding the values and the file.
// Every transfer carries "Connection: close".
//
// Events arrive on the UI thread, always in the order started -> headersReceived -> finished
// or failed, each at most once (headersReceived is skipped when no reply came). `finished`
// means the peer answered completely, whatever its HTTP status; `failed` means no complete
// answer: no connection, reset, time-out, or a reply over the size cap. After abort() (or
// destruction) nothing more is reported. A listener may abort or delete the transfer from any
// of its slots.
//
// Time-out: the transfer fails when no bytes have moved either way for timeOutSeconds() of
// the shared clock (virtual in tests), and in any case totalLimitSeconds() after start().
//
// Redirects are followed only within the same origin (scheme, host and port): a form body,
// passwords included, never goes to a host the caller did not name. A redirect elsewhere fails.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    enum class State { Ready, Executing, Finished, Failed, Aborted };
    enum class Error { None, Network, TimedOut, TooLarge };
    // What Qt's network thread may read ahead of this thread.
    static constexpr qint64 kReadBufferBytes = 256 * 1024;
    using Header = QPair<QByteArray, QByteArray>;

    explicit HttpTransfer(const QUrl &url, QObject *parent = nullptr);
    ~HttpTransfer() override;

    QUrl url() const { return m_url; }

    // Set up before start().
    void setTimeOutSeconds(double seconds) { m_timeOutSeconds = seconds; }
    double timeOutSeconds() const { return m_timeOutSeconds; }
    // 0 (the default) means HttpClient's limit: kUploadTotalLimitSeconds with a file, else
    // kTotalLimitSeconds.
    void setTotalLimitSeconds(double seconds) { m_totalLimitSeconds = seconds; }
    double totalLimitSeconds() const;
    void setRequestHeader(const QByteArray &name, const QByteArray &value);
    void addPostValue(const QString &name, const QString &value);
    void addData(const QByteArray &data, const QString &fileName, const QString &contentType, const QString &name);
    // Lets a reply cache answer. The client installs none, so this never changes the wire.
    void setAllowCache(bool allow) { m_allowCache = allow; }
    bool allowCache() const { return m_allowCache; }

    // Starts once; later calls do nothing.
    void start();
    // Stops the exchange; reports nothing afterwards.
    void abort();

    State state() const { return m_state; }
    bool isExecuting() const { return m_state == State::Executing; }

    // The reply, as far as it came.
    int responseStatusCode() const { return m_statusCode; } // 0 before headers
    QByteArray responseData() const { return m_body; } // the whole body once finished; empty after a failure
    QByteArray responseHeader(const QByteArray &name) const; // case-insensitive; empty if absent
    bool hasResponseHeader(const QByteArray &name) const;
    QList<Header> responseHeaders() const { return m_responseHeaders; }
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }

    // Bytes moved so far.
    qint64 bytesSent() const { return m_bytesSent; }
    qint64 bytesReceived() const { return m_bytesReceived; }

Q_SIGNALS:
    void started(Platform::HttpTransfer *transfer);
    void headersReceived(Platform::HttpTransfer *transfer);
    void finished(Platform::HttpTransfer *transfer);
    void failed(Platform::HttpTransfer *transfer);

private:
    struct FilePart {
        QByteArray data;
        QString fileName;
        QString contentType;
        QString name;
    };

    void deliverStarted();
    void onMetaData();
    void onFinished();
    void onProgress(qint64 done, bool upload);
    void onReadyRead();
    // Moves what the reply holds into the body; false (and failed) past the size cap.
    bool takeBody();
    void fail(Error error, const QString &text);
    void captureHeaders();
    void releaseReply(bool abortIt);
    friend class HttpClient;
    // Clock::elapsed() by which the transfer must have moved bytes again (or ended), and what
    // happens when it has not.
    double deadline() const;
    void timedOut();
    QByteArray formBody() const;

    QUrl m_url;
    double m_timeOutSeconds;
    bool m_allowCache = false;
    QList<Header> m_requestHeaders;
    QList<QPair<QString, QString>> m_postValues;
    QList<FilePart> m_files;

    State m_state = State::Ready;
    bool m_startedDelivered = false;
    bool m_headersDelivered = false;
    QNetworkReply *m_reply = nullptr;
    double m_lastActivity = 0; // Clock::elapsed() of the last bytes moved
    double m_startedAt = 0; // Clock::elapsed() at start()
    double m_totalLimitSeconds = 0;
    qint64 m_maxResponseBytes = 0;

    int m_statusCode = 0;
    QList<Header> m_responseHeaders;
    QByteArray m_body;
    Error m_error = Error::None;
    QString m_errorString;
    qint64 m_bytesSent = 0;
    qint64 m_bytesReceived = 0;
};

} // namespace Platform
