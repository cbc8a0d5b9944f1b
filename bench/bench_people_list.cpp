// The people list (ZVPersonListViewController with its own cells) holding 10,000 people, built
// as the app builds it: page after page of "Api/user_near", twenty a page, each asked for by the
// load-more row while a user scrolls down a screen at a time. Beside it a plain QListView of
// 10,000 text rows in the same run. Reports the time per step (move down one screen, lay out,
// draw the frame, one turn of the event loop) for both, their ratio, and the memory and cells
// the list holds from its first screenful to 10,000 rows.
//
// Pages and avatars come over loopback HTTP from a scripted peer: the people are copies of one
// page zelvo-service --demo answers (its JSON as the app gets it) and the avatars are the JPEGs
// that service draws, each person under an address of their own, so that 10,000 people are
// 10,000 pictures for the client's loader, disk cache and decoded cache.
//
//     QT_QPA_PLATFORM=offscreen bench_people_list
#include "Clock.h"
#include "ImageCache.h"
#include "ImageLoader.h"
#include "ImageView.h"
#include "ProcessMemory.h"
#include "ScriptedLocationManager.h"
#include "ScriptedPeer.h"
#include "ServiceFixture.h"
#include "TableView.h"
#include "TestEnvironment.h"
#include "ZVConfig.h"
#include "ZVLoadMoreRowItem.h"
#include "ZVPersonListTableViewCell.h"
#include "ZVPersonListViewController.h"
#include "ZVSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QScrollBar>
#include <QSet>
#include <QStringListModel>
#include <QTemporaryDir>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kPeople = 10000;
constexpr int kPageSize = 20;
const QGeoCoordinate kHere(31.2304, 121.4737);

using ZVTest::residentMiB;

// Pages of "Api/user_near" and the avatars they name, from what the stand-in answered.
class PeopleServer {
public:
    bool load(ZVServiceFixture &service)
    {
        const auto me = service.registerUser(QStringLiteral("13800003333"));
        if (!me.isValid())
            return false;
        ZVSettings::setValue(ZVSettings::ZVUID, me.uid);
        ZVSettings::setValue(ZVSettings::ZVTOKEN, me.token);
        ZVSettings::setValue(ZVSettings::ZVUSERNAME, QStringLiteral("13800003333"));
        m_envelope = service.post(QStringLiteral("Api/user_near"),
            { { QStringLiteral("uid"), me.uid }, { QStringLiteral("page"), QStringLiteral("1") },
                { QStringLiteral("limit"), QStringLiteral("60") },
                { QStringLiteral("lng"), QString::number(kHere.longitude()) },
                { QStringLiteral("lat"), QString::number(kHere.latitude()) } },
            me.token);
        for (const QJsonValue &v : m_envelope.value(QStringLiteral("data")).toArray()) {
            const QJsonObject person = v.toObject();
            const QUrl image(person.value(QStringLiteral("image")).toString());
            const auto reply = service.request("GET", image.path());
            if (reply.httpStatus != 200 || QImage::fromData(reply.body).isNull())
                continue;
            m_people.append(person);
            m_avatars.append(reply.body);
        }
        m_envelope.remove(QStringLiteral("data"));
        m_peer.setRecording(false);
        m_peer.setResponder([this](const ZVTest::RecordedRequest &r) { return answer(r); });
        return !m_people.isEmpty() && m_peer.isListening();
    }

    QString baseUrl() const { return m_peer.baseUrl(); }
    int distinctAvatars() const { return int(m_avatars.size()); }
    qint64 avatarBytes() const
    {
        qint64 n = 0;
        for (const QByteArray &a : m_avatars)
            n += a.size();
        return n;
    }
    QSize avatarSize() const { return QImage::fromData(m_avatars.value(0)).size(); }
    int pagesServed = 0;
    int avatarsServed = 0;

