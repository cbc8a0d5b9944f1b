/*
 * Passes URLs between two starts of the client over a local socket. claimOrHandOver() first tries
 * to reach a running client and listens itself only when that fails. On the listening side each
 * connection's bytes go from readFrom() through consume() to takeUrls(), which calls the URL
 * handler line by line. finishConnection() takes the last bytes, calls the activation handler and
 * releases the socket. Set the handlers before the event loop delivers connections, as URLs that
 * arrive without one are dropped.
 */
#include "UrlSchemeRouter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform {

namespace {
// Bounds each blocking step of a hand-over separately: connecting, writing and disconnecting.
constexpr int kHandOverWaitMs = 1000;
// Each connection's state is kept on its socket as properties and goes away with it. A count of -1
// marks a connection that has been given up.
const char *kBufferProperty = "_zv_router_buffer";
const char *kCountProperty = "_zv_router_count";
const char *kDoneProperty = "_zv_router_done";

// Only the user who runs the client may hand it URLs, and URLs go only to a client that user
// runs. The socket's folder already keeps others out; the peer's credentials say so for
// certain (for a listener, they are those of whoever called listen()).
bool peerIsThisUser(QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    struct ucred cred { };
    socklen_t len = sizeof(cred);
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0)
        return false;
    return cred.uid == getuid();
#else
    Q_UNUSED(socket);
    return true;
#endif
}
} // namespace

UrlSchemeRouter::UrlSchemeRouter(QObject *parent)
    : QObject(parent)
    , m_serverName(defaultServerName())
{
}

UrlSchemeRouter::~UrlSchemeRouter()
{
    if (m_server)
        m_server->close();
}

QString UrlSchemeRouter::defaultServerName(const QString &name)
{
    // Read directly: Qt's runtime location falls back to a folder under /tmp.
    const QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !isPrivateFolder(dir))
        return {};
    return dir + QLatin1Char('/') + name + QStringLiteral(".sock");
}

bool UrlSchemeRouter::isPrivateFolder(const QString &path)
{
#ifdef Q_OS_LINUX
    struct stat st { };
    // lstat() does not follow a link, so a link to a private folder fails the S_ISDIR test below.
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 0777) == 0700;
#else
    Q_UNUSED(path);
    return false;
#endif
}

QList<QUrl> UrlSchemeRouter::urlsFromArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    // Index 0 is the program's own name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a.startsWith(QLatin1Char('-')) || !a.contains(QLatin1String("://")))
            continue;
        const QUrl url(a, QUrl::StrictMode);
        if (url.isValid() && !url.scheme().isEmpty())
            urls << url;
    }
    return urls;
}

UrlSchemeRouter::Role UrlSchemeRouter::claimOrHandOver(const QList<QUrl> &urls)
{
    if (m_server)
        return Role::Primary;
    // Checked again here because setServerName() accepts any path.
    if (m_serverName.isEmpty() || !isPrivateFolder(QFileInfo(m_serverName).absolutePath())) {
        qWarning().noquote() << "url hand-over off: no private runtime folder for" << m_serverName;
        return Role::Primary;
    }
    // Connecting comes first: a live listener answers, while a leftover socket file refuses.
    // Listening first could not tell the two apart, as it fails on both.
    if (handOver(urls))
        return Role::HandedOver;
    if (listen())
        return Role::Primary;
    // Someone may have claimed it between our two tries; otherwise the socket is a leftover.
    if (handOver(urls))
        return Role::HandedOver;
    // Reached only after two failed hand-overs and a failed listen(). Removing the file any
    // earlier could cut off a running client from later starts.
    QLocalServer::removeServer(m_serverName);
    if (!listen())
        qWarning().noquote() << "url hand-over unavailable:" << m_serverName;
    return Role::Primary;
}

bool UrlSchemeRouter::listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_serverName)) {
        delete server;
        return false;
    }
    // Set only once listening works, so isPrimary() stays false when the hand-over is unavailable.
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &UrlSchemeRouter::acceptConnections);
    return true;
}

