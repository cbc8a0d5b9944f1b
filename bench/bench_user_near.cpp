// "Api/user_near" against zelvo-service on loopback with 100,000 people seeded around
// Shanghai: the time of each first-page request (20 people), one run of many requests from
// random points (each stores the asker's new position), reported as p50 and p99. Also from
// the same place again, with every filter set, and without a position.
//
// Before those, the load: 50 kept-alive connections (one asker each, at a point of its own)
// asking with the three filters for 10 s, for page 1 and then page 50: requests per second,
// p50 and p99. `--database postgresql --instances N` (inside scripts/with-test-session.sh):
// N instances on one PostgreSQL database, the connections spread over them.
#include "ServiceInstances.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

// Seeds a service with random people, then measures the same request in two ways: load() drives it
// from many threads over raw connections, and the registered benchmarks send it one at a time
// through the fixture. main() fixes the order: start the instances, seed the people, create the
// askers, run the load, then the benchmarks. The benchmark functions receive nothing but their
// State, so they reach the service and the asking account through two globals that main() sets
// first.
constexpr int People = 100000;
// People should stay a multiple of Batch: main() seeds whole batches until it reaches People, so
// 100,000 takes ten calls, while 105,000 would seed 110,000.
constexpr int Batch = 10000;
constexpr double Lat = 31.2304;
constexpr double Lng = 121.4737;
constexpr double RadiusKm = 40;
constexpr int Requests = 500;

// Not owned: it points into the instances object in main(), and is set before the benchmarks run
// and cleared after them.
ZVServiceFixture *service = nullptr;
ZVServiceFixture::Account asker;

// Times the requests by hand and hands each time to the benchmark library, so building parameters
// and checking the reply stay out of the figures. The fixed random seed gives every benchmark the
// same series of points, which keeps their results comparable.
void runRequests(
    benchmark::State &state, const ZVServiceFixture::Params &filters, bool withPosition, bool samePlace = false)
{
    QRandomGenerator random(7);
    std::vector<double> ms;
    int shortPages = 0;
    for (auto _ : state) {
        // The offset lies within a quarter of a degree either way: a draw of 0.9 gives +0.2, so
        // latitude 31.4304. The far corners are about 37 km from the centre, still inside the 40
        // km that were seeded.
        const double lat = samePlace ? Lat : Lat + (random.generateDouble() - 0.5) * 0.5;
        const double lng = samePlace ? Lng : Lng + (random.generateDouble() - 0.5) * 0.5;
        // Without a position the two fields are still sent, but empty.
        ZVServiceFixture::Params params { { QStringLiteral("uid"), asker.uid },
            { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("limit"), QStringLiteral("20") },
            { QStringLiteral("lng"), withPosition ? QString::number(lng, 'f', 6) : QString() },
            { QStringLiteral("lat"), withPosition ? QString::number(lat, 'f', 6) : QString() } };
        params += filters;
        QElapsedTimer timer;
        timer.start();
        const QJsonObject reply = service->post(QStringLiteral("Api/user_near"), params, asker.token);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        // The library expects seconds: 12.5 ms is passed as 0.0125.
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        // A reply without a "data" array counts as short too, so failed requests show up here. For
        // the city that matches nobody, short pages are the expected result.
        if (reply.value(QStringLiteral("data")).toArray().size() != 20)
            ++shortPages;
    }
    std::sort(ms.begin(), ms.end());
    // With 500 samples p99 is index 495, leaving four slower ones above it. The min() keeps p = 1
    // inside the vector.
    const auto percentile = [&](double p) { return ms[std::min(ms.size() - 1, size_t(p * double(ms.size())))]; };
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = ms.back();
    state.counters["short_pages"] = shortPages;
}

void BM_UserNearFirstPage(benchmark::State &state)
{
    runRequests(state, {}, true);
}

// Refreshing where the last request was made: the position is already stored.
void BM_UserNearFirstPageSamePlace(benchmark::State &state)
{
    runRequests(state, {}, true, true);
}

void BM_UserNearFirstPageFiltered(benchmark::State &state)
{
    runRequests(state,
        { { QStringLiteral("sex"), QStringLiteral("0") }, { QStringLiteral("age_area"), QStringLiteral("1") },
            { QStringLiteral("city"), QStringLiteral("上海市") } },
        true);
}

// A city nobody lives in: answered from the filter's index, not by widening to every position.
void BM_UserNearFilterMatchingNobody(benchmark::State &state)
{
    runRequests(state, { { QStringLiteral("city"), QStringLiteral("拉萨市") } }, true);
}

void BM_UserNearWithoutPosition(benchmark::State &state)
{
    runRequests(state, {}, false);
}

