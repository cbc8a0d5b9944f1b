/*
 * Exercises a zooming picture view on its own and the full-screen picture screen built on it,
 * including downloading and saving the picture. The zoom tests feed generated images straight to
 * fitImage, with ZoomHost as the delegate that makes zooming possible. The screen tests serve
 * bytes from a scripted peer, step time with ZVTest::advance, and read the outcome from bar
 * opacity, visible warning panels and the scripted album. The scripted replies have to be in place
 * before the screen starts loading or saving.
 */
#include "PhotoAlbum.h"
#include "ScriptedPeer.h"
#include "ScriptedPhotoAlbum.h"
#include "TestEnvironment.h"
#include "ZVOriginalPicViewerViewController.h"
#include "ZVWarningView.h"

#include <QBuffer>
#include <QDir>
#include <QPointer>
#include <QtTest>

namespace {
QByteArray pngBytes(int w, int h, QColor color = Qt::darkCyan)
{
    // QImage leaves its pixels uninitialised, so the fill is what makes the encoded bytes
    // predictable.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lets a plain view zoom, as the viewer screen does.
struct ZoomHost : QObject, ZVZoomingScrollViewDelegate {
    QWidget *viewForZoomingInScrollView(Platform::ScrollView *s) override
    {
        // The cast is unchecked: this delegate may be set only on a ZVZoomRemoteImageView.
        return static_cast<ZVZoomRemoteImageView *>(s)->imageView();
    }
    void scrollViewDidZoom(Platform::ScrollView *s) override
    {
        static_cast<ZVZoomRemoteImageView *>(s)->scrollViewDidZoom();
    }
};

// Flattens each visible panel under root to "type:message:button|button", so one string compare
// covers all three. Visibility needs shown ancestors too, so the list stays empty until the
// screen's view is shown. The message and buttons go through a single arg call, which keeps a
// percent sequence inside the message from being substituted again.
QStringList panelTexts(QWidget *root)
{
    QStringList out;
    for (ZVWarningView *panel : root->findChildren<ZVWarningView *>())
        if (panel->isVisible())
            out << QStringLiteral("%1:%2:%3").arg(panel->type()).arg(panel->msg(), panel->buttons().join(u'|'));
    return out;
}
} // namespace

class tst_ZVOriginalPicViewerViewController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void fitAndZoomLimits_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<double>("maxZoom");
        // Large pictures shrink to fit: 1280 x 960 scales by 0.25 to 320 x 240, leaving (480 -
        // 240) / 2 = 120 above. The limit is five times the picture's own size, and 5 x 1280 / 320
        // = 20.
        QTest::newRow("wide") << QSize(1280, 960) << QRect(0, 120, 320, 240) << 20.0;
        // A picture smaller than the view is not enlarged, only centred: (320 - 100) / 2 = 110 and
        // (480 - 100) / 2 = 190.
        QTest::newRow("small") << QSize(100, 100) << QRect(110, 190, 100, 100) << 5.0;
        // Height decides here: 1800 shrinks to 480, the width to 160, and the limit becomes 5 x
        // 3.75 = 18.75.
        QTest::newRow("tall") << QSize(600, 1800) << QRect(80, 0, 160, 480) << 5.0 * 1800 / 480;
        QTest::newRow("exact") << QSize(320, 480) << QRect(0, 0, 320, 480) << 5.0;
    }
    void fitAndZoomLimits()
    {
        QFETCH(QSize, picture);
        QFETCH(QRect, frame);
        QFETCH(double, maxZoom);
        ZoomHost host;
        ZVZoomRemoteImageView view;
        view.resize(320, 480);
        view.setDelegate(&host);
        view.loadImageWithUrl(QString()); // nothing to fetch: the view only gets its image view
        QImage image(picture, QImage::Format_RGB32);
        image.fill(Qt::gray);
        view.fitImage(image);
        QCOMPARE(view.subviewFrame(view.imageView()).toRect(), frame);
        QCOMPARE(view.minimumZoomScale(), 1.0);
        QVERIFY(qFuzzyCompare(view.maximumZoomScale(), maxZoom));

        // Requests outside the limits are clamped, here down to maxZoom and below up to 1.0,
        // rather than ignored.
        view.setZoomScale(1000);
        QVERIFY(qFuzzyCompare(view.zoomScale(), maxZoom));
        QVERIFY(qFuzzyCompare(view.contentSize().width(), frame.width() * maxZoom));
        view.setZoomScale(0.2);
        QCOMPARE(view.zoomScale(), 1.0);
        // Smaller than the view: centred again.
        QCOMPARE(view.subviewFrame(view.imageView()).toRect(), frame);
    }

    void zoomingKeepsTheSmallerSideCentred()
    {
        ZoomHost host;
        ZVZoomRemoteImageView view;
        view.resize(320, 480);
        view.setDelegate(&host);
        view.loadImageWithUrl(QString());
        QImage image(1280, 960, QImage::Format_RGB32);
        image.fill(Qt::gray);
        view.fitImage(image);
        // The height leaves (480 - 360) / 2 = 60 above, while the width exceeds 320 and so starts
        // at 0 instead of a negative offset.
        view.setZoomScale(1.5); // 480 x 360: wider than the view, still shorter
        const QRectF f = view.subviewFrame(view.imageView());
        QCOMPARE(f.size(), QSizeF(480, 360));
        QCOMPARE(f.x(), 0.0);
        QCOMPARE(f.y(), 60.0);
        // Without a zooming delegate nothing zooms.
        view.setDelegate(nullptr);
        view.setZoomScale(3);
        QCOMPARE(view.zoomScale(), 1.5);
    }

    void barsFadeOutOnOpenAndToggleWithTaps()
    {
        ZVTest::ScriptedPeer peer;
        peer.setDefaultReply(ZVTest::ScriptedReply::text(pngBytes(640, 480), "image/png"));
        ZVOriginalPicViewerViewController viewer(peer.url(QStringLiteral("big/1.png")));
        QCOMPARE(viewer.title(), QStringLiteral("查看原图"));
        viewer.view()->resize(320, 568);
        viewer.view()->show();
        viewer.beginAppearanceTransition(true, false);
        viewer.endAppearanceTransition();
        ZVTest::advance(0.3);
        QCOMPARE(viewer.backgroundAlpha(), 1.0);
        QCOMPARE(viewer.bottomBarAlpha(), 0.0);
        QVERIFY(viewer.isStatusBarHidden());
        // The picture arrives through the peer, so its frame can be checked only once the image
        // view holds it.
        QVERIFY(ZVTest::waitFor([&] { return !viewer.zoomImageView()->imageView()->image().isNull(); }));
        // 640 x 480 halves to 320 x 240, centred in the 568 high view: (568 - 240) / 2 = 164.
        QCOMPARE(viewer.zoomImageView()->subviewFrame(viewer.zoomImageView()->imageView()).toRect(),
            QRect(0, 164, 320, 240));

        QTest::mouseClick(viewer.zoomImageView(), Qt::LeftButton, {}, QPoint(160, 300));
        ZVTest::advance(0.3);
        QCOMPARE(viewer.bottomBarAlpha(), 1.0);
        QVERIFY(!viewer.isStatusBarHidden());
        QTest::mouseClick(viewer.zoomImageView(), Qt::LeftButton, {}, QPoint(160, 300));
        ZVTest::advance(0.3);
        QCOMPARE(viewer.bottomBarAlpha(), 0.0);

        viewer.beginAppearanceTransition(false, false);
        viewer.endAppearanceTransition();
        ZVTest::advance(0.3);
        QCOMPARE(viewer.backgroundAlpha(), 0.0);
    }

    void savePaths_data()
    {
        QTest::addColumn<int>(
            "kind"); // 0 image, 1 html page, 2 album fails, 3 transfer fails, 4 no url, 5 not a picture
        QTest::addColumn<QString>("panel");
        QTest::addColumn<int>("saved");
        QTest::newRow("image saved") << 0 << QStringLiteral("0:图片保存成功:确定") << 1;
        // A page served instead of a picture gives panel type 0, while a dropped transfer or
        // undecodable data gives type 3 with the same message.
        QTest::newRow("html page") << 1 << QStringLiteral("0:图片下载失败:确定") << 0;
        QTest::newRow("album fails") << 2 << QStringLiteral("3:图片保存失败:确定") << 0;
        QTest::newRow("transfer fails") << 3 << QStringLiteral("3:图片下载失败:确定") << 0;
        QTest::newRow("no url") << 4 << QStringLiteral("3:未找到图片资源:确定") << 0;
        QTest::newRow("not a picture") << 5 << QStringLiteral("3:图片下载失败:确定") << 0;
    }
    void savePaths()
    {
        QFETCH(int, kind);
        QFETCH(QString, panel);
        QFETCH(int, saved);
        auto album = std::make_shared<Platform::ScriptedPhotoAlbum>();
        if (kind == 2)
            album->failWith(QStringLiteral("disk full"));
        Platform::PhotoAlbum::setStore(album);

        ZVTest::ScriptedPeer peer;
        const QByteArray jpeg = [] {
            QImage image(300, 200, QImage::Format_RGB32);
            image.fill(Qt::red);
            QByteArray bytes;
            QBuffer b(&bytes);
            b.open(QIODevice::WriteOnly);
            image.save(&b, "JPG");
            return bytes;
        }();
        // Kind 2 also gets the good JPEG, so its failure can come only from the album. Kind 3 uses
        // a default reply because a single queued one would not cover the retry.
        if (kind == 1)
            peer.enqueue(ZVTest::ScriptedReply::text("<html><body>登录</body></html>", "text/html"));
        else if (kind == 3)
            peer.setDefaultReply(ZVTest::ScriptedReply::reset()); // the retry of a dropped GET fails too
        else if (kind == 5)
            peer.enqueue(ZVTest::ScriptedReply::json("{\"status\":0}"));
        else
            peer.enqueue(ZVTest::ScriptedReply::text(jpeg, "image/jpeg"));

        ZVOriginalPicViewerViewController viewer(kind == 4 ? QString() : peer.url(QStringLiteral("photo/9.jpg")));
        viewer.view()->resize(320, 568);
        viewer.view()->show();
        viewer.doDownload();
        // With no url there is no transfer to wait for, so stepping time is enough.
        if (kind != 4) {
            QVERIFY(ZVTest::waitFor([&] { return !panelTexts(viewer.view()).isEmpty(); }));
            // The first panel to appear need not be the final one, so time is stepped inside the
            // wait until the expected text shows.
            QVERIFY(ZVTest::waitFor([&] {
                ZVTest::advance(0.05);
                return panelTexts(viewer.view()).contains(panel);
            }));
        } else {
            ZVTest::advance(0.3);
        }
        ZVTest::advance(0.4);
        QVERIFY2(panelTexts(viewer.view()).contains(panel), qPrintable(panelTexts(viewer.view()).join(u' ')));
        QCOMPARE(album->savedImages().size(), saved);
        // Only the size is compared, since JPEG does not keep exact pixels.
        if (saved)
            QCOMPARE(album->savedImages()[0].size(), QSize(300, 200));
        // The store is set through a static call, so the scripted album would otherwise stay
        // installed after this row.
        Platform::PhotoAlbum::setStore(nullptr);
    }
};

// The class with Q_OBJECT lives in this .cpp, so its generated moc code has to be included here
// for the program to link.
QTEST_MAIN(tst_ZVOriginalPicViewerViewController)
#include "tst_ZVOriginalPicViewerViewController.moc"
