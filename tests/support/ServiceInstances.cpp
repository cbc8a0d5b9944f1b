#include "ServiceInstances.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

ZVServiceInstances::ZVServiceInstances(int *argc, char **argv, bool dev, const QStringList &extraArgs)
{
    int instances = 1;
    QString store = QStringLiteral("sqlite");
    QStringList args = extraArgs;
    int handlerThreads = 0;
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const QByteArray arg = argv[i];
        if ((arg == "--database" || arg == "--instances" || arg == "--handler-threads") && i + 1 < *argc) {
            if (arg == "--database")
                store = QString::fromLatin1(argv[i + 1]);
            else if (arg == "--instances")
                instances = std::max(1, std::atoi(argv[i + 1]));
            else
                handlerThreads = std::max(1, std::atoi(argv[i + 1]));
            ++i;
            continue;
        }
        argv[kept++] = argv[i];
    }
    *argc = kept;
    if (store != QLatin1String("sqlite") && store != QLatin1String("postgresql")) {
        std::fprintf(stderr, "--database wants sqlite or postgresql\n");
        return;
    }
    qputenv("ZV_TEST_STORE", store.toLatin1());
    if (handlerThreads > 0)
        args << QStringLiteral("--handler-threads") << QString::number(handlerThreads);
    m_handlerThreads = handlerThreads;
    m_instances.push_back(std::make_unique<ZVServiceFixture>(dev, args));
    for (int i = 1; i < instances && m_instances.front()->isRunning(); ++i)
        m_instances.push_back(std::make_unique<ZVServiceFixture>(*m_instances.front(), args));
}

ZVServiceInstances::~ZVServiceInstances()
{
    while (!m_instances.empty())
        m_instances.pop_back();
}

bool ZVServiceInstances::isRunning() const
{
    if (m_instances.empty())
        return false;
    for (const auto &instance : m_instances) {
        if (!instance->isRunning())
            return false;
    }
    return true;
}

QString ZVServiceInstances::describe() const
{
    return QStringLiteral("%1, %2 instance%3, %4")
        .arg(ZVServiceFixture::onPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))
        .arg(count())
        .arg(count() == 1 ? QString() : QStringLiteral("s"))
        .arg(m_handlerThreads > 0 ? QStringLiteral("%1 handler thread%2")
                                        .arg(m_handlerThreads)
                                        .arg(m_handlerThreads == 1 ? QString() : QStringLiteral("s"))
                                  : QStringLiteral("handler threads: the cores"));
}

ZVBlockingConnection::ZVBlockingConnection(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

ZVBlockingConnection::~ZVBlockingConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ZVBlockingConnection::exchange(const std::string &request)
{
    if (m_fd < 0 || ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return 0;
    while (true) {
        const auto headEnd = m_buffer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = m_buffer.substr(0, headEnd);
            std::size_t length = 0;
            const auto at = head.find("Content-Length: ");
            if (at != std::string::npos)
                length = std::stoul(head.substr(at + 16));
            if (m_buffer.size() >= headEnd + 4 + length) {
                const int status = std::atoi(m_buffer.c_str() + 9);
                m_buffer.erase(0, headEnd + 4 + length);
                return status;
            }
        }
        char chunk[16384];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (got <= 0)
            return 0;
        m_buffer.append(chunk, std::size_t(got));
    }
}

std::string ZVBlockingConnection::post(const QString &path, const QString &token, const QByteArray &body)
{
    const QByteArray target = "/" + path.toUtf8() + "?" + ZVServiceFixture::commonQuery(token).toUtf8();
    return ("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
        .toStdString();
}
