// 10,000 full appointment flows (ask, accept, start, finish) by 50 concurrent clients against
// zelvo-service on loopback, with the accounts and tokens made beforehand. One run; reports
// flows per second and the 99th percentile of the time per request. `--database postgresql
// --instances N` (inside scripts/with-test-session.sh): N instances on one PostgreSQL database,
// the clients spread over them.
#include "ServiceInstances.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Clients = 50;
// Must be a multiple of Clients. Each client runs Flows / Clients = 200 flows, and 50 * 200 gives
// the 10,000 that Run::done() waits for; with 30 clients only 9,990 would run and the wait would
// not end.
constexpr int Flows = 10000;
// Used both as the receiver's price and as the coins offered in each ask.
constexpr int Price = 10;

// One asker and receiver pair with its connection. Only one request is in flight per client, so a
// single pending callback is enough. Callbacks hold references to the element, so the vector must
// not be resized while a Run is active.
struct Client {
    ZVServiceFixture::Account asker;
    ZVServiceFixture::Account receiver;
    // One kept-alive connection per client, spoken to directly so that the client side costs
    // little next to the service.
    std::unique_ptr<QTcpSocket> socket = std::make_unique<QTcpSocket>();
    // Bytes received but not yet used; a reply may arrive in several pieces.
    QByteArray buffer;
    std::function<void(const QByteArray &)> pending;
    // Flows not yet begun; the count drops when the ask is sent, not when the flow ends.
    int flowsLeft = 0;
    // Appointment id from the reply to the ask, sent with the three later steps.
    QString eid;
    // The request to send next: 0 ask, 1 agree, 2 start, 3 finish.
    int step = 0;
};

// Drives all clients from one event loop: next() picks a request, send() writes it, readReply()
// passes the reply to the callback, and that calls next() again. Everything runs on one thread, so
// the counters need no lock.
class Run {
public:
    Run(ZVServiceInstances &instances, std::vector<Client> &clients)
        : m_instances(instances)
        , m_clients(clients)
    {
        // Tomorrow by the Shanghai calendar, whatever zone the machine is in: at 17:00 UTC it is
        // already 01:00 of the next day there, and one more day is added to that.
        m_day = QDateTime::currentDateTimeUtc()
                    .toTimeZone(QTimeZone(QByteArrayLiteral("Asia/Shanghai")))
                    .date()
                    .addDays(1)
                    .toString(QStringLiteral("yyyy-MM-dd"));
    }

    void start()
    {
        int i = 0;
        for (auto &c : m_clients) {
            c.socket->connectToHost(QHostAddress::LocalHost, m_instances.port(i++));
            // Connecting happens before any request, so its time is not part of the latencies.
            c.socket->waitForConnected(5000);
            QObject::connect(c.socket.get(), &QTcpSocket::readyRead, c.socket.get(), [&c] { readReply(c); });
        }
        // A second loop, so that no client sends before the connection attempts of all are over.
        for (auto &c : m_clients)
            next(c);
    }
    // A failed flow is abandoned and counts as one of the 10,000; without that, a single failure
    // would keep the loop waiting forever.
    bool done() const { return m_finishedFlows + m_failures >= Flows; }
    int failures() const { return m_failures; }
    std::vector<qint64> &latenciesNs() { return m_latencies; }

private:
    // Hands a complete reply body to the waiting callback.
    static void readReply(Client &c)
    {
        c.buffer += c.socket->readAll();
        const qsizetype headerEnd = c.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = c.buffer.left(headerEnd).toLower();
        const qsizetype at = head.indexOf("content-length:");
        const qsizetype eol = head.indexOf("\r\n", at);
        // 15 is the length of "content-length:". The head was cut before the blank line, so when
        // this header is the last one there is no line end after it and mid() takes the rest.
        // Without the header the body counts as empty.
        const qsizetype length = at < 0 ? 0 : head.mid(at + 15, eol < 0 ? -1 : eol - at - 15).trimmed().toLongLong();
        if (c.buffer.size() < headerEnd + 4 + length)
            return;
        const QByteArray body = c.buffer.mid(headerEnd + 4, length);
        c.buffer.remove(0, headerEnd + 4 + length);
        // Moved out before the call because the callback leads to send(), which sets c.pending
        // anew; run in place, it would destroy itself while executing.
        auto done = std::move(c.pending);
        c.pending = nullptr;
        if (done)
            done(body);
    }

    void send(Client &c, const QString &path, const ZVServiceFixture::Params &params, const QString &token)
    {
        QByteArray body;
        // Names and values are percent-encoded, so a "&" or "=" inside them cannot split the form.
        for (const auto &[name, value] : params)
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
        const QByteArray target
            = (QLatin1Char('/') + path + QLatin1Char('?') + ZVServiceFixture::commonQuery(token)).toUtf8();
        QByteArray request = "POST " + target
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        // Shared because the timer must outlive this call and std::function needs a copyable
        // callable. It starts once the request is built, so encoding is not measured.
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        c.pending = [this, &c, timer](const QByteArray &reply) {
            m_latencies.push_back(timer->nsecsElapsed());
            const QJsonObject json = QJsonDocument::fromJson(reply).object();
            // A reply that is not JSON or has no status yields -1 and counts as a failure. Its
            // latency has already been recorded.
            if (json.value(QStringLiteral("status")).toInt(-1) != 0) {
                ++m_failures;
                // The remaining steps of the flow are dropped and the client goes on with a new
                // one.
                c.step = 0;
                next(c);
                return;
            }
            if (c.step == 0)
                c.eid = json.value(QStringLiteral("data")).toObject().value(QStringLiteral("id")).toString();
            if (++c.step == 4) {
                c.step = 0;
                ++m_finishedFlows;
            }
            next(c);
        };
        c.socket->write(request);
    }