// The same road with a trivial endpoint: what loopback HTTP and the fixture cost alone.
void BM_BaselineIsFriend(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        service->post(QStringLiteral("Api/is_friend"),
            { { QStringLiteral("uid"), asker.uid }, { QStringLiteral("fid"), QStringLiteral("1") } }, asker.token);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, size_t(0.99 * double(ms.size())))];
}

// A fixed iteration count gives each percentile 500 samples instead of a number chosen by the
// library, and manual time makes it report the values given to SetIterationTime().
BENCHMARK(BM_BaselineIsFriend)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPage)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPageSamePlace)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPageFiltered)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFilterMatchingNobody)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearWithoutPosition)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 connections for `seconds`, each repeating its filtered request for `page`.
void load(ZVServiceInstances &instances, const QList<ZVServiceFixture::Account> &askers, int page, int seconds)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    // One vector per thread, all created before the first thread starts, so the threads can record
    // times without a lock. They are merged only after every join.
    std::vector<std::vector<double>> times(size_t(askers.size()));
    std::atomic<long> failures = 0;
    std::vector<std::thread> threads;
    QRandomGenerator random(11);
    for (int i = 0; i < askers.size(); ++i) {
        const double lat = Lat + (random.generateDouble() - 0.5) * 0.5;
        const double lng = Lng + (random.generateDouble() - 0.5) * 0.5;
        // Built once per asker and then repeated unchanged, so the loop spends no time on it. The
        // city has to be percent-encoded to fit a form body.
        const QByteArray body = "uid=" + askers[i].uid.toUtf8() + "&page=" + QByteArray::number(page)
            + "&limit=20&lat=" + QByteArray::number(lat, 'f', 6) + "&lng=" + QByteArray::number(lng, 'f', 6)
            + "&sex=0&age_area=1&city=" + QUrl::toPercentEncoding(QStringLiteral("上海市"));
        const std::string request = ZVBlockingConnection::post(QStringLiteral("Api/user_near"), askers[i].token, body);
        // The index, request and port are copied because they belong to one pass of the loop,
        // which may be over before the thread reads them. The rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, i, request, port = instances.port(i)] {
            ZVBlockingConnection connection(port);
            while (Clock::now() < until) {
                const auto start = Clock::now();
                const int status = connection.exchange(request);
                // Recorded before the status is looked at, so failed exchanges are part of both
                // the rate and the percentiles; read those together with the failure count.
                times[size_t(i)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (status != 200) {
                    ++failures;
                    // A status of 0 ends this thread's loop, while the other connections carry on;
                    // other failures are counted and the request is repeated.
                    if (status == 0)
                        break;
                }
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    std::vector<double> all;
    for (const auto &t : times)
        all.insert(all.end(), t.begin(), t.end());
    std::sort(all.begin(), all.end());
    // With no samples at all it yields 0 instead of indexing an empty vector.
    const auto percentile
        = [&](double p) { return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(p * double(all.size())))]; };
    std::printf("%s: Api/user_near, three filters, page %d, %lld connections, %d s: %.0f req/s, p50 %.2f ms, p99 %.2f "
                "ms, failures %ld\n",
        qPrintable(instances.describe()), page, static_cast<long long>(askers.size()), seconds,
        double(all.size()) / seconds, percentile(0.50), percentile(0.99), failures.load());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Gets the arguments before the benchmark library does, since options meant for the instances
    // would otherwise reach the check for unrecognized arguments and end the program.
    ZVServiceInstances instances(&argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!instances.isRunning()) {
        std::fprintf(stderr, "zelvo-service did not start\n");
        return 1;
    }
    ZVServiceFixture &fixture = instances.first();
    service = &fixture;
    QElapsedTimer seeding;
    seeding.start();
    for (int done = 0; done < People; done += Batch) {
        if (!fixture.seedRandomPeople(Batch, Lat, Lng, RadiusKm)) {
            std::fprintf(stderr, "seeding failed after %d people\n", done);
            return 1;
        }
    }
    const auto accounts
        = fixture.seedPeople({ QJsonObject { { QStringLiteral("nickname"), QStringLiteral("asker") } } });
    if (accounts.size() != 1)
        return 1;
    asker = accounts[0];
    std::fprintf(stdout, "seeded %d people within %.0f km in %.1f s\n", People, RadiusKm, seeding.elapsed() / 1000.0);

    QJsonArray loadAskers;
    for (int i = 0; i < 50; ++i)
        loadAskers.append(QJsonObject { { QStringLiteral("nickname"), QStringLiteral("load %1").arg(i) } });
    const auto askers = fixture.seedPeople(loadAskers);
    if (askers.size() != 50)
        return 1;
    load(instances, askers, 1, 10);
    // With 20 people a page, page 50 asks for the 981st to the 1000th person, so the service has
    // to get past 980 others first.
    load(instances, askers, 50, 10);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service = nullptr;
    return 0;
}
