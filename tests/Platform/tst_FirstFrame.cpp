// Start-up work held back until the key window's first frame: calls wait for its first paint,
// run at once with no window to wait for, skip a context that went, and do not wait for ever
// on a window that is never shown. The credential store's prefetch reads wait for it too.
#include "CredentialStore.h"
#include "FirstFrame.h"
#include "TestEnvironment.h"

#include <QPointer>
#include <QTest>
#include <QWidget>

using Platform::FirstFrame;

class tst_FirstFrame : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }

    void callsWaitForTheFirstPaint()
    {
        QStringList ran;
        FirstFrame::whenPainted(nullptr, [&] { ran << QStringLiteral("no window"); });
        QCOMPARE(ran, QStringList { QStringLiteral("no window") });

        QWidget window;
        window.resize(320, 568);
        FirstFrame::watch(&window);
        QVERIFY(FirstFrame::isWaiting());
        auto *gone = new QObject;
        FirstFrame::whenPainted(nullptr, [&] { ran << QStringLiteral("first"); });
        FirstFrame::whenPainted(gone, [&] { ran << QStringLiteral("gone"); });
        FirstFrame::whenPainted(this, [&] { ran << QStringLiteral("second"); });
        delete gone;
        QCoreApplication::processEvents();
        QCOMPARE(ran.size(), 1);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(ZVTest::waitFor([&] { return !FirstFrame::isWaiting(); }, 2000));
        QCOMPARE(ran, (QStringList { QStringLiteral("no window"), QStringLiteral("first"), QStringLiteral("second") }));
        // Once the frame is out, at once.
        FirstFrame::whenPainted(nullptr, [&] { ran << QStringLiteral("later"); });
        QCOMPARE(ran.last(), QStringLiteral("later"));
    }

    void aWindowNeverShownHoldsNothingBackForLong()
    {
        QWidget window;
        FirstFrame::watch(&window);
        bool ran = false;
        FirstFrame::whenPainted(nullptr, [&] { ran = true; });
        QVERIFY(!ran);
        QVERIFY(ZVTest::waitFor([&] { return ran; }, FirstFrame::kLongestWaitMs * 3));
    }

    void prefetchedSecretsReadAsBeingReadUntilTheFrameIsOut()
    {
        Platform::CredentialStore store(
            QStringLiteral("zelvo-test-firstframe-%1").arg(QCoreApplication::applicationPid()));
        const QString key = QStringLiteral("ZVTOKEN");
        store.setValue(key, QStringLiteral("secret-token"));
        store.waitForPendingWrites();

        Platform::CredentialStore reader(store.serviceName());
        QWidget window;
        window.resize(320, 568);
        FirstFrame::watch(&window);
        bool known = false;
        reader.prefetch({ key }, [&] { known = true; });
        QVERIFY(reader.isReading(key));
        // No keychain call before the frame: the read waits, however long the loop spins.
        QVERIFY(!ZVTest::waitFor([&] { return known; }, 200));
        QVERIFY(reader.isReading(key));

        window.show();
        QVERIFY(ZVTest::waitFor([&] { return known; }, 5000));
        QCOMPARE(reader.value(key), QStringLiteral("secret-token"));
        store.remove(key);
        store.waitForPendingWrites();
    }
};

QTEST_MAIN(tst_FirstFrame)
#include "tst_FirstFrame.moc"
