/*
 * Plays the server side of HTTP over loopback sockets, answering from a script. Bytes of each
 * connection gather in its own buffer; once a whole request is there, process() parses it, picks a
 * reply and hands both through answer() to finishWith(), which writes to the socket. The busy flag
 * keeps one request per connection in flight, so requests sent back to back are answered in order.
 * Delays and drips run on Platform::Clock, while socket traffic needs a running event loop. A
 * reply has to be queued before the request it is meant for is read.
 */
#include "ScriptedPeer.h"

#include "Clock.h"
#include "MultipartParser.h"
#include "TestEnvironment.h"

#include <QLocale>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>

namespace ZVTest {

namespace {

// The C locale keeps day and month names English whatever the machine's locale is. The quoted GMT
// is literal text, so the time must be turned to UTC first.
QByteArray httpDate(const QDateTime &when)
{
    return QLocale::c().toString(when.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

// Splits before decoding, so an escaped %26 or %3D stays inside its value. Only the first '='
// divides: "a=1=2&b" gives (a, "1=2") and (b, "").
QList<QPair<QString, QString>> decodePairs(const QByteArray &encoded, bool plusIsSpace)
{
    QList<QPair<QString, QString>> out;
    if (encoded.isEmpty())
        return out;
    for (QByteArray item : encoded.split('&')) {
        // Has to come before percent-decoding, or a real plus sent as %2B would turn into a space
        // as well.
        if (plusIsSpace)
            item.replace('+', ' ');
        const qsizetype eq = item.indexOf('=');
        const QByteArray name = eq < 0 ? item : item.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : item.mid(eq + 1);
        out.append({ QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value) });
    }
    return out;
}

// Decodes a chunked body. Returns false while incomplete.
bool dechunk(const QByteArray &data, qsizetype from, QByteArray *body, qsizetype *end)
{
    // Starts over from the first chunk on each call, which is why the body is cleared. For
    // "5\r\nhello\r\n0\r\n\r\n" the body is "hello" and *end lands 15 bytes after `from`.
    qsizetype pos = from;
    body->clear();
    while (true) {
        const qsizetype lineEnd = data.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal, and a chunk extension after ';' is dropped. A size that does
        // not parse also returns false, so the caller treats it like an incomplete body.
        const qsizetype size = data.mid(pos, lineEnd - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok)
            return false;
        pos = lineEnd + 2;
        if (size == 0) {
            const qsizetype trailerEnd = data.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            *end = trailerEnd + 2;
            return true;
        }
        // The 2 is the line break that closes the chunk data; without waiting for it, the next
        // size line would be looked for too early.
        if (data.size() < pos + size + 2)
            return false;
        body->append(data.mid(pos, size));
        pos += size + 2;
    }
}

} // namespace

// The first header of that name wins when it is repeated. An empty result can also mean a header
// sent with no value; hasHeader() tells the two apart.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QList<QPair<QString, QString>> RecordedRequest::queryItems() const
{
    return decodePairs(query, false);
}

QList<QPair<QString, QString>> RecordedRequest::formItems() const
{
    return decodePairs(body, true);
}

QStringList RecordedRequest::queryNames() const
{
    QStringList names;
    for (const auto &item : queryItems())
        names << item.first;
    return names;
}

// The boundary comes from the request's own Content-Type header, so the parts depend on that
// header as well as on the body.
QList<RecordedRequest::Part> RecordedRequest::multipartParts() const
{
    QList<Part> parts;
    for (const MultipartParser::Part &part : MultipartParser::parse(body, header("Content-Type")))
        parts.append({ part.name, part.fileName, part.contentType, part.body });
    return parts;
}

ScriptedReply ScriptedReply::json(const QByteArray &body, int status)
{
    return text(body, "application/json; charset=utf-8", status);
}

ScriptedReply ScriptedReply::text(const QByteArray &body, const QByteArray &contentType, int status)
{
    ScriptedReply r;
    r.status = status;
    // Any status but 200 gets the placeholder reason "Status"; set `reason` on the returned reply
    // where the wording matters.
    r.reason = status == 200 ? QByteArray("OK") : QByteArray("Status");
    r.body = body;
    r.headers.append({ "Content-Type", contentType });
    return r;
}

ScriptedReply ScriptedReply::hang()
{
    ScriptedReply r;
    r.action = Action::Hang;
    return r;
}

ScriptedReply ScriptedReply::close()
{
    ScriptedReply r;
    r.action = Action::Close;
    return r;
}

ScriptedReply ScriptedReply::reset()
{
    ScriptedReply r;
    r.action = Action::Reset;
    return r;
}

ScriptedReply ScriptedReply::raw(const QByteArray &bytes, bool keepOpen)
{
    ScriptedReply r;
    r.action = Action::Raw;
    r.body = bytes;
    r.keepOpen = keepOpen;
    return r;
}

ScriptedReply ScriptedReply::trickle(const QByteArray &head, const QByteArray &drip, double interval)
{
    // Joined into one raw body, with trickleFrom marking where the slow part begins. An interval
    // of 0 makes finishWith() send it all at once and close.
    ScriptedReply r = raw(head + drip);
    r.trickleInterval = interval;
    r.trickleFrom = head.size();
    return r;
}

ScriptedReply &ScriptedReply::withHeader(const QByteArray &name, const QByteArray &value)
{
    headers.append({ name, value });
    return *this;
}

ScriptedReply &ScriptedReply::withDate(const QDateTime &when)
{
    date = when;
    // Undoes an earlier withoutDate(). A non-empty rawDate still takes precedence over this date.
    omitDate = false;
    return *this;
}

ScriptedReply &ScriptedReply::withoutDate()
{
    omitDate = true;
    return *this;
}

ScriptedPeer::ScriptedPeer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_default(ScriptedReply::json(R"({"status":0})"))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedPeer::onNewConnection);
    // Port 0 lets the system choose a free one, so peers can run side by side; port() is
    // meaningful only after this succeeds.
    m_server->listen(QHostAddress::LocalHost, 0);
}

