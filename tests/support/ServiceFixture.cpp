/*
 * Runs the service binary as a child process on a store of its own or a shared one, and drives it
 * over HTTP for tests. The constructor settles the data folder and, on PostgreSQL, a database;
 * start() then launches the process and takes the base address from its first line of output. That
 * address, m_base, is the sign of readiness: while it is empty, send() and postTogether() return
 * blank replies without touching the network. Most helpers build a form, pass it to send() and
 * read the JSON envelope of the answer. The destructor ends the process before it drops the
 * database.
 */
#include "ServiceFixture.h"

#include <QUrlQuery>

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {
constexpr int StartTimeoutMs = 20000;
constexpr int RequestTimeoutMs = 20000;

// Real network traffic: spin the event loop (not the virtual clock) until done.
bool spinUntil(const std::function<bool()> &done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // The condition is tested before the deadline, so one that already holds succeeds whatever the
    // timeout.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Network replies advance only while events are processed. The 10 ms cap brings control
        // back to the condition even when events keep coming.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Names and values are encoded separately, so a '&', '=' or '+' inside a value cannot be taken for
// a separator or a space: {a, "1 2"}, {b, "x&y"} becomes a=1%202&b=x%26y. No parameters give an
// empty body.
QByteArray formEncode(const ZVServiceFixture::Params &params)
{
    QByteArray out;
    for (const auto &[name, value] : params) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}
} // namespace

QByteArray ZVServiceFixture::Reply::header(const QByteArray &name) const
{
    // The first match wins when a header is repeated. An absent header and one with an empty value
    // look the same to the caller.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

int ZVServiceFixture::Reply::status() const
{
    // Both 3 and "3" give 3. A blank reply has an empty object and so gives -1, which is why the
    // helpers that test for status 0 also report a timeout as failure.
    const QJsonValue s = json.value(QStringLiteral("status"));
    return s.isDouble() ? s.toInt() : (s.isString() ? s.toString().toInt() : -1);
}

bool ZVServiceFixture::onPostgres()
{
    // The match is exact: an unset variable or any other text means SQLite.
    return qEnvironmentVariable("ZV_TEST_STORE") == QLatin1String("postgresql");
}

namespace {
// A connection to the database a postgresql:// URL names.
QSqlDatabase openPostgres(const QString &name, const QString &databaseUrl)
{
    const QUrl url(databaseUrl);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(url.host());
    db.setPort(url.port(5432));
    db.setUserName(url.userName());
    // The URL's path starts with a slash that is not part of the name: "/zv_ab" names the database
    // zv_ab.
    db.setDatabaseName(url.path().mid(1));
    // The handle is returned even when opening fails; createDatabase() looks at isOpen() and
    // prints lastError() from it.
    db.open();
    return db;
}

// The cluster's maintenance database, where databases are made and dropped.
QSqlDatabase maintenance()
{
    const QString name = QStringLiteral("zv-fixture-maintenance");
    // Qt keeps connections by name, so creating and dropping share this one. Adding the same name
    // again would replace the connection under any query still using it.
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    return openPostgres(name, qEnvironmentVariable("ZV_TEST_DATABASE_URL"));
}

QSqlDatabase openStore(const QString &name, const QString &databaseUrl, const QString &dataDir, bool readOnly)
{
    // An empty URL is what marks a SQLite store throughout the fixture; start() leaves out
    // --database on the same test.
    if (databaseUrl.isEmpty()) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dataDir + QStringLiteral("/zelvo.sqlite"));
        // The service has the same file open. The busy timeout makes a statement wait up to five
        // seconds for a lock instead of failing at once.
        db.setConnectOptions(readOnly ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                      : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        db.open();
        return db;
    }
    return openPostgres(name, databaseUrl);
}
} // namespace

// On failure the reason is already printed to stdout and both the name and the URL stay empty. The
// constructor turns a false answer into the end of the test program.
bool ZVServiceFixture::createDatabase()
{
    const QString cluster = qEnvironmentVariable("ZV_TEST_DATABASE_URL");
    if (cluster.isEmpty()) {
        std::fprintf(stdout,
            "SKIP: no PostgreSQL cluster in this test session (ZV_TEST_DATABASE_URL is unset: run "
            "the tests through scripts/with-test-session.sh with postgresql-15 installed)\n");
        return false;
    }
    QSqlDatabase db = maintenance();
    if (!db.isOpen()) {
        std::fprintf(stdout, "SKIP: cannot reach the test session's PostgreSQL cluster: %s\n",
            qPrintable(db.lastError().text()));
        return false;
    }
    // Id128 gives 32 hex digits without braces or dashes, so the name is a plain SQL identifier of
    // 35 characters. That matters because it is put into the CREATE and DROP statements unquoted;
    // the random part keeps parallel tests apart.
    m_databaseName = QStringLiteral("zv_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString templateName = qEnvironmentVariable("ZV_TEST_DATABASE_TEMPLATE", QStringLiteral("zelvo_template"));
    QSqlQuery query(db);
    // Several tests copy the template at once; PostgreSQL then refuses a copy now and then.
    bool made = false;
    // At most 20 tries with 100 ms after each failure, so about two seconds of pauses before
    // giving up.
    for (int attempt = 0; attempt < 20 && !made; ++attempt) {
        made = query.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_databaseName, templateName));
        if (!made)
            QThread::msleep(100);
    }
    if (!made) {
        std::fprintf(stdout, "SKIP: cannot create a test database: %s\n", qPrintable(query.lastError().text()));
        // An empty name tells dropDatabase() that there is nothing to remove.
        m_databaseName.clear();
        return false;
    }
    // Only the path changes, so the service reaches the same cluster with the same user: a path of
    // /postgres becomes /zv_ followed by the hex digits.
    QUrl url(cluster);
    url.setPath(QLatin1Char('/') + m_databaseName);
    m_databaseUrl = url.toString();
    return true;
}

