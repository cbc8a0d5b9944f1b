#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace Platform {

// Keeps one running client per user. The first start claims a local socket in the user's
// private runtime folder; a later start (for example `zelvo zelvoapp://...` from the desktop's
// scheme handler) hands its URLs to the running client through that socket and ends.
//
// On the wire: UTF-8 lines, one URL each; a connection that closes without a URL asks the
// running client to come to the front.
class UrlSchemeRouter : public QObject {
    Q_OBJECT
public:
    enum class Role { Primary, HandedOver };

    static constexpr qsizetype kMaxLineLength = 4096;
    static constexpr int kMaxUrlsPerConnection = 16;

    explicit UrlSchemeRouter(QObject *parent = nullptr);
    ~UrlSchemeRouter() override;

    // The per-user socket: $XDG_RUNTIME_DIR/zelvo/<name>.sock, or a user-only folder under the
    // temporary folder when there is no runtime folder. `name` keeps profiles apart.
    static QString defaultServerName(const QString &name = QStringLiteral("zelvo"));
    void setServerName(const QString &serverName) { m_serverName = serverName; }
    QString serverName() const { return m_serverName; }

    // Arguments that read as URLs with a scheme ("scheme://..."), in order; options are skipped.
    static QList<QUrl> urlsFromArguments(const QStringList &arguments);

    // Becomes the running client, or hands `urls` to the one already running. A stale socket
    // left by a client that crashed is cleared.
    Role claimOrHandOver(const QList<QUrl> &urls);
    bool isPrimary() const { return m_server != nullptr; }

    // The running client hears each handed URL, and requests to come to the front.
    void setUrlHandler(std::function<void(const QUrl &)> handler) { m_urlHandler = std::move(handler); }
    void setActivationHandler(std::function<void()> handler) { m_activationHandler = std::move(handler); }

private:
    bool listen();
    bool handOver(const QList<QUrl> &urls);
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void consume(QLocalSocket *socket, const QByteArray &bytes, bool atEnd);
    void finishConnection(QLocalSocket *socket);

    QString m_serverName;
    QLocalServer *m_server = nullptr;
    std::function<void(const QUrl &)> m_urlHandler;
    std::function<void()> m_activationHandler;
};

} // namespace Platform