ScriptedPeer::~ScriptedPeer()
{
    for (auto it = m_connectionsBySocket.begin(); it != m_connectionsBySocket.end(); ++it) {
        // abort() emits disconnected, and that handler removes the entry from the hash being
        // walked here. Cutting the signals first keeps the iterator valid.
        it.key()->disconnect(this);
        it.key()->abort();
    }
}

bool ScriptedPeer::isListening() const
{
    return m_server->isListening();
}

quint16 ScriptedPeer::port() const
{
    return m_server->serverPort();
}

QString ScriptedPeer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void ScriptedPeer::enqueue(const ScriptedReply &reply)
{
    m_queue.append(reply);
}

void ScriptedPeer::setDefaultReply(const ScriptedReply &reply)
{
    m_default = reply;
}

void ScriptedPeer::clear()
{
    m_queue.clear();
    m_requests.clear();
    // Restarts the count that waitForRequests() compares with. The default reply, the responder,
    // open connections and their numbering stay as they are.
    m_seen = 0;
}

bool ScriptedPeer::waitForRequests(int count, int timeoutMs) const
{
    return waitFor([this, count] { return m_seen >= count; }, timeoutMs);
}

void ScriptedPeer::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        Connection c;
        c.socket = socket;
        c.number = ++m_connections;
        // Must be in the hash before any reading, since onReadyRead() ignores sockets it cannot
        // find there.
        m_connectionsBySocket.insert(socket, c);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connectionsBySocket.remove(socket);
            socket->deleteLater();
        });
        // Bytes that came in before readyRead was connected would raise no signal here, so they
        // are picked up by hand.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void ScriptedPeer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_connectionsBySocket.find(socket);
    if (it == m_connectionsBySocket.end())
        return;
    // Stored even while a reply is pending; process() then returns at once and the bytes wait for
    // finishWith() to resume it.
    it->buffer += socket->readAll();
    process(socket);
}