    // Person `i` of the list: one of the stand-in's people under an id, name and avatar of
    // their own.
    QJsonObject person(int i) const
    {
        QJsonObject person = m_people.at(i % m_people.size());
        const QString id = QString::number(100000 + i);
        person.insert(QStringLiteral("id"), id);
        person.insert(QStringLiteral("uid"), id);
        person.insert(QStringLiteral("nickname"), QStringLiteral("用户%1").arg(i));
        person.insert(QStringLiteral("image"), m_peer.url(QStringLiteral("avatar/%1.jpg").arg(i)));
        return person;
    }

private:
    ZVTest::ScriptedReply answer(const ZVTest::RecordedRequest &r)
    {
        if (r.path.endsWith("/Api/user_near")) {
            int page = 1, limit = kPageSize;
            for (const auto &[name, value] : r.formItems() + r.queryItems()) {
                if (name == QLatin1String("page"))
                    page = std::max(1, value.toInt());
                if (name == QLatin1String("limit"))
                    limit = std::clamp(value.toInt(), 1, 100);
            }
            QJsonArray data;
            for (int i = (page - 1) * limit; i < std::min(kPeople, page * limit); ++i)
                data.append(person(i));
            QJsonObject envelope = m_envelope;
            envelope.insert(QStringLiteral("data"), data);
            ++pagesServed;
            return ZVTest::ScriptedReply::json(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        }
        if (r.path.startsWith("/avatar/")) {
            const int n = r.path.mid(8).split('.').value(0).toInt();
            ++avatarsServed;
            return ZVTest::ScriptedReply::text(m_avatars.at(n % m_avatars.size()), "image/jpeg")
                .withHeader("Cache-Control", "public, max-age=31536000, immutable");
        }
        return ZVTest::ScriptedReply::json(R"({"status":0,"info":"","data":[]})");
    }

    ZVTest::ScriptedPeer m_peer;
    QJsonObject m_envelope;
    QList<QJsonObject> m_people;
    QList<QByteArray> m_avatars;
};

PeopleServer *g_server = nullptr;

// Spins the event loop until `done` (and at least once), the virtual clock following real time (so that the load-more
// delay passes while no time-out fires before the network could have answered).
bool pump(const std::function<bool()> &done, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    qint64 followed = 0;
    for (bool first = true; first || !done(); first = false) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // What the app's own event loop does: objects let go with deleteLater() go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 now = timer.nsecsElapsed();
        Platform::Clock::instance().advance(double(now - followed) / 1e9);
        followed = now;
    }
    return true;
}

class PeopleList {
public:
    PeopleList()
        : screen(new ZVPersonListViewController(nullptr))
    {
        screen->view()->resize(320, 568 - 49); // the home's tab bar takes the rest
        QCoreApplication::processEvents();
        table = screen->tableView();
    }

    // Every section but the load-more one holds people only.
    int personRows() const
    {
        int n = 0;
        for (const auto &section : screen->items)
            n += int(section->items.size());
        return n - (hasLoadMoreRow() ? 1 : 0);
    }
    bool hasLoadMoreRow() const
    {
        return !screen->items.isEmpty() && !screen->items.last()->items.isEmpty()
            && screen->items.last()->items.last().itemAs<ZVLoadMoreRowItem>();
    }
    QList<ZVPersonListTableViewCell *> visiblePersonCells() const
    {
        QList<ZVPersonListTableViewCell *> cells;
        for (Platform::TableViewCell *c : table->visibleCells())
            if (auto *cell = qobject_cast<ZVPersonListTableViewCell *>(c))
                cells << cell;
        return cells;
    }
    bool avatarsInView() const
    {
        for (ZVPersonListTableViewCell *cell : visiblePersonCells())
            if (cell->ui.userIconImageView->image().isNull())
                return false;
        return true;
    }
    int cellsMade() const { return int(table->findChildren<ZVPersonListTableViewCell *>().size()); }

    // The avatars of the rows a screen at `y` shows, fetched and decoded ahead.
    bool prefetch(double y)
    {
        QSet<QString> urls;
        for (double yy = y; yy < y + table->height(); yy += ZVPersonListRowItem::kRowHeight / 2) {
            const auto row
                = screen->tableViewRowItemForRowAtIndexPath(table, table->indexPathForRowAtPoint(QPointF(1, yy)));
            if (const auto item = row.itemAs<ZVPersonListRowItem>())
                urls.insert(item->person.image);
        }
        const auto row = screen->tableViewRowItemForRowAtIndexPath(
            table, table->indexPathForRowAtPoint(QPointF(1, y + table->height() - 1)));
        if (const auto item = row.itemAs<ZVPersonListRowItem>())
            urls.insert(item->person.image);
        auto pending = std::make_shared<int>(0);
        for (const QString &url : std::as_const(urls)) {
            // An avatar already decoded completes at once.
            ++*pending;
            Platform::ImageLoader::shared().loadImage(
                QUrl(url), [pending](const QImage &, const QString &) { --*pending; });
        }
        return pump([pending] { return *pending == 0; });
    }

