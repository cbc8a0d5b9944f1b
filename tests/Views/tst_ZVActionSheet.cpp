/*
 * Drives the action sheet through taps and a stepped clock and checks what its delegate hears and
 * how the still image behind it moves. Each test gets a new 320 by 568 screen, shows a sheet on it
 * and uses ZVTest::advance to move the animations on. Tapping reports the index at once; the sheet
 * then slides out and is deleted, while its mask may live a little longer. Deletion is deferred,
 * so tests post those events themselves before checking guarded pointers.
 */
#include "ImageView.h"
#include "TestEnvironment.h"
#include "ViewController.h"
#include "ZVActionSheet.h"

#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {
// Keeps each callback in call order, so comparing with a one-element list also proves that the
// call came exactly once.
struct Recorder : QObject, ZVActionSheetDelegate {
    QList<int> clicked;
    QList<int> tags;
    QVariantList data;
    QList<int> dismissed;
    void actionSheetClickedButtonAtIndex(ZVActionSheet *sheet, int index) override
    {
        clicked << index;
        // Tag and data are read during the callback, while the sheet still exists; it is deleted
        // once dismissed.
        tags << sheet->tag();
        data << sheet->data();
    }
    void actionSheetDidDismissWithButtonIndex(Platform::ActionSheet *, int index) override { dismissed << index; }
};

// Frames come from floating point steps, so a hundredth of a pixel is allowed. A failure returns
// only from this helper: the test is marked failed but its next lines still run.
void compareFrame(const QRectF &actual, const QRectF &expected)
{
    QVERIFY2(std::abs(actual.x() - expected.x()) < 0.01 && std::abs(actual.y() - expected.y()) < 0.01
            && std::abs(actual.width() - expected.width()) < 0.01
            && std::abs(actual.height() - expected.height()) < 0.01,
        qPrintable(QStringLiteral("(%1,%2 %3x%4) != (%5,%6 %7x%8)")
                       .arg(actual.x())
                       .arg(actual.y())
                       .arg(actual.width())
                       .arg(actual.height())
                       .arg(expected.x())
                       .arg(expected.y())
                       .arg(expected.width())
                       .arg(expected.height())));
}
} // namespace