void ScriptedPeer::process(QTcpSocket *socket)
{
    while (true) {
        // Looked up afresh each round: answering may close the connection.
        auto found = m_connectionsBySocket.find(socket);
        if (found == m_connectionsBySocket.end() || found->busy)
            return;
        Connection &c = *found;
        const qsizetype headEnd = c.buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        RecordedRequest request;
        request.connection = c.number;
        const QList<QByteArray> lines = c.buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        const qsizetype q = request.target.indexOf('?');
        request.path = q < 0 ? request.target : request.target.left(q);
        request.query = q < 0 ? QByteArray() : request.target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const qsizetype colon = line.indexOf(':');
            // Lines without a colon, or with nothing before it, are skipped.
            if (colon > 0)
                request.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
        }
        const qsizetype bodyStart = headEnd + 4;
        qsizetype end = bodyStart;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            // Nothing has been taken from the buffer yet, so returning here only waits; the head
            // is parsed again when more bytes arrive.
            if (!dechunk(c.buffer, bodyStart, &request.body, &end))
                return;
        } else {
            // A missing header reads as 0, which means a request without a body.
            const qsizetype length = request.header("Content-Length").toLongLong();
            if (c.buffer.size() < bodyStart + length)
                return;
            request.body = c.buffer.mid(bodyStart, length);
            end = bodyStart + length;
        }
        // Removes exactly this request. Whatever is left is the start of the next one on the same
        // connection.
        c.buffer.remove(0, end);

        // The reply is settled before requestReceived goes out, so a slot that queues another one
        // affects the next request, not this one.
        ScriptedReply reply = m_default;
        if (!m_queue.isEmpty())
            reply = m_queue.takeFirst();
        else if (m_responder)
            reply = m_responder(request);
        ++m_seen;
        if (m_recording)
            m_requests.append(request);
        // Set before the signal: a slot may spin the event loop, and bytes read meanwhile must not
        // start a second request ahead of this answer.
        c.busy = true;
        Q_EMIT requestReceived();
        answer(socket, request, reply);
    }
}

// Writes one byte, then schedules itself with the remainder. For "ab" at 2 seconds, 'a' goes at 0,
// 'b' at 2 and the close follows at 4.
void ScriptedPeer::trickle(QTcpSocket *socket, const QByteArray &rest, double interval)
{
    if (rest.isEmpty()) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(rest.left(1));
    // The client may hang up between two bytes, which deletes the socket; the guard then ends the
    // chain.
    QPointer<QTcpSocket> guard(socket);
    Platform::Clock::instance().schedule(
        interval,
        [this, guard, rest, interval] {
            if (guard)
                trickle(guard, rest.mid(1), interval);
        },
        this);
}

void ScriptedPeer::answer(QTcpSocket *socket, const RecordedRequest &request, const ScriptedReply &reply)
{
    // Leaves busy set, so later requests on this connection are buffered but never processed.
    if (reply.action == ScriptedReply::Action::Hang)
        return;
    // Only ordinary replies honour `delay`; Close, Reset and Raw act at once.
    if (reply.action == ScriptedReply::Action::Respond && reply.delay > 0) {
        QPointer<QTcpSocket> guard(socket);
        Platform::Clock::instance().schedule(
            reply.delay,
            [this, guard, request, reply] {
                if (guard)
                    finishWith(guard, request, reply);
            },
            this);
        return;
    }
    finishWith(socket, request, reply);
}

void ScriptedPeer::finishWith(QTcpSocket *socket, const RecordedRequest &request, const ScriptedReply &reply)
{
    switch (reply.action) {
    case ScriptedReply::Action::Hang:
        return;
    case ScriptedReply::Action::Close:
        socket->disconnectFromHost();
        return;
    case ScriptedReply::Action::Reset:
        socket->abort();
        return;
    case ScriptedReply::Action::Raw:
        if (reply.trickleInterval > 0) {
            socket->write(reply.body.left(reply.trickleFrom));
            trickle(socket, reply.body.mid(reply.trickleFrom), reply.trickleInterval);
            return;
        }
        socket->write(reply.body);
        if (!reply.keepOpen)
            socket->disconnectFromHost();
        return;
    case ScriptedReply::Action::Respond:
        break;
    }
    bool closeAfter = request.header("Connection").toLower().contains("close");
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    if (!reply.omitDate) {
        out += "Date: ";
        if (!reply.rawDate.isEmpty())
            out += reply.rawDate;
        else
            out += httpDate(reply.date.value_or(Platform::Clock::instance().now()));
        out += "\r\n";
    }
    for (const auto &h : reply.headers) {
        if (h.first.compare("Connection", Qt::CaseInsensitive) == 0 && h.second.toLower().contains("close"))
            closeAfter = true;
        out += h.first + ": " + h.second + "\r\n";
    }
    // Tells the client where the body ends, which it needs when the connection stays open.
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (closeAfter)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
    if (closeAfter) {
        // Closes only after the bytes just written have gone out, unlike abort(), which discards
        // them.
        socket->disconnectFromHost();
        return;
    }
    // Looked up again because the entry goes away when the socket disconnects.
    auto it = m_connectionsBySocket.find(socket);
    if (it != m_connectionsBySocket.end()) {
        it->busy = false;
        // A delayed reply ends outside the loop in process(), so a request already waiting in the
        // buffer has to be started from here.
        if (!it->buffer.isEmpty())
            process(socket);
    }
}

} // namespace ZVTest