    double nextOffset() const
    {
        const double max = table->maximumContentOffset().y();
        if (table->contentOffset().y() >= max)
            return 0;
        return std::min(table->contentOffset().y() + table->height(), max);
    }

    std::unique_ptr<ZVPersonListViewController> screen;
    Platform::TableView *table = nullptr;
};

std::unique_ptr<PeopleList> g_list;

struct Memory {
    double firstScreen = 0, at2500 = 0, at5000 = 0, at10000 = 0, afterScroll = 0, afterBench = 0;
    int cellsFirst = 0, cells10000 = 0, cellsAfterBench = 0;
    int decodedFirst = 0, decoded10000 = 0, decodedAfterBench = 0;
    qint64 decodedBytes10000 = 0, decodedBytesAfterBench = 0;
    double buildSeconds = 0;
} g_memory;

// The list as a user grows it: the first page, then a screen down at a time, each step's
// avatars waited for, the next page asked for by the load-more row, until the service has no
// more. Then once more from the top to the bottom.
bool buildList()
{
    QElapsedTimer timer;
    timer.start();
    g_list = std::make_unique<PeopleList>();
    PeopleList &l = *g_list;
    if (!pump([&] { return l.personRows() >= kPageSize && l.avatarsInView(); })) {
        std::fprintf(
            stderr, "first page: %d rows, %d cells in view\n", l.personRows(), int(l.visiblePersonCells().size()));
        return false;
    }
    QImage frame(l.table->size(), QImage::Format_ARGB32_Premultiplied);
    l.table->render(&frame);
    g_memory.firstScreen = residentMiB();
    g_memory.cellsFirst = l.cellsMade();
    g_memory.decodedFirst = Platform::ImageCache::shared().count();
    bool seen2500 = false, seen5000 = false;
    while (true) {
        const double max = l.table->maximumContentOffset().y();
        if (l.table->contentOffset().y() >= max) {
            if (!l.hasLoadMoreRow())
                break;
            // At the bottom: the load-more row is in sight and its page is on the way.
            const int before = l.personRows();
            if (!pump([&] { return l.personRows() != before || !l.hasLoadMoreRow(); })) {
                std::fprintf(stderr, "no page after %d rows (status %d, pages served %d, offset %.0f of %.0f)\n",
                    before, l.screen->tableRequestStatus, g_server->pagesServed, l.table->contentOffset().y(),
                    l.table->maximumContentOffset().y());
                return false;
            }
            continue;
        }
        l.table->setContentOffset(QPointF(0, std::min(l.table->contentOffset().y() + l.table->height(), max)));
        l.table->render(&frame);
        QCoreApplication::processEvents();
        if (!pump([&] { return l.avatarsInView(); })) {
            std::fprintf(stderr, "avatars missing at %d rows\n", l.personRows());
            return false;
        }
        const int rows = l.personRows();
        if (!seen2500 && rows >= 2500) {
            seen2500 = true;
            g_memory.at2500 = residentMiB();
        }
        if (!seen5000 && rows >= 5000) {
            seen5000 = true;
            g_memory.at5000 = residentMiB();
        }
    }
    if (l.personRows() != kPeople) {
        std::fprintf(stderr, "%d rows at the end\n", l.personRows());
        return false;
    }
    g_memory.at10000 = residentMiB();
    g_memory.cells10000 = l.cellsMade();
    g_memory.decoded10000 = Platform::ImageCache::shared().count();
    g_memory.decodedBytes10000 = Platform::ImageCache::shared().memoryBytes();
    for (double y = 0;; y += l.table->height()) {
        l.table->setContentOffset(QPointF(0, std::min(y, l.table->maximumContentOffset().y())));
        l.table->render(&frame);
        QCoreApplication::processEvents();
        if (!pump([&] { return l.avatarsInView(); }))
            return false;
        if (y >= l.table->maximumContentOffset().y())
            break;
    }
    g_memory.afterScroll = residentMiB();
    l.table->setContentOffset(QPointF(0, 0));
    g_memory.buildSeconds = double(timer.elapsed()) / 1000.0;
    return true;
}

