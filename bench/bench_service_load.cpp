// zelvo-service under load on loopback, with the real password hashing rounds:
//  1. "api/message_push" from 50 kept-alive connections at once for 20 s: requests per
//     second and the p50 / p99 of each request's time;
//     (with --front also a request refused before any store is asked: the front's own cost);
//  2. "Api/user_check" on one connection while 20 connections log in without pause: its
//     p99, which shows whether slow work holds up the cheap requests.
// Each connection is a plain blocking socket on a thread of its own, so the client side
// costs little next to the service. `--database postgresql --instances N` runs N instances on
// one PostgreSQL database (inside scripts/with-test-session.sh), the connections spread over them.
#include "ServiceInstances.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    std::vector<double> ms;
    long failures = 0;
};

// Repeats `request` on its own connection until `until`, timing each reply.
Run repeat(quint16 port, const std::string &request, Clock::time_point until)
{
    Run run;
    ZVBlockingConnection connection(port);
    while (Clock::now() < until) {
        const auto start = Clock::now();
        const int status = connection.exchange(request);
        run.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (status != 200) {
            ++run.failures;
            if (status == 0)
                break;
        }
    }
    return run;
}

double percentile(std::vector<double> &ms, double p)
{
    if (ms.empty())
        return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, std::size_t(p * double(ms.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    // The real hashing cost: the fixture lowers it for tests unless told otherwise.
    qputenv("ZELVO_SERVICE_PBKDF2_ITERATIONS", "100000");
    QCoreApplication app(argc, argv);
    ZVServiceInstances instances(&argc, argv);
    if (!instances.isRunning())
        return 1;
    ZVServiceFixture &service = instances.first();
    const auto account = service.registerUser(QStringLiteral("13800000001"));
    if (!account.isValid())
        return 1;
    std::printf("%s\n", qPrintable(instances.describe()));

    const auto load = [&](const QString &path, const QString &token, const QByteArray &body) {
        constexpr int Connections = 50;
        constexpr int Seconds = 20;
        const std::string request = ZVBlockingConnection::post(path, token, body);
        std::vector<Run> runs(Connections);
        std::vector<std::thread> threads;
        const auto until = Clock::now() + std::chrono::seconds(Seconds);
        for (int i = 0; i < Connections; ++i)
            threads.emplace_back([&, i] { runs[std::size_t(i)] = repeat(instances.port(i), request, until); });
        for (auto &thread : threads)
            thread.join();
        std::vector<double> all;
        long failures = 0;
        for (auto &run : runs) {
            all.insert(all.end(), run.ms.begin(), run.ms.end());
            failures += run.failures;
        }
        const double count = double(all.size());
        std::printf("%s, %d connections, %d s: %.0f req/s, p50 %.2f ms, p99 %.2f ms, failures %ld\n", qPrintable(path),
            Connections, Seconds, count / Seconds, percentile(all, 0.50), percentile(all, 0.99), failures);
        std::fflush(stdout);
    };
    load(QStringLiteral("api/message_push"), account.token, "uid=" + account.uid.toUtf8() + "&sn=dev");
    // A request refused before any store is asked: the front and the hand-over alone.
    if (argc > 1 && qstrcmp(argv[1], "--front") == 0)
        load(QStringLiteral("Api/user_check"), QString(), "username=abc");

    {
        constexpr int Logins = 20;
        constexpr int Seconds = 10;
        const std::string login = ZVBlockingConnection::post(QStringLiteral("Api/user_login"), QString(),
            "username=" + account.username.toUtf8() + "&password=secret123");
        const std::string cheap
            = ZVBlockingConnection::post(QStringLiteral("Api/user_check"), QString(), "username=13800000002");
        std::vector<Run> runs(Logins);
        std::vector<std::thread> threads;
        const auto until = Clock::now() + std::chrono::seconds(Seconds);
        for (int i = 0; i < Logins; ++i)
            threads.emplace_back([&, i] { runs[std::size_t(i)] = repeat(instances.port(i), login, until); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Run probe = repeat(instances.port(0), cheap, until);
        for (auto &thread : threads)
            thread.join();
        long logins = 0;
        for (const auto &run : runs)
            logins += long(run.ms.size());
        std::printf("Api/user_check beside %d logins, %d s: %zu requests, p50 %.2f ms, p99 %.2f ms; %ld logins done\n",
            Logins, Seconds, probe.ms.size(), percentile(probe.ms, 0.50), percentile(probe.ms, 0.99), logins);
    }
    return 0;
}
