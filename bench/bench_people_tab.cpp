// From selecting the people tab to its first page of 20 rows, the rows in sight painted with
// their avatars: the client against zelvo-service --demo on loopback, a fresh client each run
// with a cold picture cache (memory and disk). Each run launches the client with the login
// stored, so the home opens on the people tab at once; the time thus also covers making the
// root and the home, and is an upper bound for the tab alone.
#include "ImageCache.h"
#include "ImageView.h"
#include "ScriptedLocationManager.h"
#include "ServiceFixture.h"
#include "TableView.h"
#include "TestEnvironment.h"
#include "ZVAppDriver.h"
#include "ZVLoadMoreRowItem.h"
#include "ZVPersonListTableViewCell.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

const QGeoCoordinate kHere(31.2304, 121.4737);
ZVServiceFixture *service = nullptr;

int personRows(ZVPersonListViewController *list)
{
    int n = 0;
    for (const auto &section : list->items)
        for (const ZVTableRow &row : section->items)
            n += row.itemAs<ZVPersonListRowItem>() ? 1 : 0;
    return n;
}

bool painted(ZVTest::ZVAppDriver &app)
{
    ZVPersonListViewController *list = app.find<ZVPersonListViewController>();
    if (!list || personRows(list) < 20)
        return false;
    const QList<Platform::TableViewCell *> cells = list->tableView()->visibleCells();
    int withAvatar = 0;
    for (Platform::TableViewCell *c : cells) {
        auto *cell = qobject_cast<ZVPersonListTableViewCell *>(c);
        if (!cell)
            continue;
        if (cell->ui.userIconImageView->image().isNull())
            return false;
        ++withAvatar;
    }
    return withAvatar > 0;
}

void coldImageCache()
{
    Platform::ImageCache::shared().clearMemory();
    // The files only: the disk cache keeps its folders open.
    QDirIterator it(Platform::ImageCache::cacheDirectory(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

void BM_PeopleTabFirstPage(benchmark::State &state)
{
    std::vector<double> ms;
    for (auto _ : state) {
        coldImageCache();
        auto app = std::make_unique<ZVTest::ZVAppDriver>(service->apiBase(), service->webBase(), QString());
        QElapsedTimer timer;
        timer.start();
        app->launch();
        bool done = false;
        while (!done && timer.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // The scripted fix and the animations run on the virtual clock; let it follow.
            Platform::Clock::instance().advance(0.001);
            done = painted(*app);
        }
        if (done)
            app->window()->grab(); // the frame itself
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        if (!done) {
            state.SkipWithError("the first page did not show with its avatars");
            break;
        }
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        app.reset();
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
}

BENCHMARK(BM_PeopleTabFirstPage)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ZVTest::useFreshEnvironment();
    Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::answering(kHere, 0.0));
    ZVServiceFixture fixture(true, { QStringLiteral("--demo"), QStringLiteral("31.2304,121.4737") });
    if (!fixture.isRunning())
        return 1;
    service = &fixture;
    const auto me = fixture.registerUser(QStringLiteral("13800002222"));
    if (!me.isValid())
        return 1;
    ZVSettings::setValue(ZVSettings::ZVUID, me.uid);
    ZVSettings::setValue(ZVSettings::ZVTOKEN, me.token);
    ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800002222"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