template <typename Before, typename Step, typename After>
void runSteps(benchmark::State &state, Before before, Step step, After after, double *meanNs)
{
    std::vector<double> ns;
    for (auto _ : state) {
        before();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        ns.push_back(std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count());
        after();
        state.SetIterationTime(ns.back() / 1e9);
    }
    if (ns.empty())
        return;
    double total = 0;
    for (double n : ns)
        total += n;
    *meanNs = total / double(ns.size());
    std::sort(ns.begin(), ns.end());
    state.counters["mean_ms"] = *meanNs / 1e6;
    state.counters["p99_ms"] = ns[std::min(ns.size() - 1, size_t(0.99 * double(ns.size())))] / 1e6;
    state.counters["worst_ms"] = ns.back() / 1e6;
}

double g_listNs = 0, g_listWorstNs = 0;
double g_arrivingNs = 0;
double g_qlistNs = 0, g_qlistWorstNs = 0;

// Avatars of the next screen fetched and decoded before the step, outside the timing: the
// step finds them in the decoded cache, as when pictures arrive ahead of the finger.
void BM_PersonListScroll(benchmark::State &state)
{
    PeopleList &l = *g_list;
    QImage frame(l.table->size(), QImage::Format_ARGB32_Premultiplied);
    int misses = 0;
    double next = 0;
    runSteps(
        state,
        [&] {
            next = l.nextOffset();
            if (!l.prefetch(next))
                state.SkipWithError("avatars did not arrive");
        },
        [&] {
            l.table->setContentOffset(QPointF(0, next));
            l.table->render(&frame);
            QCoreApplication::processEvents();
        },
        [&] {
            misses += l.avatarsInView() ? 0 : 1;
            pump([&] { return l.avatarsInView(); });
        },
        &g_listNs);
    g_listWorstNs = state.counters["worst_ms"] * 1e6;
    state.counters["steps_missing_avatars"] = misses;
    state.counters["cells_made"] = l.cellsMade();
    state.counters["decoded_held"] = Platform::ImageCache::shared().count();
}

// No prefetch: the step starts the avatar loads (over loopback HTTP, or from the disk cache)
// and draws placeholders; the arrivals, their decoding and repaint come after the timing.
void BM_PersonListScrollAvatarsArriving(benchmark::State &state)
{
    PeopleList &l = *g_list;
    QImage frame(l.table->size(), QImage::Format_ARGB32_Premultiplied);
    runSteps(
        state, [] {},
        [&] {
            l.table->setContentOffset(QPointF(0, l.nextOffset()));
            l.table->render(&frame);
            QCoreApplication::processEvents();
        },
        [&] {
            pump([&] { return l.avatarsInView(); });
            l.table->render(&frame);
        },
        &g_arrivingNs);
}

// The table's own share of a step: moving, recycling and refilling cells, without drawing.
void BM_PersonListScrollNoDrawing(benchmark::State &state)
{
    PeopleList &l = *g_list;
    double next = 0, mean = 0;
    runSteps(
        state,
        [&] {
            next = l.nextOffset();
            l.prefetch(next);
        },
        [&] {
            l.table->setContentOffset(QPointF(0, next));
            QCoreApplication::processEvents();
        },
        [] {}, &mean);
}

