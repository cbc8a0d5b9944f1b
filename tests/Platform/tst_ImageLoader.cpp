/*
 * Runs the shared image loader and its cache against a scripted peer, and checks which picture a
 * view ends up showing, what the callbacks receive and how many requests reach the peer. Replies
 * are queued before the load that consumes them, and the peer hands them out in that order, so
 * tests that mix pictures control when each request leaves. Loader and cache live as long as the
 * process; the memory cache is therefore emptied before each test, and the tests use different
 * URLs, which also serve as cache keys. ZVTest::advance carries time past scripted delays and
 * timeouts.
 */
#include "ImageCache.h"
#include "ImageLoader.h"
#include "ImageView.h"
#include "ScriptedPeer.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QLabel>
#include <QtTest>

using Platform::ImageLoader;

namespace {
// Encodes a picture of one colour in memory. PNG is lossless, so the decoded pixels can be
// compared with the exact colour that was filled in. The buffer writes into the byte array without
// owning it, so the array is declared first and outlives it.
QByteArray png(QColor color, int w = 8, int h = 6)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "PNG");
    return bytes;
}

// One pixel is enough because png() fills the whole picture with one colour. With no image yet the
// result is an invalid QColor, which equals none of the expected colours, so the function can be
// polled while a load is still under way.
QColor shown(const Platform::ImageView &view)
{
    return view.image().isNull() ? QColor() : view.image().pixelColor(0, 0);
}
} // namespace