void ZVServiceFixture::dropDatabase()
{
    // The name is set only in the fixture that made the database. A second instance copies the URL
    // but not the name, so its destructor leaves the shared database alone.
    if (m_databaseName.isEmpty())
        return;
    QSqlQuery query(maintenance());
    // PostgreSQL refuses to drop a database that still has sessions. FORCE ends them, for example
    // a connection from openDatabase() that a test has left open.
    query.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName));
    m_databaseName.clear();
}

QSqlDatabase ZVServiceFixture::openDatabase(const QString &name, bool readOnly) const
{
    return openStore(name, m_databaseUrl, m_dataPath, readOnly);
}

ZVServiceFixture::ZVServiceFixture(bool dev, const QStringList &extraArgs, const QStringList &launcher)
{
    m_dataPath = m_dataDir.path();
    if (onPostgres() && !createDatabase()) {
        // _Exit runs no destructors or exit handlers and need not flush stdio, so the printed
        // reason could be lost without this flush.
        std::fflush(stdout);
        std::_Exit(77);
    }
    start(dev, extraArgs, launcher);
}

// The store is borrowed: `first` must outlive this instance, because its destructor removes the
// folder and the database used here. The new service runs with --dev.
ZVServiceFixture::ZVServiceFixture(
    const ZVServiceFixture &first, const QStringList &extraArgs, const QStringList &launcher)
{
    m_dataPath = first.m_dataPath;
    m_databaseUrl = first.m_databaseUrl;
    start(true, extraArgs, launcher);
}

