/*
 * Opens the picker panel in a bare parent widget and checks what it reports, when, and where its
 * parts lie. The order is create with a delegate, show, let the slide-in run, turn the wheel if
 * needed, then confirm or cancel. Both ways out start a slide-out, and only a confirm reaches the
 * delegate, after the panel has left its parent. Each test gets a new parent widget, and time
 * moves only through ZVTest::advance.
 */
#include "TestEnvironment.h"
#include "ZVPickerView.h"

#include <QPointer>
#include <QtTest>

namespace {
// Takes its readings inside the callback, because the picker deletes itself after closing and
// cannot be asked later.
struct Recorder : QObject, ZVPickerViewDelegate {
    QStringList reported;
    QList<int> tags;
    QList<bool> stillInParent;
    void pickerViewDidSelectedString(ZVPickerView *pickerView, const QString &string) override
    {
        reported << string;
        tags << pickerView->tag();
        stillInParent << (pickerView->parentWidget() != nullptr);
    }
};

const QStringList kItems
    = { QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("18岁以下"), QStringLiteral("18-25岁") };
} // namespace

class tst_ZVPickerView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void init()
    {
        screen = std::make_unique<QWidget>();
        screen->resize(320, 568);
        screen->show();
    }
    void cleanup() { screen.reset(); }

    void confirmReportsTheTextAfterTheSlideOut()
    {
        Recorder delegate;
        // The last argument is the row selected at the start, counted from 0, so 2 is the third
        // text. The picker frees itself after closing, hence the guarded pointer.
        QPointer<ZVPickerView> picker = ZVPickerView::pickerViewWithDelegate(&delegate, kItems, 2);
        picker->setTag(106);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        QCOMPARE(picker->selectedString(), QStringLiteral("18岁以下"));
        QCOMPARE(picker->alpha(), 1.0);

        QTest::mouseClick(picker->confirmButton(), Qt::LeftButton);
        // The slide-out takes 0.3 seconds: at 0.29 the delegate has heard nothing, at 0.31 it has.
        ZVTest::advance(0.29);
        QVERIFY(delegate.reported.isEmpty());
        ZVTest::advance(0.02);
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("18岁以下") });
        QCOMPARE(delegate.tags, QList<int> { 106 });
        // Told only after the panel left the screen.
        QCOMPARE(delegate.stillInParent, QList<bool> { false });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(picker.isNull());
    }

    void cancelAfterTurningReportsNothing()
    {
        Recorder delegate;
        QPointer<ZVPickerView> picker = ZVPickerView::pickerViewWithDelegate(&delegate, kItems, 0);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        picker->picker()->userSelectRow(3, 0);
        ZVTest::advance(0.3);
        QCOMPARE(picker->selectedString(), QStringLiteral("18-25岁"));
        QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
        // Cancelling clears the choice at once, before the slide-out starts to move, so nothing is
        // left to report when it ends.
        QVERIFY(picker->selectedString().isNull());
        ZVTest::advance(0.4);
        QVERIFY(delegate.reported.isEmpty());
        // Depending on whether the deferred delete has run, the picker is either gone or merely
        // detached; both count as closed.
        QVERIFY(!picker || !picker->parentWidget());
    }

    void turningTheWheelChangesTheReport()
    {
        Recorder delegate;
        auto *picker = ZVPickerView::pickerViewWithDelegate(&delegate, kItems, 3);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        picker->picker()->userSelectRow(1, 0);
        // The new row counts once the wheel has come to rest, so the confirm waits until just
        // after the settle time.
        ZVTest::advance(Platform::PickerWheel::kSettleDuration + 0.02);
        picker->confirm();
        ZVTest::advance(0.31);
        QCOMPARE(delegate.reported, QStringList { QStringLiteral("女") });
    }

    void panelGeometry()
    {
        Recorder delegate;
        auto *picker = ZVPickerView::pickerViewWithDelegate(&delegate, kItems, 0);
        picker->showInView(screen.get());
        const int wheelHeight = picker->picker()->height();
        // The 59 below the wheel are a gap of 10, a button of 39 and another 10. The buttons
        // therefore start 49 above the bottom edge.
        const int mainHeight = wheelHeight + 59;
        QCOMPARE(picker->geometry(), QRect(0, 0, 320, 568));
        // Starts right under the visible area, its top at the parent's height of 568, and slides
        // up by its own height.
        QCOMPARE(picker->mainView()->geometry(), QRect(0, 568, 320, mainHeight));
        QCOMPARE(picker->alpha(), 0.0);
        QCOMPARE(picker->cancelButton()->geometry(), QRect(40, mainHeight - 49, 100, 39));
        QCOMPARE(picker->confirmButton()->geometry(), QRect(180, mainHeight - 49, 100, 39));
        ZVTest::advance(0.15);
        QVERIFY(picker->mainView()->y() < 568 && picker->mainView()->y() > 568 - mainHeight);
        ZVTest::advance(0.15);
        QCOMPARE(picker->mainView()->y(), 568 - mainHeight);
        // Touches on the backdrop go nowhere.
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(160, 100));
        ZVTest::advance(0.4);
        QVERIFY(picker->isShown());
        picker->cancel();
        ZVTest::advance(0.4);
        QVERIFY(delegate.reported.isEmpty());
    }

    void destroyedDelegateIsNotCalled()
    {
        auto delegate = std::make_unique<Recorder>();
        auto *picker = ZVPickerView::pickerViewWithDelegate(delegate.get(), kItems, 1);
        picker->showInView(screen.get());
        ZVTest::advance(0.3);
        QPointer<ZVPickerView> alive(picker);
        picker->confirm();
        // Destroyed while the slide-out is under way, when the confirm has been accepted but not
        // yet reported. The picker's delegate reads as null from this moment on.
        delegate.reset();
        QCOMPARE(picker->delegate(), nullptr);
        ZVTest::advance(0.4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // It closed and went away without a delegate to tell.
        QVERIFY(alive.isNull());
    }

private:
    // Made new for each test in init and dropped in cleanup, along with any widgets still parented
    // to it.
    std::unique_ptr<QWidget> screen;
};

QTEST_MAIN(tst_ZVPickerView)
#include "tst_ZVPickerView.moc"