class tst_ImageLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init() { Platform::ImageCache::shared().clearMemory(); }

    void reusedViewShowsOnlyItsLastPicture()
    {
        ZVTest::ScriptedPeer peer;
        const QString a = peer.url(QStringLiteral("a.png?reuse"));
        const QString b = peer.url(QStringLiteral("b.png?reuse"));
        ZVTest::ScriptedReply slow = ZVTest::ScriptedReply::text(png(Qt::red), "image/png");
        // The delay keeps the first reply outstanding until after the second picture has been
        // shown, which is the order that could put the wrong picture in the cell.
        slow.delay = 1.0;
        peer.enqueue(slow);
        peer.enqueue(ZVTest::ScriptedReply::text(png(Qt::blue), "image/png"));

        Platform::ImageView cell;
        QStringList completions;
        ImageLoader::setImageWithURL(&cell, a, {}, [&](const QImage &, const QString &) { completions << "a"; });
        // The first request must have reached the peer before the second load starts; otherwise
        // the queued red and blue replies could go to the wrong URLs.
        QVERIFY(peer.waitForRequests(1));
        // The cell is reused for another row before its first picture came.
        ImageLoader::setImageWithURL(&cell, b, {}, [&](const QImage &, const QString &) { completions << "b"; });
        QVERIFY(ZVTest::waitFor([&] { return shown(cell) == QColor(Qt::blue); }));
        // Goes past the 1.0 second delay, so a late red reply has had its chance to overwrite blue
        // before the checks below.
        ZVTest::advance(1.1);
        QVERIFY(ZVTest::waitFor([&] { return ImageLoader::shared().runningDownloads() == 0; }));
        QCOMPARE(shown(cell), QColor(Qt::blue));
        // The replaced load ends silently: its completion is not called, not even with an error.
        QCOMPARE(completions, QStringList { "b" });
    }

    void sharedDownloadStillReachesTheOtherView()
    {
        ZVTest::ScriptedPeer peer;
        const QString a = peer.url(QStringLiteral("a.png?shared"));
        const QString b = peer.url(QStringLiteral("b.png?shared"));
        ZVTest::ScriptedReply slow = ZVTest::ScriptedReply::text(png(Qt::red), "image/png");
        slow.delay = 1.0;
        peer.enqueue(slow);
        peer.enqueue(ZVTest::ScriptedReply::text(png(Qt::blue), "image/png"));

        Platform::ImageView first, second;
        // The second view starts the load and the first one joins it, then leaves for another URL.
        // Leaving must detach just that view and not cancel the download the other still waits
        // for.
        ImageLoader::setImageWithURL(&second, a);
        ImageLoader::setImageWithURL(&first, a);
        QVERIFY(peer.waitForRequests(1));
        QCOMPARE(ImageLoader::shared().runningDownloads(), 1); // one download for both views
        ImageLoader::setImageWithURL(&first, b);
        QVERIFY(ZVTest::waitFor([&] { return shown(first) == QColor(Qt::blue); }));
        ZVTest::advance(1.1);
        QVERIFY(ZVTest::waitFor([&] { return shown(second) == QColor(Qt::red); }));
        QCOMPARE(shown(first), QColor(Qt::blue));
        // One request for the shared picture and one for the other; the view that stayed did not
        // cause a repeat.
        QCOMPARE(peer.requestCount(), 2);
    }

    void memoryHitIsImmediateAndLabelsWork()
    {
        ZVTest::ScriptedPeer peer;
        const QString url = peer.url(QStringLiteral("c.png?memory"));
        // A size other than the 8 by 6 default shows that the label below received this very
        // picture.
        peer.enqueue(ZVTest::ScriptedReply::text(png(Qt::green, 10, 4), "image/png"));
        Platform::ImageView view;
        ImageLoader::setImageWithURL(&view, url);
        QVERIFY(ZVTest::waitFor([&] { return !view.image().isNull(); }));

        QLabel label;
        bool called = false;
        // The flag is checked right after this call with no waiting in between, so a memory hit
        // has to run the completion before setImageWithURL returns. A failing QCOMPARE in here
        // returns from the lambda alone, though the test is still marked as failed.
        ImageLoader::setImageWithURL(&label, url, {}, [&](const QImage &image, const QString &error) {
            called = true;
            QCOMPARE(image.size(), QSize(10, 4));
            QVERIFY(error.isEmpty());
        });
        QVERIFY(called);
        QCOMPARE(label.pixmap().size(), QSize(10, 4));
        QCOMPARE(peer.requestCount(), 1);
    }

    // Decoded pictures are bounded by number and by bytes, the least recently used going first;
    // a dropped picture comes back from the disk cache, not from the network.
    void decodedPicturesAreBoundedAndComeBackFromDisk()
    {
        Platform::ImageCache &cache = Platform::ImageCache::shared();
        // The limits belong to the shared cache, and a failing check returns from the test early.
        // The scope guard puts the defaults back on every return path, so later tests don't run
        // with a tiny cache.
        const auto restore = qScopeGuard([&] {
            cache.setCountLimit(Platform::ImageCache::kDefaultCountLimit);
            cache.setMemoryLimitBytes(Platform::ImageCache::kDefaultMemoryLimitBytes);
        });
        cache.setCountLimit(2);
        ZVTest::ScriptedPeer peer;
        // Replies are chosen by path instead of by queue order, so a repeated request would still
        // get a proper picture and show up in requestCount(). The max-age header lets the stored
        // reply be reused without asking the peer again.
        peer.setResponder([](const ZVTest::RecordedRequest &r) {
            const QColor color = r.path.contains("red") ? Qt::red : r.path.contains("green") ? Qt::green : Qt::blue;
            return ZVTest::ScriptedReply::text(png(color), "image/png").withHeader("Cache-Control", "max-age=3600");
        });
        const QString red = peer.url(QStringLiteral("red.png?bound"));
        const QString green = peer.url(QStringLiteral("green.png?bound"));
        const QString blue = peer.url(QStringLiteral("blue.png?bound"));
        // Waits for its picture before returning, so the loads run one after another and the order
        // of use is known. An invalid colour means that the wait ended without a picture.
        const auto load = [](const QString &url) {
            QColor color;
            ImageLoader::shared().loadImage(
                QUrl(url), [&](const QImage &image, const QString &) { color = image.pixelColor(0, 0); });
            return ZVTest::waitFor([&] { return color.isValid(); }) ? color : QColor();
        };
        QCOMPARE(load(red), QColor(Qt::red));
        QCOMPARE(load(green), QColor(Qt::green));
        // The lookup itself counts as a use. With a limit of two, the order from oldest is now
        // green, red; loading blue then drops green and keeps red.
        QVERIFY(!cache.imageForKey(red).isNull()); // red is now the more recent of the two
        QCOMPARE(load(blue), QColor(Qt::blue));
        QCOMPARE(cache.count(), 2);
        QVERIFY(cache.imageForKey(green).isNull());
        QVERIFY(!cache.imageForKey(red).isNull());
        QCOMPARE(load(green), QColor(Qt::green));
        // Four loads but three requests: the second load of green was answered from disk.
        QCOMPARE(peer.requestCount(), 3);

        // One picture's bytes keep one picture: the most recent.
        cache.setCountLimit(Platform::ImageCache::kDefaultCountLimit);
        // The count limit is raised first, so the byte limit alone does the dropping here. At four
        // bytes a pixel an 8 by 6 picture takes 192 bytes, leaving no room for a second one.
        // Lowering the limit trims at once, as the count is read without waiting.
        cache.setMemoryLimitBytes(cache.imageForKey(green).sizeInBytes());
        QCOMPARE(cache.count(), 1);
        QVERIFY(!cache.imageForKey(green).isNull());
        QCOMPARE(cache.memoryBytes(), cache.imageForKey(green).sizeInBytes());
    }

    void failuresKeepThePlaceholder_data()
    {
        QTest::addColumn<int>("reply"); // 0 html page, 1 404, 2 reset, 3 bad url
        QTest::newRow("html page") << 0;
        QTest::newRow("not found") << 1;
        QTest::newRow("reset") << 2;
        QTest::newRow("bad url") << 3;
    }
    // Whatever the cause, a failed load must report a null image with a non-empty error, leave the
    // placeholder in the view and put nothing in the memory cache. The 404 row carries a valid
    // PNG, so the status alone has to make it fail. The bad URL row queues no reply, as the error
    // has to come without the peer.
    void failuresKeepThePlaceholder()
    {
        QFETCH(int, reply);
        ZVTest::ScriptedPeer peer;
        if (reply == 0)
            peer.enqueue(ZVTest::ScriptedReply::text("<html>busy</html>", "text/html"));
        else if (reply == 1)
            peer.enqueue(ZVTest::ScriptedReply::text(png(Qt::red), "image/png", 404));
        else if (reply == 2)
            peer.enqueue(ZVTest::ScriptedReply::reset());
        const QString url
            = reply == 3 ? QStringLiteral("javascript:alert(1)") : peer.url(QStringLiteral("bad.png?%1").arg(reply));
        QImage placeholder(4, 4, QImage::Format_RGB32);
        placeholder.fill(Qt::yellow);
        Platform::ImageView view;
        QString error;
        bool done = false;
        ImageLoader::setImageWithURL(&view, url, placeholder, [&](const QImage &image, const QString &e) {
            QVERIFY(image.isNull());
            error = e;
            done = true;
        });
        QVERIFY(ZVTest::waitFor([&] { return done; }));
        QVERIFY(!error.isEmpty());
        QCOMPARE(shown(view), QColor(Qt::yellow));
        QVERIFY(Platform::ImageCache::shared().imageForKey(url).isNull());
    }

    void timeOutOnTheSharedClock()
    {
        ZVTest::ScriptedPeer peer;
        peer.enqueue(ZVTest::ScriptedReply::hang());
        Platform::ImageView view;
        QString error;
        ImageLoader::setImageWithURL(
            &view, peer.url(QStringLiteral("hang.png")), {}, [&](const QImage &, const QString &e) { error = e; });
        // The request has to be at the peer before time moves, so that the timeout applies to a
        // download already running.
        QVERIFY(peer.waitForRequests(1));
        ZVTest::advance(ImageLoader::kDefaultTimeOutSeconds + 0.1, 1.0);
        // Read without a further wait: the timeout is delivered while the clock is being advanced.
        QCOMPARE(error, QStringLiteral("timed out"));
        QCOMPARE(ImageLoader::shared().runningDownloads(), 0);
    }

    void destroyedViewCancelsItsLoad()
    {
        ZVTest::ScriptedPeer peer;
        ZVTest::ScriptedReply slow = ZVTest::ScriptedReply::text(png(Qt::red), "image/png");
        slow.delay = 1.0;
        peer.enqueue(slow);
        // Declared outside the block because the completion refers to it and the check comes after
        // the view has gone.
        bool called = false;
        {
            Platform::ImageView view;
            ImageLoader::setImageWithURL(&view, peer.url(QStringLiteral("gone.png")), {},
                [&](const QImage &, const QString &) { called = true; });
            QVERIFY(peer.waitForRequests(1));
        }
        // Leaving the block destroyed the one view that wanted this picture, so the download is
        // dropped at once and not left to finish for nobody.
        QCOMPARE(ImageLoader::shared().runningDownloads(), 0);
        ZVTest::advance(1.1);
        QVERIFY(!called);
    }
};

QTEST_MAIN(tst_ImageLoader)
#include "tst_ImageLoader.moc"