void ZVServiceFixture::start(bool dev, const QStringList &extraArgs, const QStringList &launcher)
{
    // Port 0 lets the system pick a free port, so fixtures can run side by side; the real number
    // is read back from the service's output below.
    QStringList args { QStringLiteral("--listen"), QStringLiteral("127.0.0.1:0"), QStringLiteral("--data-dir"),
        m_dataPath };
    if (!m_databaseUrl.isEmpty())
        args << QStringLiteral("--database") << m_databaseUrl;
    if (dev)
        args << QStringLiteral("--dev");
    args << extraArgs;

    // This is a copy, so the iteration count is lowered for the child only, and a value already
    // set in the test's environment is kept.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Strong password hashing is slow by design; tests need many accounts quickly.
    if (!env.contains(QStringLiteral("ZELVO_SERVICE_PBKDF2_ITERATIONS")))
        env.insert(QStringLiteral("ZELVO_SERVICE_PBKDF2_ITERATIONS"), QStringLiteral("1000"));
    m_process.setProcessEnvironment(env);
    // Drain stderr as it comes so a chatty service never blocks on a full pipe.
    QObject::connect(
        &m_process, &QProcess::readyReadStandardError, [this] { m_stderr += m_process.readAllStandardError(); });
    // ZELVO_SERVICE_BINARY runs the same tests against another build (say, an older one).
    const QString binary = env.value(QStringLiteral("ZELVO_SERVICE_BINARY"), QStringLiteral(ZV_SERVICE_BINARY));
    if (launcher.isEmpty()) {
        m_process.setProgram(binary);
    } else {
        m_process.setProgram(launcher.first());
        // With the launcher {"prlimit", "--nofile=64"} the program is prlimit and its arguments
        // are --nofile=64, the service's path, then the service's own arguments.
        args = launcher.mid(1) + QStringList { binary } + args;
    }
    m_process.setArguments(args);
    m_process.start();
    if (!m_process.waitForStarted(StartTimeoutMs)) {
        qWarning("ZVServiceFixture: cannot start %s", qPrintable(binary));
        // m_base stays empty, so isRunning() answers false and later requests come back blank.
        return;
    }

    // The first capture is the whole base address with its closing slash, to which paths are
    // appended directly; the second is the port. The anchors refuse a line with anything before or
    // after.
    static const QRegularExpression ready(QStringLiteral("^zelvo-service listening on (http://[^/]+:(\\d+)/)$"));
    QByteArray out;
    QDeadlineTimer deadline(StartTimeoutMs);
    // Leaving the Running state ends the wait early, so a service that exits at start-up does not
    // cost the full 20 seconds.
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(50);
        out += m_process.readAllStandardOutput();
        m_stderr += m_process.readAllStandardError();
        // Output can arrive in pieces, so it gathers in `out` until a newline completes the first
        // line. That line alone decides: the loop ends after it whether or not it matches.
        const qsizetype newline = out.indexOf('\n');
        if (newline < 0)
            continue;
        const auto match = ready.match(QString::fromUtf8(out.left(newline)).trimmed());
        if (match.hasMatch()) {
            m_base = match.captured(1);
            m_port = static_cast<quint16>(match.captured(2).toUInt());
        }
        break;
    }
    // Reached after a timeout, an early exit or an unexpected first line; the collected stderr
    // usually tells which.
    if (m_base.isEmpty())
        qWarning("ZVServiceFixture: the service did not report its address: %s", m_stderr.constData());
}

ZVServiceFixture::~ZVServiceFixture()
{
    // The process goes first so that it no longer uses the store. The temporary folder is removed
    // last, when the members are destroyed after this body.
    stop();
    dropDatabase();
}

void ZVServiceFixture::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.kill();
    // Waiting collects the ended process, so its state is NotRunning on return and the store can
    // be opened by another instance. A later stop() then answers false, since a killed process did
    // not exit normally.
    m_process.waitForFinished(5000);
}

