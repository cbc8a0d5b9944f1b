// "Api/user_near" against zelvo-service on loopback with 100,000 people seeded around
// Shanghai: the time of each first-page request (20 people), one run of many requests from
// random points (each stores the asker's new position), reported as p50 and p99. Also from
// the same place again, with every filter set, and without a position.
#include "ServiceFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int People = 100000;
constexpr int Batch = 10000;
constexpr double Lat = 31.2304;
constexpr double Lng = 121.4737;
constexpr double RadiusKm = 40;
constexpr int Requests = 500;

ZVServiceFixture *service = nullptr;
ZVServiceFixture::Account asker;

void runRequests(
    benchmark::State &state, const ZVServiceFixture::Params &filters, bool withPosition, bool samePlace = false)
{
    QRandomGenerator random(7);
    std::vector<double> ms;
    int shortPages = 0;
    for (auto _ : state) {
        const double lat = samePlace ? Lat : Lat + (random.generateDouble() - 0.5) * 0.5;
        const double lng = samePlace ? Lng : Lng + (random.generateDouble() - 0.5) * 0.5;
        ZVServiceFixture::Params params { { QStringLiteral("uid"), asker.uid },
            { QStringLiteral("page"), QStringLiteral("1") }, { QStringLiteral("limit"), QStringLiteral("20") },
            { QStringLiteral("lng"), withPosition ? QString::number(lng, 'f', 6) : QString() },
            { QStringLiteral("lat"), withPosition ? QString::number(lat, 'f', 6) : QString() } };
        params += filters;
        QElapsedTimer timer;
        timer.start();
        const QJsonObject reply = service->post(QStringLiteral("Api/user_near"), params, asker.token);
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        if (reply.value(QStringLiteral("data")).toArray().size() != 20)
            ++shortPages;
    }
    std::sort(ms.begin(), ms.end());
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

BENCHMARK(BM_BaselineIsFriend)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPage)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPageSamePlace)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFirstPageFiltered)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearFilterMatchingNobody)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UserNearWithoutPosition)->Iterations(Requests)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    ZVServiceFixture fixture;
    if (!fixture.isRunning()) {
        std::fprintf(stderr, "zelvo-service did not start\n");
        return 1;
    }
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

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    service = nullptr;
    return 0;
}
