/*
 * Starts one or more service fixtures as the command line asks, and provides a small blocking HTTP
 * client to put load on them. The constructor strips its own options from argv, sets ZV_TEST_STORE
 * before it makes a fixture, pins the database side if asked, then starts the instances, the later
 * ones built from the first. A load thread builds its request text once with post() and passes it
 * to exchange() on a connection of its own, which keeps unread bytes between calls.
 */
#include "ServiceInstances.h"

#include <QDir>
#include <QFile>
#include <QProcess>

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
    int instanceCpus = 0;
    QString databaseCpus;
    // Counts from 1 so the program name in argv[0] stays in place.
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        const QByteArray arg = argv[i];
        // An option counts only as a separate word with a value after it. A trailing
        // `--instances`, or the form `--instances=4`, stays in argv for the next parser.
        if ((arg == "--database" || arg == "--instances" || arg == "--handler-threads" || arg == "--instance-cpus"
                || arg == "--database-cpus")
            && i + 1 < *argc) {
            // atoi gives 0 for text that is no number, so with the clamp "abc", "0" and "-3" all
            // become 1.
            if (arg == "--database")
                store = QString::fromLatin1(argv[i + 1]);
            else if (arg == "--instances")
                instances = std::max(1, std::atoi(argv[i + 1]));
            else if (arg == "--instance-cpus")
                instanceCpus = std::max(1, std::atoi(argv[i + 1]));
            else if (arg == "--database-cpus")
                databaseCpus = QString::fromLatin1(argv[i + 1]);
            else
                handlerThreads = std::max(1, std::atoi(argv[i + 1]));
            // Steps over the value as well, so it is not kept as an argument.
            ++i;
            continue;
        }
        // Closes the gaps in place; kept never passes i, so no unread argument is overwritten.
        // `prog --instances 4 --x` ends as `prog --x` with argc 2.
        argv[kept++] = argv[i];
    }
    *argc = kept;
    // Leaves without an instance, so isRunning() answers false. Check that before first() or
    // port(), which need at least one instance.
    if (store != QLatin1String("sqlite") && store != QLatin1String("postgresql")) {
        std::fprintf(stderr, "--database wants sqlite or postgresql\n");
        return;
    }
    qputenv("ZV_TEST_STORE", store.toLatin1());
    // An explicit `--handler-threads` wins: `--instance-cpus 4` alone gives 4 threads, together
    // with `--handler-threads 2` it gives 2.
    if (instanceCpus > 0 && handlerThreads == 0)
        handlerThreads = instanceCpus;
    if (handlerThreads > 0)
        args << QStringLiteral("--handler-threads") << QString::number(handlerThreads);
    m_handlerThreads = handlerThreads;
    m_instanceCpus = instanceCpus;
    m_databaseCpus = databaseCpus;
    if (!databaseCpus.isEmpty())
        pinDatabaseSide(databaseCpus);
    // Instance i runs on CPUs i*K .. i*K+K-1, as if each had a machine of K cores.
    const auto launcher = [instanceCpus](int i) {
        // The empty list means no launcher command in front of the service. With K = 2, instance 1
        // gets "2-3"; with K = 1, instance 3 gets "3-3", a range of one CPU.
        if (instanceCpus == 0)
            return QStringList();
        return QStringList { QStringLiteral("taskset"), QStringLiteral("-c"),
            QStringLiteral("%1-%2").arg(i * instanceCpus).arg(i * instanceCpus + instanceCpus - 1) };
    };
    // The first instance stands apart because the others are constructed from it. The loop gives
    // up once the first is not running; a later one that fails is still kept and shows in
    // isRunning().
    m_instances.push_back(std::make_unique<ZVServiceFixture>(dev, args, launcher(0)));
    for (int i = 1; i < instances && m_instances.front()->isRunning(); ++i)
        m_instances.push_back(std::make_unique<ZVServiceFixture>(*m_instances.front(), args, launcher(i)));
}