bool ZVServiceFixture::stop()
{
    // A service that has already ended is judged by its recorded exit.
    if (m_process.state() == QProcess::NotRunning)
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
    m_process.terminate();
    // Ten seconds for an orderly end, then SIGKILL. Having needed that counts as failure even
    // though the process is gone.
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    m_stderr += m_process.readAllStandardError();
    // Both tests are needed: the exit code means something only after a normal exit.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

bool ZVServiceFixture::isRunning() const
{
    // A live process alone is not enough, as it may not be listening yet; a known address shows
    // that it has reported itself ready.
    return !m_base.isEmpty() && m_process.state() == QProcess::Running;
}

QByteArray ZVServiceFixture::errorOutput()
{
    // Each read empties the process's buffer, so the text is added to what start() and its signal
    // handler gathered. The result is all output so far, not just the new part.
    m_stderr += m_process.readAllStandardError();
    return m_stderr;
}

// The fixed text ends in "usertoken=" so that the encoded token completes it. An empty token still
// sends the parameter, with no value.
QString ZVServiceFixture::commonQuery(const QString &token)
{
    return QStringLiteral("packageName=com.zelvo.client&lan=zh-Hans&cty=CN&ua=Linux&sysVer=12&appVer=1.0.0&imei="
                          "00000000-0000-4000-8000-000000000000&usertoken=")
        + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

ZVServiceFixture::Reply ZVServiceFixture::send(
    const QByteArray &method, const QString &pathAndQuery, const QByteArray &body, const QByteArray &contentType)
{
    Reply result;
    if (m_base.isEmpty())
        return result;
    QNetworkRequest request(QUrl(m_base + pathAndQuery));
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    // Each request gets a connection of its own, so none is left idle for the next one to pick up
    // after the service has been stopped or killed.
    request.setRawHeader("Connection", "close");
    QNetworkReply *reply = m_network.sendCustomRequest(request, method, body);
    const bool done = spinUntil([reply] { return reply->isFinished(); }, RequestTimeoutMs);
    // Only a timeout comes this way, and m_last then keeps the previous answer. A refused
    // connection counts as finished: it passes through readReply() with HTTP status 0 and does
    // replace m_last.
    if (!done) {
        reply->abort();
        reply->deleteLater();
        return result;
    }
    result = readReply(reply);
    reply->deleteLater();
    m_last = result;
    return result;
}

ZVServiceFixture::Reply ZVServiceFixture::readReply(QNetworkReply *reply)
{
    Reply result;
    // Without an HTTP response the attribute is an invalid variant, which converts to 0.
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Reading takes the bytes out of the reply, so this can be done once per reply; the JSON below
    // is parsed from the saved copy.
    result.body = reply->readAll();
    for (const auto &pair : reply->rawHeaderPairs())
        result.headers.append(pair);
    result.json = QJsonDocument::fromJson(result.body).object();
    return result;
}

QList<ZVServiceFixture::Reply> ZVServiceFixture::postTogether(const QList<Call> &calls)
{
    // Sized up front so that result i belongs to call i. A call that never finishes keeps its
    // blank reply.
    QList<Reply> results(calls.size());
    if (m_base.isEmpty())
        return results;
    // One manager each: a manager opens at most six connections to one host at a time.
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QList<QNetworkReply *> replies;
    QElapsedTimer sent;
    sent.start();
    for (const Call &call : calls) {
        // Delays count from the common start, not from the call before: 0, 50, 50 sends one
        // request at once and two at about 50 ms. Calls should be listed by rising delay, since an
        // earlier time placed after a later one is already past. Earlier requests go on while this
        // waits.
        spinUntil([&] { return sent.elapsed() >= call.afterMs; }, call.afterMs + RequestTimeoutMs);
        QNetworkRequest request(QUrl(m_base + call.path + QLatin1Char('?') + commonQuery(call.token)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded; charset=utf-8");
        request.setRawHeader("Connection", "close");
        managers.push_back(std::make_unique<QNetworkAccessManager>());
        // A reply is a child of its manager, so the replies go when `managers` is destroyed on
        // return and need no deleteLater().
        replies.append(managers.back()->post(request, formEncode(call.params)));
    }
    // One time limit covers all the replies together, counted from the last one sent.
    spinUntil(
        [&] { return std::all_of(replies.cbegin(), replies.cend(), [](QNetworkReply *r) { return r->isFinished(); }); },
        RequestTimeoutMs);
    for (qsizetype i = 0; i < replies.size(); ++i) {
        if (replies[i]->isFinished())
            results[i] = readReply(replies[i]);
        else
            replies[i]->abort();
    }
    return results;
}

QPair<QString, QString> ZVServiceFixture::socialSignIn(const QString &service, const QString &account)
{
    // Any service name other than "sina" takes the qq form, path and id field.
    const bool sina = service == QLatin1String("sina");
    QUrlQuery form;
    const auto add = [&form](const QString &key, const QString &value) {
        // QUrlQuery leaves a '+' as it is, and a form reader would take that for a space. Encoding
        // first sends "a+b" as a%2Bb.
        form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    if (sina) {
        add(QStringLiteral("client_id"), QStringLiteral("1234567890"));
        add(QStringLiteral("redirect_uri"), m_base + QStringLiteral("web"));
    } else {
        add(QStringLiteral("client_id"), QStringLiteral("100000001"));
        add(QStringLiteral("scope"), QStringLiteral("add_t"));
    }
    add(QStringLiteral("account"), account);
    add(QStringLiteral("action"), QStringLiteral("allow"));
    QNetworkRequest request(
        QUrl(m_base + (sina ? QStringLiteral("sina/oauth2/authorize") : QStringLiteral("qq/oauth2.0/authorize"))));
    // The answer is the redirect itself: its fragment carries the token.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_network.post(request, form.toString(QUrl::FullyEncoded).toLatin1());
    if (!spinUntil([reply] { return reply->isFinished(); }, RequestTimeoutMs)) {
        reply->abort();
        reply->deleteLater();
        return {};
    }
    // The fragment has the shape of a query, so access_token=T&uid=U parses into its items.
    // Without a Location header it is empty, and so are both answers.
    const QUrlQuery fragment(QUrl::fromEncoded(reply->rawHeader("Location")).fragment(QUrl::FullyDecoded));
    reply->deleteLater();
    return { fragment.queryItemValue(sina ? QStringLiteral("uid") : QStringLiteral("openid")),
        fragment.queryItemValue(QStringLiteral("access_token")) };
}

ZVServiceFixture::Reply ZVServiceFixture::request(
    const QByteArray &method, const QString &pathAndQuery, const QByteArray &body, const QByteArray &contentType)
{
    return send(method, pathAndQuery, body, contentType);
}

QJsonObject ZVServiceFixture::post(const QString &path, const Params &params, const QString &token)
{
    const QString url = path + QLatin1Char('?') + commonQuery(token);
    if (params.isEmpty())
        return send("GET", url, {}, {}).json;
    return send("POST", url, formEncode(params), "application/x-www-form-urlencoded; charset=utf-8").json;
}

QJsonObject ZVServiceFixture::upload(
    const QString &path, const Params &params, const QByteArray &jpeg, const QString &token)
{
    // The boundary is fixed, so it must not occur in a value or in the image bytes, where it would
    // end the part early.
    const QByteArray boundary = "zvfixture7f3a9c";
    QByteArray body;
    // An empty line parts the headers from the data, and the line break before each boundary
    // belongs to the boundary, not to the data. Names are placed between the quotes unescaped, so
    // they must hold no quote or line break.
    for (const auto &[name, value] : params) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n"
            + value.toUtf8() + "\r\n";
    }
    body += "--" + boundary
        + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"image.jpg\"\r\nContent-Type: "
          "image/jpeg\r\n\r\n"
        + jpeg + "\r\n--" + boundary + "--\r\n";
    return send("POST", path + QLatin1Char('?') + commonQuery(token), body, "multipart/form-data; boundary=" + boundary)
        .json;
}

QString ZVServiceFixture::smsCode(const QString &number)
{
    const Reply r = send(
        "GET", QStringLiteral("dev/sms?username=") + QString::fromLatin1(QUrl::toPercentEncoding(number)), {}, {});
    // A missing step in the chain gives an empty string, which registerUser() takes as failure.
    // The code has to be a JSON string; a number would read as empty.
    return r.json.value(QStringLiteral("data")).toObject().value(QStringLiteral("sms_code")).toString();
}

bool ZVServiceFixture::queueMessage(const QString &uid, const QString &text)
{
    const Reply r = send("POST", QStringLiteral("dev/message"),
        formEncode({ { QStringLiteral("uid"), uid }, { QStringLiteral("msg"), text } }),
        "application/x-www-form-urlencoded");
    return r.status() == 0;
}

bool ZVServiceFixture::shiftClock(qint64 seconds)
{
    // The offset travels in the query and the body is empty.
    const Reply r = send("POST", QStringLiteral("dev/clock?offset=%1").arg(seconds), {}, {});
    return r.status() == 0;
}

bool ZVServiceFixture::creditCoins(const QString &uid, qint64 coins)
{
    const Reply r = send("POST", QStringLiteral("dev/coins"),
        formEncode({ { QStringLiteral("uid"), uid }, { QStringLiteral("coins"), QString::number(coins) } }),
        "application/x-www-form-urlencoded");
    return r.status() == 0;
}

bool ZVServiceFixture::setPrice(const QString &uid, const QString &price)
{
    const Reply r = send("POST", QStringLiteral("dev/price"),
        formEncode({ { QStringLiteral("uid"), uid }, { QStringLiteral("price"), price } }),
        "application/x-www-form-urlencoded");
    return r.status() == 0;
}

QString ZVServiceFixture::askAppointment(
    const Account &from, const Account &to, const QString &day, const QString &coins)
{
    const QJsonObject reply = post(QStringLiteral("Api/dating_event_ask"),
        { { QStringLiteral("uid_ask"), from.uid }, { QStringLiteral("uid_recv"), to.uid },
            { QStringLiteral("city"), QStringLiteral("上海") }, { QStringLiteral("item"), QStringLiteral("吃饭") },
            { QStringLiteral("place"), QStringLiteral("餐厅") }, { QStringLiteral("begintime"), QStringLiteral("18:00:00") },
            { QStringLiteral("endtime"), QStringLiteral("21:00:00") }, { QStringLiteral("begindate"), day },
            { QStringLiteral("enddate"), day }, { QStringLiteral("coins"), coins },
            { QStringLiteral("content"), QString() }, { QStringLiteral("address"), QStringLiteral("人民广场") } },
        from.token);
    // The default of -1 makes a missing or non-numeric status count as a refusal, as does the
    // empty object left by a timeout.
    if (reply.value(QStringLiteral("status")).toInt(-1) != 0) {
        qWarning("ZVServiceFixture: ask refused: %s", QJsonDocument(reply).toJson(QJsonDocument::Compact).constData());
        return {};
    }
    // Going through a variant accepts the id as a number or as text: 17 and "17" both give "17".
    return reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toVariant().toString();
}

QList<ZVServiceFixture::Account> ZVServiceFixture::seedPeople(const QJsonArray &people)
{
    // The whole array travels as compact JSON text in the single form field "people".
    const Reply r = send("POST", QStringLiteral("dev/people"),
        formEncode(
            { { QStringLiteral("people"), QString::fromUtf8(QJsonDocument(people).toJson(QJsonDocument::Compact)) } }),
        "application/x-www-form-urlencoded");
    QList<Account> accounts;
    if (r.status() != 0)
        return accounts;
    // The username is left empty here, so these accounts are used by uid and token.
    for (const QJsonValue &v : r.json.value(QStringLiteral("data")).toArray()) {
        Account account;
        account.uid = v.toObject().value(QStringLiteral("uid")).toString();
        account.token = v.toObject().value(QStringLiteral("usertoken")).toString();
        accounts.append(account);
    }
    return accounts;
}

bool ZVServiceFixture::seedRandomPeople(int count, double lat, double lng, double radiusKm)
{
    // The same endpoint as seedPeople(), but with a count in place of the list. Fixed notation
    // with six decimals keeps coordinates to about 0.1 m: 31.2304 is sent as 31.230400.
    const Reply r = send("POST", QStringLiteral("dev/people"),
        formEncode({ { QStringLiteral("count"), QString::number(count) },
            { QStringLiteral("lat"), QString::number(lat, 'f', 6) },
            { QStringLiteral("lng"), QString::number(lng, 'f', 6) },
            { QStringLiteral("radius_km"), QString::number(radiusKm) } }),
        "application/x-www-form-urlencoded");
    return r.status() == 0;
}

ZVServiceFixture::Account ZVServiceFixture::registerUser(
    const QString &number, const QString &password, const QString &sex)
{
    Account account;
    // Only the JSON number 0 compares equal; a missing status or the text "0" ends the
    // registration with an empty account.
    if (post(QStringLiteral("Api/user_check"), { { QStringLiteral("username"), number } })
            .value(QStringLiteral("status"))
        != QJsonValue(0))
        return account;
    if (post(QStringLiteral("Api/user_sms"), { { QStringLiteral("username"), number } }).value(QStringLiteral("status"))
        != QJsonValue(0))
        return account;
    // The code can be fetched only after user_sms has asked for one, and the lookup needs a
    // service started with --dev.
    const QString code = smsCode(number);
    if (code.isEmpty())
        return account;
    const QJsonObject reply = post(QStringLiteral("Api/user_new"),
        { { QStringLiteral("username"), number }, { QStringLiteral("sex"), sex },
            { QStringLiteral("password"), password }, { QStringLiteral("sms_code"), code },
            { QStringLiteral("token"), QString() } });
    // A refusal shows as missing data: uid and token stay empty and isValid() is false, even
    // though the username is filled in.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    account.uid = data.value(QStringLiteral("uid")).toString();
    account.token = data.value(QStringLiteral("usertoken")).toString();
    account.username = number;
    return account;
}

ZVServiceFixture::Account ZVServiceFixture::login(const QString &number, const QString &password)
{
    const QJsonObject reply = post(QStringLiteral("Api/user_login"),
        { { QStringLiteral("username"), number }, { QStringLiteral("password"), password },
            { QStringLiteral("token"), QString() } });
    // As in registerUser(), a refused login gives an account with a username but no uid or token.
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    Account account;
    account.uid = data.value(QStringLiteral("uid")).toString();
    account.token = data.value(QStringLiteral("usertoken")).toString();
    account.username = number;
    return account;
}

QByteArray ZVServiceFixture::sampleJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(32, 188, 181));
    QPainter painter(&image);
    // A white top-left quarter on a coloured ground, 32 by 24 pixels at the default size, makes
    // the picture more than one flat colour.
    painter.fillRect(0, 0, width / 2, height / 2, Qt::white);
    // Painting has to end before the image is saved, while the painter is still in scope.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}
