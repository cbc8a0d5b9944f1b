// The profile page of a user with 80 photos: from the push to the photo strip painted with
// every thumbnail it shows, against the stand-in service on loopback, with a cold image cache
// (memory emptied and the downloaded files removed before each push). Aim: under 200 ms.
//
//     bash scripts/with-test-session.sh build/bench/bench_profile_photos
#include "Application.h"
#include "CredentialStore.h"
#include "ImageCache.h"
#include "ImageView.h"
#include "ScrollView.h"
#include "ServiceFixture.h"
#include "SettingsStore.h"
#include "WindowShell.h"
#include "ZVBaseNavigationController.h"
#include "ZVConfig.h"
#include "ZVMyProfileViewController.h"
#include "ZVSettings.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

namespace {

// Used on both sides: main uploads this many photos, and visibleThumbnailsShown waits until the
// screen lists exactly this many. Change it here only, so that the wait can still be met.
constexpr int kPhotos = 80;
ZVServiceFixture *service = nullptr;
// Filled in by main before the benchmarks run; its uid selects whose profile is opened.
ZVServiceFixture::Account owner;

void coldImageCache()
{
    // Memory and files both have to go, since a picture left in either place would spare the next
    // push its download.
    Platform::ImageCache::shared().clearMemory();
    // The files only: the disk cache keeps its folders.
    QDirIterator files(Platform::ImageCache::cacheDirectory(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        QFile::remove(files.next());
}

// Every thumbnail inside the strip's visible part has its picture.
bool visibleThumbnailsShown(ZVMyProfileViewController *screen)
{
    // Until the photo list has arrived the count differs, so the caller keeps waiting.
    if (screen->photoListItems().size() != kPhotos)
        return false;
    Platform::ScrollView *strip = screen->ui.photoListScrollView;
    const QRectF visible = strip->visibleContentRect();
    int shown = 0;
    for (auto *view : strip->findChildren<Platform::ImageView *>(Qt::FindDirectChildrenOnly)) {
        // Thumbnails outside the visible part do not count, so a picture still missing there does
        // not hold up the result.
        if (view->isHidden() || !strip->subviewFrame(view).intersects(visible))
            continue;
        if (view->image().isNull())
            return false;
        ++shown;
    }
    // With no thumbnail in view yet, the loop above finds nothing missing; this check keeps an
    // empty strip from passing as finished.
    return shown > 0;
}

void BM_ProfilePagePhotoStrip(benchmark::State &state)
{
    // A profile of a blank person stays at the bottom of the stack, so each iteration can push its
    // screen and pop it again.
    auto *root = new ZVMyProfileViewController(ZVPerson());
    auto *nav = new ZVBaseNavigationController(root);
    Platform::Application::shared()->setRootViewController(nav);
    Platform::Application::shared()->keyWindow()->show();
    QCoreApplication::processEvents();
    ZVPerson person;
    person.personId = owner.uid;
    QImage frame(320, 80, QImage::Format_ARGB32_Premultiplied);
    double worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        coldImageCache();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        auto *screen = new ZVMyProfileViewController(person);
        nav->pushViewController(screen, false);
        // Replies and decoded pictures reach the screen through this thread's event loop, so the
        // wait has to keep it turning. Each call handles events for at most about 5 ms before the
        // strip is checked again.
        while (!visibleThumbnailsShown(screen))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        screen->ui.photoListScrollView->render(&frame);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        // The library reports an average over the iterations, so the slowest push is kept
        // separately.
        worst = std::max(worst, ms);
        state.PauseTiming();
        // Popping and the events it leaves behind run with the timer paused, so they count towards
        // neither this push nor the next.
        nav->popViewControllerAnimated(false);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
}

// Real time, because waiting for the service uses hardly any CPU time on this thread.
BENCHMARK(BM_ProfilePagePhotoStrip)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir scratch;
    // Set before the application exists and before a cache folder is asked for: on Linux, Qt
    // derives its standard cache location from this variable.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(scratch.filePath(QStringLiteral("cache"))));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Platform::SettingsStore::setFilePath(scratch.filePath(QStringLiteral("settings.ini")));
    Platform::CredentialStore::setStandardServiceName(QStringLiteral("zelvo-bench-profile-photos"));

    ZVServiceFixture fixture;
    if (!fixture.isRunning()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    service = &fixture;
    owner = fixture.registerUser(QStringLiteral("13899990001"));
    // Heights run from 480 to 559, so no two uploads are the same picture.
    for (int i = 0; i < kPhotos; ++i)
        fixture.upload(QStringLiteral("Api/photo_upload"), { { QStringLiteral("uid"), owner.uid } },
            ZVServiceFixture::sampleJpeg(640, 480 + i), owner.token);
    ZVConfig::setApiBaseUrl(fixture.apiBase());
    ZVSettings::storeLogin(owner.uid, owner.token, owner.username);

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