bool UrlSchemeRouter::handOver(const QList<QUrl> &urls)
{
    QLocalSocket socket;
    socket.connectToServer(m_serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(kHandOverWaitMs))
        return false;
    // Tested before anything is written, so another user's listener sees no URL.
    if (!peerIsThisUser(&socket)) {
        socket.abort();
        return false;
    }
    QByteArray out;
    for (const QUrl &url : urls) {
        const QByteArray line = url.toEncoded();
        // The limit matches the receiver's, and a newline inside a URL would split it in two
        // there. Such URLs are left out and the rest still go.
        if (line.size() <= kMaxLineLength && !line.contains('\n'))
            out += line + '\n';
    }
    // With nothing to send, the connection is just opened and closed, which asks the running
    // client to come to the front.
    if (!out.isEmpty()) {
        socket.write(out);
        if (!socket.waitForBytesWritten(kHandOverWaitMs))
            return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kHandOverWaitMs);
    return true;
}

void UrlSchemeRouter::acceptConnections()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsThisUser(socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finishConnection(socket); });
        // Bytes, and even the disconnect, may have come before the signals were connected and
        // would not be signalled again. Both are therefore checked by hand; finishConnection()
        // ignores a second call.
        readFrom(socket);
        if (socket->state() == QLocalSocket::UnconnectedState)
            finishConnection(socket);
    }
}

void UrlSchemeRouter::readFrom(QLocalSocket *socket)
{
    if (socket->isOpen())
        consume(socket, socket->readAll(), false);
}

bool UrlSchemeRouter::takeUrls(
    QByteArray &buffer, bool atEnd, int &count, const std::function<void(const QUrl &)> &handler)
{
    // A last line without its newline still counts.
    if (atEnd && !buffer.isEmpty())
        buffer += '\n';
    qsizetype newline;
    while (count <= kMaxUrlsPerConnection && (newline = buffer.indexOf('\n')) >= 0) {
        const QByteArray line = buffer.left(newline).trimmed();
        buffer.remove(0, newline + 1);
        if (line.isEmpty() || line.size() > kMaxLineLength)
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (!url.isValid() || url.scheme().isEmpty())
            continue;
        // Only valid URLs count. The seventeenth raises the count to 17 and ends the connection's
        // turn, though the first sixteen have already reached the handler.
        if (++count > kMaxUrlsPerConnection)
            break;
        if (handler)
            handler(url);
    }
    // What remains is an unfinished line; past 4096 bytes it is refused, which keeps a peer that
    // sends no newline from growing the buffer without end.
    return count <= kMaxUrlsPerConnection && buffer.size() <= kMaxLineLength;
}

void UrlSchemeRouter::consume(QLocalSocket *socket, const QByteArray &bytes, bool atEnd)
{
    // A property not yet set reads as 0, so a new connection needs no setup.
    int count = socket->property(kCountProperty).toInt();
    if (count < 0)
        return;
    QByteArray buffer = socket->property(kBufferProperty).toByteArray() + bytes;
    if (!takeUrls(buffer, atEnd, count, m_urlHandler)) {
        // Not one of ours: drop it and hear nothing more from it.
        socket->setProperty(kCountProperty, -1);
        socket->setProperty(kBufferProperty, QByteArray());
        // Not from inside its own read notification: the socket is still reading.
        QMetaObject::invokeMethod(
            socket, [socket] { socket->abort(); }, Qt::QueuedConnection);
        return;
    }
    socket->setProperty(kBufferProperty, buffer);
    socket->setProperty(kCountProperty, count);
}

void UrlSchemeRouter::finishConnection(QLocalSocket *socket)
{
    if (socket->property(kDoneProperty).toBool())
        return;
    // Set before the last read, so a disconnect signalled during the work below cannot start it
    // again.
    socket->setProperty(kDoneProperty, true);
    if (socket->property(kCountProperty).toInt() >= 0) {
        consume(socket, socket->isOpen() ? socket->readAll() : QByteArray(), true);
        // Asked again because the final consume() may have given the connection up. The handler
        // runs after any clean close, whether or not URLs came with it.
        if (socket->property(kCountProperty).toInt() >= 0 && m_activationHandler)
            m_activationHandler();
    }
    socket->deleteLater();
}

} // namespace Platform