    void next(Client &c)
    {
        if (c.step == 0) {
            // With no flows left the client sends nothing more, which ends its chain of callbacks.
            if (c.flowsLeft == 0)
                return;
            --c.flowsLeft;
            send(c, QStringLiteral("Api/dating_event_ask"),
                { { QStringLiteral("uid_ask"), c.asker.uid }, { QStringLiteral("uid_recv"), c.receiver.uid },
                    { QStringLiteral("begindate"), m_day }, { QStringLiteral("enddate"), m_day },
                    { QStringLiteral("coins"), QString::number(Price) },
                    { QStringLiteral("content"), QStringLiteral("你好") },
                    { QStringLiteral("address"), QStringLiteral("人民广场") } },
                c.asker.token);
            return;
        }
        // Entry 0 is unused, since the ask is handled above. Only the agree step is sent by the
        // receiver; start and finish come from the asker. Here uid_recv names the other party, so
        // at step 1 it holds the asker.
        static const char *paths[] = { nullptr, "api/dating_agree", "api/dating_start", "api/dating_finish" };
        const bool byReceiver = c.step == 1;
        const auto &who = byReceiver ? c.receiver : c.asker;
        const auto &other = byReceiver ? c.asker : c.receiver;
        send(c, QString::fromLatin1(paths[c.step]),
            { { QStringLiteral("eid"), c.eid }, { QStringLiteral("uid"), who.uid },
                { QStringLiteral("uid_recv"), other.uid } },
            who.token);
    }

    ZVServiceInstances &m_instances;
    std::vector<Client> &m_clients;
    QString m_day;
    int m_finishedFlows = 0;
    int m_failures = 0;
    std::vector<qint64> m_latencies;
};

// Set by main() before the benchmarks run, as a benchmark function receives only its state.
ZVServiceInstances *instances = nullptr;

void BM_AppointmentFlows(benchmark::State &state)
{
    if (!instances->isRunning()) {
        state.SkipWithError("zelvo-service did not start");
        return;
    }
    ZVServiceFixture &service = instances->first();
    std::vector<Client> clients(Clients);
    for (int i = 0; i < Clients; ++i) {
        Client &c = clients[size_t(i)];
        // Askers get even numbers and receivers odd ones, filled to eight digits, so no two
        // accounts share a username: client 3 uses 6 and 7.
        c.asker = service.registerUser(QStringLiteral("135%1").arg(2 * i, 8, 10, QLatin1Char('0')));
        c.receiver = service.registerUser(QStringLiteral("135%1").arg(2 * i + 1, 8, 10, QLatin1Char('0')));
        c.flowsLeft = Flows / Clients;
        // Each asker is funded for all its flows in advance, 10 * 200 = 2,000 coins. This runs
        // before the state loop and stays out of the measured time.
        if (!c.asker.isValid() || !c.receiver.isValid() || !service.creditCoins(c.asker.uid, Price * (Flows / Clients))
            || !service.setPrice(c.receiver.uid, QString::number(Price))) {
            state.SkipWithError("cannot prepare the accounts");
            return;
        }
    }

    for (auto _ : state) {
        Run run(*instances, clients);
        QElapsedTimer wall;
        wall.start();
        run.start();
        // Sleeps until there are events to handle instead of spinning, which leaves the processor
        // to the service.
        while (!run.done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        auto &lat = run.latenciesNs();
        // Sorts the run's own vector in place, as both percentiles are picked by index.
        std::sort(lat.begin(), lat.end());
        // Without failures there are 4 * 10,000 latencies, so the index is 39,600. The min() keeps
        // it inside the vector, and 1e6 turns nanoseconds into milliseconds.
        const double p99
            = lat.empty() ? 0 : double(lat[std::min(lat.size() - 1, size_t(double(lat.size()) * 0.99))]) / 1e6;
        const double p50 = lat.empty() ? 0 : double(lat[lat.size() / 2]) / 1e6;
        // Failed flows are left out of the throughput, though their time is part of the run.
        state.counters["flows_per_s"] = double(Flows - run.failures()) / seconds;
        state.counters["p99_ms"] = p99;
        state.counters["p50_ms"] = p50;
        state.counters["requests"] = double(lat.size());
        state.counters["failures"] = run.failures();
        std::printf(
            "%s: appointment flows: %d in %.2f s = %.0f flows/s; per request p50 %.2f ms, p99 %.2f ms; %d failed\n",
            qPrintable(instances->describe()), Flows - run.failures(), seconds,
            double(Flows - run.failures()) / seconds, p50, p99, run.failures());
    }
}
// One iteration is required: the loop body uses up flowsLeft, which is filled before it. A second
// pass would send nothing and never be done. Real time is used because the work happens in the
// service's processes.
BENCHMARK(BM_AppointmentFlows)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Lives until main() returns, so the global pointer stays valid through all benchmarks.
    ZVServiceInstances started(&argc, argv);
    instances = &started;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