void BM_QListViewScroll(benchmark::State &state)
{
    QStringList texts;
    for (int i = 0; i < kPeople; ++i)
        texts << QStringLiteral("用户%1    %2岁    约会内容:看电影").arg(i).arg(18 + i % 30);
    QStringListModel model(texts);
    QListView list;
    list.setModel(&model);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setUniformItemSizes(true);
    list.resize(g_list->table->size());
    QImage frame(list.size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = list.verticalScrollBar();
    list.render(&frame);
    runSteps(
        state, [] {},
        [&] {
            int v = bar->value() + list.viewport()->height();
            if (bar->value() >= bar->maximum())
                v = 0;
            bar->setValue(std::min(v, bar->maximum()));
            list.render(&frame);
            QCoreApplication::processEvents();
        },
        [] {}, &g_qlistNs);
    g_qlistWorstNs = state.counters["worst_ms"] * 1e6;
}

// 2,200 steps: about a full pass down the 10,000 rows.
BENCHMARK(BM_PersonListScroll)->Iterations(2200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PersonListScrollNoDrawing)->Iterations(2200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PersonListScrollAvatarsArriving)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QListViewScroll)->Iterations(2200)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // A cold picture disk cache of this run's own.
    QTemporaryDir cacheHome;
    qputenv("XDG_CACHE_HOME", cacheHome.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ZVTest::useFreshEnvironment();
    Platform::ScriptedLocationManager::install(Platform::ScriptedLocationManager::answering(kHere, 0.0));
    PeopleServer server;
    {
        ZVServiceFixture service(true, { QStringLiteral("--demo"), QStringLiteral("31.2304,121.4737") });
        if (!service.isRunning() || !server.load(service)) {
            std::fprintf(stderr, "the stand-in gave no people with avatars\n");
            return 1;
        }
    }
    g_server = &server;
    ZVConfig::setApiBaseUrl(server.baseUrl());
    if (!buildList()) {
        std::fprintf(stderr, "the list did not grow to %d people with their avatars\n", kPeople);
        return 1;
    }
    const QSize avatar = server.avatarSize();
    std::printf("avatars: %d distinct JPEGs drawn by zelvo-service --demo (%dx%d, %.1f KiB on average), served by a "
                "scripted peer on loopback under one address per person (%d people), loaded and decoded by "
                "Platform::ImageLoader through its disk cache and ImageCache. Timed steps exclude network waits: "
                "BM_PersonListScroll fetches the next screen's avatars before each step, untimed; "
                "BM_PersonListScrollAvatarsArriving starts the loads inside the step and waits for them after it.\n",
        server.distinctAvatars(), avatar.width(), avatar.height(),
        double(server.avatarBytes()) / 1024.0 / std::max(1, server.distinctAvatars()), kPeople);
    std::printf("built: %d pages and %d avatar downloads in %.1f s (scrolled down a screen at a time, then once more "
                "top to bottom)\n",
        server.pagesServed, server.avatarsServed, g_memory.buildSeconds);
    std::printf("memory (resident): %.1f MiB after the first screenful, %.1f at 2,500 rows, %.1f at 5,000, %.1f at "
                "10,000, %.1f after a full scroll through\n",
        g_memory.firstScreen, g_memory.at2500, g_memory.at5000, g_memory.at10000, g_memory.afterScroll);
    std::printf("cells made: %d after the first screenful, %d at 10,000 rows; decoded avatars held: %d after the "
                "first screenful, %d (%.1f MiB) at 10,000 rows\n",
        g_memory.cellsFirst, g_memory.cells10000, g_memory.decodedFirst, g_memory.decoded10000,
        double(g_memory.decodedBytes10000) / (1024.0 * 1024.0));
    std::fflush(stdout);

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("after the benchmarks: %.1f MiB resident, %d cells made, %d decoded avatars held (%.1f MiB)\n",
        residentMiB(), g_list->cellsMade(), Platform::ImageCache::shared().count(),
        double(Platform::ImageCache::shared().memoryBytes()) / (1024.0 * 1024.0));
    if (g_listNs > 0 && g_qlistNs > 0) {
        std::printf("per step: people list %.3f ms (worst %.3f), QListView %.3f ms (worst %.3f), ratio %.2f; "
                    "avatars arriving in the step: %.3f ms\n",
            g_listNs / 1e6, g_listWorstNs / 1e6, g_qlistNs / 1e6, g_qlistWorstNs / 1e6, g_listNs / g_qlistNs,
            g_arrivingNs / 1e6);
    }
    // The share of the growth that is the rows themselves: the same 10,000 made again, alone.
    const double beforeRows = residentMiB();
    auto rows = std::make_unique<QList<ZVTableRow>>();
    for (int i = 0; i < kPeople; ++i)
        rows->append(ZVPersonListRowItem::itemWithPerson(ZVPerson::modelWithDictionary(server.person(i))));
    std::printf(
        "the rows' own data: %.1f MiB for 10,000 rows made again without a screen\n", residentMiB() - beforeRows);
    rows.reset();
    g_list.reset();
    return 0;
}
