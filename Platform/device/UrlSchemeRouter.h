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

    // The per-user socket: $XDG_RUNTIME_DIR/<name>.sock, or empty when there is no runtime
    // folder or it is not private (see isPrivateFolder). Never the shared temporary folder,
    // where another user could claim the name first. `name` keeps profiles apart.
    static QString defaultServerName(const QString &name = QStringLiteral("zelvo"));
    // A real folder (not a link) owned by this user that nobody else may enter (mode 0700).
    static bool isPrivateFolder(const QString &path);
    void setServerName(const QString &serverName) { m_serverName = serverName; }
    QString serverName() const { return m_serverName; }

    // Arguments that read as URLs with a scheme ("scheme://..."), in order; options are skipped.
    static QList<QUrl> urlsFromArguments(const QStringList &arguments);

    // Takes the complete lines of `buffer` (all of it when `atEnd`) as handed URLs, counting
    // them in `count`, and calls `handler` for each. False when the peer is not one of ours (a
    // line too long, too many URLs): nothing more should be heard from it.
    static bool takeUrls(QByteArray &buffer, bool atEnd, int &count, const std::function<void(const QUrl &)> &handler);

    // Becomes the running client, or hands `urls` to the one already running. A stale socket
    // left by a client that crashed is cleared. URLs only go to a listener run by this user.
    // Without a server name in a private folder the client runs without the hand-over
    // (Primary, but isPrimary() is false).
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
