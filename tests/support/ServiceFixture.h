#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Starts the built zelvo-service for one test (--dev, a free loopback port, a fresh data
// folder) and stops it again (SIGTERM) when destroyed. The blocking helpers talk real HTTP
// and spin the event loop while they wait; they are for test set-up and checks, not for the
// client code under test.
//
//   ZVServiceFixture service;
//   QVERIFY(service.isRunning());
//   const auto alice = service.registerUser("13800000001");
//   service.queueMessage(alice.uid, "你好");
class ZVServiceFixture {
public:
    using Params = QList<QPair<QString, QString>>;

    struct Account {
        QString uid;
        QString token;
        QString username;
        bool isValid() const { return !uid.isEmpty() && !token.isEmpty(); }
    };

    struct Reply {
        int httpStatus = 0; // 0: no answer
        QByteArray body;
        QJsonObject json; // empty when the body is not a JSON object
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray header(const QByteArray &name) const;
        int status() const; // the envelope's status, -1 when missing
    };

    // `dev` false starts the service without --dev (then smsCode, queueMessage and
    // shiftClock do not work). `extraArgs` are appended to the command line. `launcher`, when
    // given, runs the service: its first item is the program, the rest its arguments before
    // the service's own path (e.g. {"prlimit", "--nofile=64"}); it must exec the service.
    //
    // The store is the one ZV_TEST_STORE names: "sqlite" (the default: the data folder's
    // file) or "postgresql": a fresh database of its own in the test session's cluster
    // (ZV_TEST_DATABASE_URL), made from its PostGIS template and dropped afterwards. Where that
    // cluster is missing the test program ends at once with exit code 77 (CTest: skipped),
    // saying why.
    explicit ZVServiceFixture(bool dev = true, const QStringList &extraArgs = {}, const QStringList &launcher = {});
    // A second instance on the store of `first` (PostgreSQL: the same database; SQLite: the
    // same data folder), which stays `first`'s to remove.
    ZVServiceFixture(const ZVServiceFixture &first, const QStringList &extraArgs, const QStringList &launcher = {});
    ~ZVServiceFixture();
    ZVServiceFixture(const ZVServiceFixture &) = delete;
    ZVServiceFixture &operator=(const ZVServiceFixture &) = delete;

    bool isRunning() const;
    QString apiBase() const { return m_base; } // "http://127.0.0.1:PORT/"
    // Sends the helpers' requests to `base` instead (a proxy in front of the service).
    void setApiBase(const QString &base) { m_base = base; }
    QString webBase() const { return m_base + QStringLiteral("web/"); }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    QString dataDir() const { return m_dataPath; }
    // What the service wrote to stderr so far (SMS codes in --dev, diagnostics).
    QByteArray errorOutput();

    // Developer endpoints (--dev only).
    QString smsCode(const QString &number);
    bool queueMessage(const QString &uid, const QString &text);
    bool shiftClock(qint64 seconds);
    // Credits coins through the ledger and sets a user's price (`price_option`).
    bool creditCoins(const QString &uid, qint64 coins);
    bool setPrice(const QString &uid, const QString &price);
    // `from` asks `to` for an appointment on `day` ("yyyy-MM-dd" in Shanghai) for `coins`, with
    // the whole form the client sends (dinner, 18:00 to 21:00, at 人民广场); answers the new
    // appointment's id, or an empty text (with a warning) when the service refused.
    QString askAppointment(
        const Account &from, const Account &to, const QString &day, const QString &coins = QStringLiteral("10"));
    // Creates people directly (/dev/people), without SMS or password: each JSON object may
    // carry nickname, sex, age, height, weight, city, signature, credit, lat, lng,
    // active_time (ms), the profile keys (item_option ...) and hide_profile. Answers each
    // one's uid and session token, in order; empty when it fails.
    QList<Account> seedPeople(const QJsonArray &people);
    // `count` random people within `radiusKm` of the point, in one transaction.
    bool seedRandomPeople(int count, double lat, double lng, double radiusKm);

    // A request as the client sends it: the eight common parameters in the query (with
    // `token` as usertoken), the own parameters as a URL-encoded POST body (a GET when there
    // are none). Answers the reply object, empty when the reply is not a JSON object.
    QJsonObject post(const QString &path, const Params &params = {}, const QString &token = {});
    // Several requests as `post` sends them, each on a connection of its own, without waiting
    // for one another: a call goes out `afterMs` after the first (for races). Answers the
    // replies in the order of the calls.
    struct Call {
        QString path;
        Params params;
        QString token;
        int afterMs = 0;
    };
    QList<Reply> postTogether(const QList<Call> &calls);
    // The same with a JPEG as the multipart part "file".
    QJsonObject upload(const QString &path, const Params &params, const QByteArray &jpeg, const QString &token = {});
    // Full control: method, path with any query, raw body.
    Reply request(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
        const QByteArray &contentType = {});
    Reply lastReply() const { return m_last; }

    // Registers a new account (user_check, user_sms, /dev/sms, user_new) and answers its
    // uid and session token; an invalid Account when any step fails.
    Account registerUser(const QString &number, const QString &password = QStringLiteral("secret123"),
        const QString &sex = QStringLiteral("1"));
    Account login(const QString &number, const QString &password = QStringLiteral("secret123"));

    // Signs `account` in at a social stand-in ("sina" or "qq") as its sign-in page does and
    // answers the user id (uid / openid) and access token from the landing address; both
    // empty when it fails.
    QPair<QString, QString> socialSignIn(const QString &service, const QString &account);

    // A small real JPEG for upload tests.
    static QByteArray sampleJpeg(int width = 64, int height = 48);
    // The common query of a client request with `token` as usertoken.
    static QString commonQuery(const QString &token);

    // Stops the service with SIGTERM; answers whether it ended cleanly (exit code 0).
    bool stop();
    // Ends it at once with SIGKILL, as a crash would.
    void kill();

    // The store the tests run on, from ZV_TEST_STORE.
    static bool onPostgres();
    // "--database URL" of this service, or "" on SQLite.
    QString databaseUrl() const { return m_databaseUrl; }
    // A connection named `name` to this service's store (the caller removes it); SQL in the
    // tests keeps to what both engines read alike.
    QSqlDatabase openDatabase(const QString &name, bool readOnly = false) const;

private:
    static Reply readReply(QNetworkReply *reply);
    void start(bool dev, const QStringList &extraArgs, const QStringList &launcher = {});
    bool createDatabase();
    void dropDatabase();
    Reply send(
        const QByteArray &method, const QString &pathAndQuery, const QByteArray &body, const QByteArray &contentType);

    QTemporaryDir m_dataDir;
    QString m_dataPath;
    QString m_databaseUrl;
    QString m_databaseName; // the PostgreSQL database this fixture made and drops
    QProcess m_process;
    QNetworkAccessManager m_network;
    QString m_base;
    quint16 m_port = 0;
    QByteArray m_stderr;
    Reply m_last;
};
