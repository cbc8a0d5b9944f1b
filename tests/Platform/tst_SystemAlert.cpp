/*
 * Shows real alerts over a 320 by 568 host widget and checks what a user and a delegate would
 * notice: layout, button order, taps, keys, fading and stacking. Each test gets its own host from
 * init() and moves the clock by hand, so whatever follows a fade is checked only after
 * ZVTest::advance(). Recorder turns delegate calls into strings, which lets one list comparison
 * cover both their order and their button index.
 */
#include "SystemAlert.h"
#include "TestEnvironment.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using Platform::SystemAlert;

namespace {
struct Recorder : QObject, Platform::SystemAlertDelegate {
    QStringList events;
    void alertViewClickedButtonAtIndex(SystemAlert *, int index) override
    {
        events << QStringLiteral("clicked %1").arg(index);
    }
    void alertViewDidDismissWithButtonIndex(SystemAlert *, int index) override
    {
        events << QStringLiteral("dismissed %1").arg(index);
    }
};
} // namespace

class tst_SystemAlert : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        window = std::make_unique<QWidget>();
        window->resize(320, 568);
        window->show();
    }
    void cleanup()
    {
        // Alerts a test leaves showing are children of the host and go with it. The clock moves on
        // only afterwards, so work that comes due in that step finds the widgets already
        // destroyed.
        window.reset();
        ZVTest::advance(1);
    }

    void showsOverTheWindowAndReportsTheTappedButton()
    {
        Recorder recorder;
        auto *alert = new SystemAlert(QStringLiteral("Zelvo"), QStringLiteral("<b>你有一条新消息</b>"), &recorder,
            QStringLiteral("取消"), { QStringLiteral("确定") });
        // The alert deletes itself after its fade, so the raw pointer must not be used to find out
        // when; the QPointer turns null instead.
        QPointer<SystemAlert> guard = alert;
        alert->show(window.get());
        QCOMPARE(alert->parentWidget(), window.get());
        QCOMPARE(alert->geometry(), window->rect());
        QCOMPARE(SystemAlert::topAlert(), alert);
        QCOMPARE(alert->buttonTitles(), (QStringList { "取消", "确定" }));
        QCOMPARE(alert->cancelButtonIndex(), 0);
        // The message is shown as plain text, never as markup.
        const auto labels = alert->findChildren<QLabel *>();
        // text() returns the tags in either format, so the textFormat() check is what tells plain
        // text from rendered markup.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](QLabel *l) {
            return l->text() == QStringLiteral("<b>你有一条新消息</b>") && l->textFormat() == Qt::PlainText;
        }));
        ZVTest::advance(SystemAlert::kFadeDuration);
        // Side by side, cancel on the left, both inside the centred panel.
        QPushButton *cancel = alert->buttonAtIndex(0);
        QPushButton *ok = alert->buttonAtIndex(1);
        QVERIFY(cancel->geometry().right() < ok->geometry().left());
        QCOMPARE(cancel->y(), ok->y());
        // Button geometry is relative to the panel, and panel geometry to the alert, which covers
        // the host exactly; the panel can therefore be compared with the host's rect directly.
        // QRect centres are whole pixels (159 for a width of 320), hence the tolerance of 1.
        QRect panel = cancel->parentWidget()->geometry();
        QCOMPARE(panel.width(), SystemAlert::kPanelWidth);
        QVERIFY(std::abs(panel.center().x() - window->rect().center().x()) <= 1);

        QTest::mouseClick(ok, Qt::LeftButton);
        // The click is reported at once and the alert leaves the stack, while "dismissed" waits
        // for the fade to end.
        QCOMPARE(recorder.events, QStringList { "clicked 1" });
        QVERIFY(!SystemAlert::topAlert());
        // A second tap while it fades changes nothing.
        alert->dismissWithClickedButtonIndex(0);
        ZVTest::advance(SystemAlert::kFadeDuration);
        QCOMPARE(recorder.events, (QStringList { "clicked 1", "dismissed 1" }));
        QVERIFY(ZVTest::waitFor([&] { return guard.isNull(); }));
    }

    void singleButtonAndKeys()
    {
        auto *alert = new SystemAlert(
            QStringLiteral("Zelvo"), QStringLiteral("消息"), nullptr, QString(), { QStringLiteral("确定") });
        alert->show(window.get());
        QCOMPARE(alert->cancelButtonIndex(), -1);
        QCOMPARE(alert->numberOfButtons(), 1);
        QCOMPARE(alert->buttonAtIndex(0)->width(), SystemAlert::kPanelWidth);
        // Escape does nothing without a cancel button; Return takes the only one.
        QTest::keyClick(alert, Qt::Key_Escape);
        QVERIFY(!alert->isDismissing());
        // Return has to come second: once a dismissal has begun, the Escape check could no longer
        // pass.
        QTest::keyClick(alert, Qt::Key_Return);
        QVERIFY(alert->isDismissing());
    }

    void laterAlertsStackOnTopAndTheDelegateMayGo()
    {
        auto *recorder = new Recorder;
        auto *first = new SystemAlert(QStringLiteral("Zelvo"), QStringLiteral("一"), recorder, QStringLiteral("确定"));
        auto *second = new SystemAlert(QStringLiteral("Zelvo"), QStringLiteral("二"), recorder, QStringLiteral("确定"));
        first->show(window.get());
        second->show(window.get());
        QCOMPARE(SystemAlert::visibleAlerts(), (QList<SystemAlert *> { first, second }));
        QCOMPARE(SystemAlert::topAlert(), second);
        // Both alerts were given this delegate, so the tap below must run a whole dismissal after
        // it is gone.
        delete recorder;
        QTest::mouseClick(second->buttonAtIndex(0), Qt::LeftButton);
        ZVTest::advance(SystemAlert::kFadeDuration);
        QCOMPARE(SystemAlert::topAlert(), first);
        // A very long message keeps the button on screen.
        auto *longOne
            = new SystemAlert(QStringLiteral("Zelvo"), QString(3000, QChar(0x6D88)), nullptr, QStringLiteral("确定"));
        longOne->show(window.get());
        // Button coordinates are mapped up to the host first. With both opposite corners inside
        // its rect, the whole button is inside.
        QVERIFY(window->rect().contains(longOne->buttonAtIndex(0)->mapTo(window.get(), QPoint(0, 0))));
        QVERIFY(window->rect().contains(
            longOne->buttonAtIndex(0)->mapTo(window.get(), longOne->buttonAtIndex(0)->rect().bottomRight())));
    }

private:
    std::unique_ptr<QWidget> window;
};

QTEST_MAIN(tst_SystemAlert)
#include "tst_SystemAlert.moc"