void ZVServiceInstances::pinDatabaseSide(const QString &cpus)
{
    // The benchmark itself (its load threads start later, from this one, and inherit it) and
    // the test session's PostgreSQL server with every process it has forked or will fork.
    const auto pin = [&cpus](qint64 pid) {
        // `-a` covers every thread the process already has; threads and children made afterwards
        // inherit the CPU set. A failure is only reported, and the run goes on unpinned.
        if (QProcess::execute(QStringLiteral("taskset"),
                { QStringLiteral("-a"), QStringLiteral("-cp"), cpus, QString::number(pid) })
            != 0)
            std::fprintf(stderr, "cannot pin process %lld to CPUs %s\n", static_cast<long long>(pid), qPrintable(cpus));
    };
    pin(qint64(::getpid()));
    QFile pidFile(qEnvironmentVariable("ZV_TEST_PG_DATA") + QStringLiteral("/postmaster.pid"));
    // Without a readable pid file just the benchmark process has been pinned, and the run
    // continues.
    if (!pidFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no PostgreSQL server of the test session to pin\n");
        return;
    }
    // PostgreSQL writes the server's process id on the first line of this file.
    const qint64 postmaster = pidFile.readLine().trimmed().toLongLong();
    pin(postmaster);
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(proc.filePath(entry) + QStringLiteral("/stat"));
        // Folders of /proc that are no process have no such file, and a process may end between
        // the listing and this open.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its last ')'.
        const QByteArray line = stat.readAll();
        // The 2 skips the bracket and the space after it. "812 (postgres: x) S 700 ..." leaves
        // "S", "700", ..., so index 1 is the parent's pid.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == postmaster)
            pin(entry.toLongLong());
    }
}

ZVServiceInstances::~ZVServiceInstances()
{
    // Removes from the back explicitly, as the vector's own destructor promises no such order.
    while (!m_instances.empty())
        m_instances.pop_back();
}

bool ZVServiceInstances::isRunning() const
{
    // Without this, a rejected `--database` value would count as running, since the loop below
    // would find nothing stopped.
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
    // Each arg() fills the lowest marker left, so the calls must follow the order of the numbers.
    // Zero handler threads means the option was not passed on to the service.
    QString text = QStringLiteral("%1, %2 instance%3, %4")
                       .arg(ZVServiceFixture::onPostgres() ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite"))
                       .arg(count())
                       .arg(count() == 1 ? QString() : QStringLiteral("s"))
                       .arg(m_handlerThreads > 0 ? QStringLiteral("%1 handler thread%2")
                                                       .arg(m_handlerThreads)
                                                       .arg(m_handlerThreads == 1 ? QString() : QStringLiteral("s"))
                                                 : QStringLiteral("handler threads: the cores"));
    if (m_instanceCpus > 0)
        text += QStringLiteral(", %1 CPUs each").arg(m_instanceCpus);
    if (!m_databaseCpus.isEmpty())
        text += QStringLiteral(", database and load on CPUs %1").arg(m_databaseCpus);
    return text;
}

ZVBlockingConnection::ZVBlockingConnection(quint16 port)
{
    m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Sends small requests at once instead of holding them back to be merged, which would distort
    // measured latencies.
    const int one = 1;
    ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_fd);
        // -1 marks the connection as unusable: exchange() then answers 0 and the destructor has
        // nothing to close.
        m_fd = -1;
    }
}

ZVBlockingConnection::~ZVBlockingConnection()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// Handles one request at a time: it sends, then collects bytes until the buffer holds the head and
// the full body, however the reply was split up in transit.
int ZVBlockingConnection::exchange(const std::string &request)
{
    // A partial send counts as failure. MSG_NOSIGNAL turns a write to a closed connection into an
    // error return instead of a SIGPIPE that would end the process.
    if (m_fd < 0 || ::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
        return 0;
    while (true) {
        const auto headEnd = m_buffer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = m_buffer.substr(0, headEnd);
            // Without the header, matched in exactly this spelling, the reply is taken to end with
            // its head. The 16 below is the length of "Content-Length: ".
            std::size_t length = 0;
            const auto at = head.find("Content-Length: ");
            if (at != std::string::npos)
                length = std::stoul(head.substr(at + 16));
            // The 4 is the blank line's "\r\n\r\n": a head of 60 bytes with a length of 20 needs
            // 84 bytes in the buffer.
            if (m_buffer.size() >= headEnd + 4 + length) {
                // The status follows the 9 characters of "HTTP/1.1 ", and atoi stops at the space
                // after it.
                const int status = std::atoi(m_buffer.c_str() + 9);
                // Drops this reply only, so bytes that follow it stay for the next call.
                m_buffer.erase(0, headEnd + 4 + length);
                return status;
            }
        }
        char chunk[16384];
        const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
        // Zero means the service closed the connection, a negative value an error; either way no
        // whole reply came.
        if (got <= 0)
            return 0;
        m_buffer.append(chunk, std::size_t(got));
    }
}

std::string ZVBlockingConnection::post(const QString &path, const QString &token, const QByteArray &body)
{
    // The slash is added here, so `path` comes without a leading one.
    const QByteArray target = "/" + path.toUtf8() + "?" + ZVServiceFixture::commonQuery(token).toUtf8();
    return ("POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body)
        .toStdString();
}
