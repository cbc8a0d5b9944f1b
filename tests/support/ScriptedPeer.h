#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace ZVTest {

// One request as it arrived on the wire.
struct RecordedRequest {
    QByteArray method; // "GET", "POST"
    QByteArray target; // path and query as sent, still percent-encoded
    QByteArray path; // before '?', encoded
    QByteArray query; // after '?', encoded (empty when none)
    QList<QPair<QByteArray, QByteArray>> headers; // in arrival order, names as sent
    QByteArray body; // de-chunked
    int connection = 0; // which accepted connection (1, 2, ...) carried it

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;

    // Decoded name/value pairs in order: the query, and a URL-encoded form body ('+' is a
    // space only in the body, as HTML forms have it).
    QList<QPair<QString, QString>> queryItems() const;
    QList<QPair<QString, QString>> formItems() const;
    QStringList queryNames() const;

    // The parts of a multipart/form-data body.
    struct Part {
        QString name;
        QString fileName; // empty for plain fields
        QByteArray contentType;
        QByteArray body;
    };
    QList<Part> multipartParts() const;
};

// What the peer does with one request.
struct ScriptedReply {
    enum class Action {
        Respond, // send the reply (after `delay` seconds of the shared clock, if any)
        Hang, // never answer; keep the connection open
        Close, // close the connection without a word
        Reset, // abort the connection (RST where the OS allows)
        Raw, // send `body` as the complete raw bytes, then close (or stay silent: `keepOpen`)
    };

    Action action = Action::Respond;
    int status = 200;
    QByteArray reason = "OK";
    QList<QPair<QByteArray, QByteArray>> headers; // Content-Length and Connection are added
    QByteArray body;
    // The Date header: the shared clock's now unless `date` is set; none when `omitDate`.
    std::optional<QDateTime> date;
    QByteArray rawDate; // when set, sent verbatim as the Date value
    bool omitDate = false;
    double delay = 0; // seconds on Platform::Clock (virtual in tests)
    bool keepOpen = false; // Raw: leave the connection open after the bytes
    // Raw: when set, the first `trickleFrom` bytes of `body` go at once, the rest one byte
    // every so many seconds of the shared clock.
    double trickleInterval = 0;
    qsizetype trickleFrom = 0;

    static ScriptedReply json(const QByteArray &body, int status = 200);
    static ScriptedReply text(const QByteArray &body, const QByteArray &contentType, int status = 200);
    static ScriptedReply hang();
    static ScriptedReply close();
    static ScriptedReply reset();
    static ScriptedReply raw(const QByteArray &bytes, bool keepOpen = false);
    // `head` at once, then `drip` one byte at a time, `interval` seconds of the shared clock
    // apart, then the connection is closed.
    static ScriptedReply trickle(const QByteArray &head, const QByteArray &drip, double interval);

    ScriptedReply &withHeader(const QByteArray &name, const QByteArray &value);
    ScriptedReply &withDate(const QDateTime &when);
    ScriptedReply &withoutDate();
};

// A loopback HTTP/1.1 peer for wire tests. It listens on 127.0.0.1 at a free port, records
// every request and answers each with the next queued reply, or with the default reply when
// the queue is empty (at first {"status":0}), or by its responder, when one is set, from the
// request itself (a benchmark serving many paths). It closes a connection after answering
// when the request or the reply says "Connection: close", otherwise keeps it for further
// requests.
//
//     ZVTest::ScriptedPeer peer;
//     peer.enqueue(ScriptedReply::json(R"({"status":3,"info":"x"})"));
//     ... start a request at peer.url("Api/user_login") ...
//     QVERIFY(peer.waitForRequests(1));
//     QCOMPARE(peer.requests().at(0).method, "POST");
//
// Lives in, and is used from, the thread that created it.
class ScriptedPeer : public QObject {
    Q_OBJECT
public:
    explicit ScriptedPeer(QObject *parent = nullptr);
    ~ScriptedPeer() override;

    bool isListening() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:PORT/"
    QString url(const QString &path) const { return baseUrl() + path; }

    void enqueue(const ScriptedReply &reply);
    void setDefaultReply(const ScriptedReply &reply);
    // Answers what the queue does not; an empty function puts the default reply back.
    using Responder = std::function<ScriptedReply(const RecordedRequest &request)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    int queuedCount() const { return int(m_queue.size()); }

    // Turning recording off keeps long runs (benchmarks) from growing without bound.
    void setRecording(bool on) { m_recording = on; }
    const QList<RecordedRequest> &requests() const { return m_requests; }
    int requestCount() const { return m_seen; }
    RecordedRequest lastRequest() const { return m_requests.isEmpty() ? RecordedRequest() : m_requests.last(); }
    int connectionCount() const { return m_connections; }
    // Forgets what was recorded and queued.
    void clear();

    // Spins the event loop until `count` requests in all have arrived (real time, for I/O).
    bool waitForRequests(int count, int timeoutMs = 10000) const;

Q_SIGNALS:
    void requestReceived();

private:
    struct Connection {
        QTcpSocket *socket = nullptr;
        QByteArray buffer;
        int number = 0;
        bool busy = false; // a reply is pending (delayed or hanging)
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void process(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const RecordedRequest &request, const ScriptedReply &reply);
    void finishWith(QTcpSocket *socket, const RecordedRequest &request, const ScriptedReply &reply);
    void trickle(QTcpSocket *socket, const QByteArray &rest, double interval);

    QTcpServer *m_server = nullptr;
    QHash<QTcpSocket *, Connection> m_connectionsBySocket;
    QList<ScriptedReply> m_queue;
    ScriptedReply m_default;
    Responder m_responder;
    QList<RecordedRequest> m_requests;
    bool m_recording = true;
    int m_seen = 0;
    int m_connections = 0;
};

} // namespace ZVTest

Q_DECLARE_METATYPE(ZVTest::ScriptedReply)