class tst_ZVActionSheet : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void init()
    {
        screen = std::make_unique<Platform::ViewController>();
        screen->view()->resize(320, 568);
        screen->view()->show();
    }
    void cleanup() { screen.reset(); }

    void buttonsInOrderWithCancelLast_data()
    {
        QTest::addColumn<QStringList>("others");
        QTest::addColumn<int>("tapped");
        const QStringList two = { QStringLiteral("拍照上传"), QStringLiteral("相册上传") };
        const QStringList four = { QStringLiteral("微信好友"), QStringLiteral("微信朋友圈"), QStringLiteral("新浪微博"),
            QStringLiteral("腾讯微博") };
        QTest::newRow("first of two") << two << 0;
        QTest::newRow("second of two") << two << 1;
        // The other buttons take 0 and 1, so cancel gets 2; with four others it gets 4.
        QTest::newRow("cancel after two") << two << 2;
        QTest::newRow("last of four") << four << 3;
        QTest::newRow("cancel after four") << four << 4;
    }
    void buttonsInOrderWithCancelLast()
    {
        QFETCH(QStringList, others);
        QFETCH(int, tapped);
        Recorder delegate;
        // The guarded pointer turns null when the sheet deletes itself, which the last line of the
        // test relies on.
        QPointer<ZVActionSheet> sheet
            = new ZVActionSheet(QString(), &delegate, QStringLiteral("取消"), QString(), others);
        sheet->setTag(7);
        sheet->setData(QStringLiteral("photo-12"));
        // The empty destructive title adds no button, so the only extra one is cancel.
        QCOMPARE(sheet->numberOfButtons(), others.size() + 1);
        QCOMPARE(sheet->cancelButtonIndex(), others.size());
        for (int i = 0; i < others.size(); ++i)
            QCOMPARE(sheet->buttonTitleAtIndex(i), others[i]);
        QCOMPARE(sheet->buttonTitleAtIndex(int(others.size())), QStringLiteral("取消"));

        sheet->showInViewController(screen.get());
        // Lets the opening, two steps of 0.2 s, run to its end before the tap.
        ZVTest::advance(0.4);
        QTest::mouseClick(sheet->buttonAtIndex(tapped), Qt::LeftButton);
        QCOMPARE(delegate.clicked, QList<int> { tapped });
        QCOMPARE(delegate.tags, QList<int> { 7 });
        QCOMPARE(delegate.data, QVariantList { QStringLiteral("photo-12") });
        ZVTest::advance(0.4);
        QCOMPARE(delegate.dismissed, QList<int> { tapped });
        // Deferred deletes wait for the event loop, which the test does not return to, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(sheet.isNull());
    }

    void backdropTapIsCancel()
    {
        Recorder delegate;
        auto *sheet = new ZVActionSheet(QStringLiteral("更换头像"), &delegate, QStringLiteral("取消"), QString(),
            { QStringLiteral("拍照上传"), QStringLiteral("相册上传") });
        sheet->showInViewController(screen.get());
        ZVTest::advance(0.4);
        // The point lies high on the sheet, away from the buttons at the bottom. With two other
        // buttons, the cancel index it must report is 2.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(160, 40));
        QCOMPARE(delegate.clicked, QList<int> { 2 });
    }

    void snapshotRecedesAndReturnsInTwoSteps()
    {
        Recorder delegate;
        QPointer<ZVActionSheet> sheet = new ZVActionSheet(QString(), &delegate, QStringLiteral("取消"), QString(),
            { QStringLiteral("查看大图"), QStringLiteral("删除照片") });
        sheet->showInViewController(screen.get());
        // Guarded separately from the sheet, because the mask outlives it.
        QPointer<QWidget> mask = sheet->maskView();
        QVERIFY(mask);
        QCOMPARE(mask->geometry(), QRect(0, 0, 320, 568));
        QVERIFY(sheet->shotImageView());
        QVERIFY(!sheet->shotImageView()->image().isNull());
        // The tilt is there from the first moment, before any time has passed, and is gone again
        // at rest.
        QCOMPARE(sheet->shotPerspective(), ZVActionSheet::kPerspective);

        // Halfway the frame is (16, 28.4) with size 288 by 511.2; at rest it is (32, 11.36) with
        // size 256 by 454.4. Centred, the resting y would be 56.8.
        const double W = 320, H = 568;
        ZVTest::advance(0.2);
        compareFrame(sheet->shotFrame(), QRectF(0.05 * W, 0.05 * H, 0.9 * W, 0.9 * H));
        ZVTest::advance(0.2);
        // At rest: close to the top, not centred vertically.
        compareFrame(sheet->shotFrame(), QRectF(0.1 * W, 0.02 * H, 0.8 * W, 0.8 * H));
        QCOMPARE(sheet->shotPerspective(), 0.0);
        QVERIFY(sheet->isVisibleSheet());

        sheet->clickButtonAtIndex(1);
        // Closing tilts the image again at once, then passes the same halfway frame on its way
        // back.
        QCOMPARE(sheet->shotPerspective(), ZVActionSheet::kPerspective);
        ZVTest::advance(0.2);
        compareFrame(sheet->shotFrame(), QRectF(0.05 * W, 0.05 * H, 0.9 * W, 0.9 * H));
        ZVTest::advance(0.1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The sheet itself is gone after its 0.3 s slide; the mask finishes its return alone.
        QVERIFY(sheet.isNull());
        QVERIFY(mask);
        // 0.2, 0.1 and 0.11 add up to 0.41 s, just past the two 0.2 s steps of the return.
        ZVTest::advance(0.11);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mask.isNull());
        QCOMPARE(delegate.clicked, QList<int> { 1 });
    }

    void withoutSnapshotTheMaskGoesAtOnce()
    {
        Recorder delegate;
        auto *sheet
            = new ZVActionSheet(QString(), &delegate, QStringLiteral("取消"), QString(), { QStringLiteral("A") });
        screen->view()->resize(0, 0); // nothing to take a still image of
        sheet->showInViewController(screen.get());
        QPointer<QWidget> mask = sheet->maskView();
        QVERIFY(mask);
        QVERIFY(!sheet->shotImageView());
        // Animation is asked for, but with no still image to bring back the mask is let go at
        // once. The clock is not advanced, so the sheet can still be queried below.
        sheet->dismissWithClickedButtonIndex(0, true);
        QVERIFY(!sheet->maskView());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(mask.isNull());
    }

private:
    std::unique_ptr<Platform::ViewController> screen;
};

QTEST_MAIN(tst_ZVActionSheet)
#include "tst_ZVActionSheet.moc"
