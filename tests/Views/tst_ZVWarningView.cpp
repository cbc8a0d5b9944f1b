/*
 * Shows warning panels in a 320 x 568 host and checks their layout, their animations and what the
 * delegate is told. A panel is created with type, message and button titles, and gets its child
 * widgets in showInView, so its parts can be looked up only after that call. A tap or dismiss
 * starts a closing animation of 0.3 seconds; the panel then leaves its parent, tells the delegate
 * an index and deletes itself. Type 1, the loading panel, fades in place where the others slide.
 */
#include "ActivityIndicatorView.h"
#include "ImageView.h"
#include "TestEnvironment.h"
#include "ZVWarningView.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
// Reads parent and tag during the callback, since the panel is deleted soon after it.
class Recorder : public QObject, public ZVWarningViewDelegate {
public:
    void warningViewDidSelectedButtonAtIndex(ZVWarningView *view, unsigned index) override
    {
        calls << index;
        parentWhenTold = view->parentWidget();
        tagWhenTold = view->tag();
    }
    QList<unsigned> calls;
    // Starts as a made-up non-null value that is only compared, never followed. A null found later
    // therefore proves that the callback ran and saw a panel without a parent.
    QWidget *parentWhenTold = reinterpret_cast<QWidget *>(1);
    int tagWhenTold = -1;
};

// Sorted from left to right, so index 0 is the left button whatever order the widgets were created
// in.
QList<QPushButton *> visibleButtons(ZVWarningView *panel)
{
    QList<QPushButton *> out;
    for (QPushButton *b : panel->mainView()->findChildren<QPushButton *>()) {
        // Asks whether the button itself was hidden, which does not depend on its parents being on
        // screen.
        if (!b->isHidden())
            out << b;
    }
    std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->x() < b->x(); });
    return out;
}
} // namespace

class tst_ZVWarningView : public QObject {
    Q_OBJECT
private:
    // Owned by hand: created before and deleted after each test, taking the panels still inside it
    // along.
    QWidget *m_host = nullptr;

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        m_host = new QWidget;
        m_host->resize(320, 568);
        m_host->show();
    }
    void cleanup()
    {
        delete m_host;
        // Runs out animations that a test left half done, then delivers pending deletes, so that
        // nothing reaches into the next test.
        ZVTest::advance(1.0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void kindsAndHeights_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("msgTop");
        QTest::addColumn<QString>("icon");
        // Only type 0 is 150 high. The message begins at 15 without an icon, at 45 below an icon
        // and at 75 below the spinner.
        QTest::newRow("plain") << 0 << 150 << 15 << QString();
        QTest::newRow("loading") << 1 << 167 << 75 << QStringLiteral("activityIndicator");
        QTest::newRow("tip") << 2 << 167 << 45 << QStringLiteral("iconView");
        QTest::newRow("error") << 3 << 167 << 45 << QStringLiteral("iconView");
        // An unknown type gets the tall panel but no icon, so the message moves up to 15.
        QTest::newRow("other") << 9 << 167 << 15 << QString();
    }
    void kindsAndHeights()
    {
        QFETCH(int, type);
        QFETCH(int, height);
        QFETCH(int, msgTop);
        QFETCH(QString, icon);
        auto *panel = ZVWarningView::warningViewWithDelegate(
            nullptr, type, QStringLiteral("请输入验证码"), { QStringLiteral("确定") });
        panel->showInView(m_host);
        ZVTest::advance(0.3);
        QCOMPARE(panel->geometry(), QRect(0, 0, 320, 568));
        QCOMPARE(panel->alpha(), 1.0);
        // Centred in the host with whole-number division: (320 - 250) / 2 = 35 and, for a height
        // of 167, 401 / 2 = 200.
        QCOMPARE(panel->mainView()->geometry(), QRect(35, (568 - height) / 2, 250, height));
        auto *label = panel->mainView()->findChild<QLabel *>(QStringLiteral("msgLabel"));
        // The 69 kept free at the bottom are the button's 39 with 15 below and 15 above it. For a
        // tip that leaves 167 - 45 - 69 = 53 for the text.
        QCOMPARE(label->geometry(), QRect(10, msgTop, 220, height - msgTop - 69));
        QCOMPARE(label->text(), QStringLiteral("请输入验证码"));
        QCOMPARE(label->font().pixelSize(), 14);
        QWidget *iconView = icon.isEmpty() ? nullptr : panel->mainView()->findChild<QWidget *>(icon);
        QCOMPARE(iconView != nullptr, !icon.isEmpty());
        QCOMPARE(panel->mainView()->findChildren<Platform::ImageView *>().size(), (type == 2 || type == 3) ? 1 : 0);
        if (type == 1) {
            auto *spinner = static_cast<Platform::ActivityIndicatorView *>(iconView);
            QVERIFY(spinner->isAnimating());
            // QRect::center rounds down from the last pixel inside, which is one short of the
            // middle for an even width. Adding 1 gives 125, half the panel's width of 250.
            QCOMPARE(spinner->geometry().center().x() + 1, 125);
            QCOMPARE(spinner->geometry().y() + spinner->height() / 2, 50);
        } else if (iconView) {
            // The exact middle would be (250 - 15) / 2 = 117.5, which is cut to 117.
            QCOMPARE(iconView->geometry(), QRect(117, 15, 15, 15));
            QVERIFY(!static_cast<Platform::ImageView *>(iconView)->image().isNull());
        }
        const QList<QPushButton *> buttons = visibleButtons(panel);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->geometry(), QRect(15, height - 54, 220, 39));
    }

    void buttonLayouts_data()
    {
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QRect>>("frames");
        QTest::addColumn<QStringList>("shown");
        // The top of 113 is the tall panel's 167 less 54, so these frames fit only the type used
        // in the test below. Two buttons of 105 with a gap of 10 fill the same 220 as one.
        const QRect whole(15, 113, 220, 39);
        const QRect left(15, 113, 105, 39);
        const QRect right(130, 113, 105, 39);
        QTest::newRow("none") << QStringList() << QList<QRect>() << QStringList();
        QTest::newRow("one") << QStringList { QStringLiteral("好的") } << QList<QRect> { whole }
                             << QStringList { QStringLiteral("好的") };
        QTest::newRow("two") << QStringList { QStringLiteral("取消"), QStringLiteral("确定") }
                             << QList<QRect> { left, right }
                             << QStringList { QStringLiteral("取消"), QStringLiteral("确定") };
        // Only the first two titles become buttons; a third is dropped without an error.
        QTest::newRow("three") << QStringList { QStringLiteral("否"), QStringLiteral("是"), QStringLiteral("也许") }
                               << QList<QRect> { left, right }
                               << QStringList { QStringLiteral("否"), QStringLiteral("是") };
    }
    void buttonLayouts()
    {
        QFETCH(QStringList, titles);
        QFETCH(QList<QRect>, frames);
        QFETCH(QStringList, shown);
        auto *panel = ZVWarningView::warningViewWithDelegate(nullptr, 2, QStringLiteral("是否举报该用户？"), titles);
        panel->showInView(m_host);
        // Frames are final as soon as showInView returns, since the animation moves the main view
        // and not the buttons within it. No clock step is needed.
        const QList<QPushButton *> buttons = visibleButtons(panel);
        QCOMPARE(buttons.size(), frames.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->geometry(), frames[i]);
            QCOMPARE(buttons[i]->text(), shown[i]);
            // The tag is the button's place in the title list, the same number that the delegate
            // gets after a tap.
            QCOMPARE(buttons[i]->property("tag").toInt(), i);
        }
        // With no titles there is exactly one button, hidden, "确定".
        const auto all = panel->mainView()->findChildren<QPushButton *>();
        // The lone hidden button still exists in the widget tree, so code that searches for
        // buttons has to check whether they are hidden.
        if (titles.isEmpty()) {
            QCOMPARE(all.size(), 1);
            QCOMPARE(all[0]->text(), QStringLiteral("确定"));
            QVERIFY(all[0]->isHidden());
        }
    }

    void tappedIndexReportedAfterClosing_data()
    {
        QTest::addColumn<int>("tap");
        QTest::newRow("cancel") << 0;
        QTest::newRow("confirm") << 1;
    }
    void tappedIndexReportedAfterClosing()
    {
        QFETCH(int, tap);
        Recorder recorder;
        QPointer<ZVWarningView> panel = ZVWarningView::warningViewWithDelegate(
            &recorder, 3, QStringLiteral("确定接受约会？"), { QStringLiteral("取消"), QStringLiteral("确定") });
        panel->setTag(101);
        panel->showInView(m_host);
        ZVTest::advance(0.3);
        QTest::mouseClick(visibleButtons(panel)[tap], Qt::LeftButton);
        // The choice is stored at the tap, but the delegate hears it only once the panel has
        // closed.
        QCOMPARE(panel->selectedIndex(), unsigned(tap));
        // Half way: the panel has moved below its resting place at 200 and lost some alpha. The
        // next step brings the clock to 0.31, past the end.
        ZVTest::advance(0.15);
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(panel->mainView()->y() > (568 - 167) / 2); // sliding down
        QVERIFY(panel->alpha() < 1.0);
        ZVTest::advance(0.16);
        QCOMPARE(recorder.calls, QList<unsigned> { unsigned(tap) });
        QCOMPARE(recorder.parentWhenTold, nullptr); // gone before the delegate hears
        QCOMPARE(recorder.tagWhenTold, 101);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(panel.isNull());
    }

    void showSlidesUpLoadingFadesInPlace()
    {
        auto *sliding = ZVWarningView::warningViewWithDelegate(
            nullptr, 0, QStringLiteral("保存成功!"), { QStringLiteral("好的") });
        // With no titles given it has no visible button, which is the usual form of a loading
        // panel here.
        auto *loading = ZVWarningView::warningViewWithDelegate(nullptr, 1, QStringLiteral("   正在加载..."));
        sliding->showInView(m_host);
        loading->showInView(m_host);
        // The sliding panel starts below the host and ends at (568 - 150) / 2 = 209. The loading
        // panel stands at 200 from the first moment and changes only its alpha.
        QCOMPARE(sliding->mainView()->y(), 568);
        QCOMPARE(loading->mainView()->pos(), QPoint(35, (568 - 167) / 2));
        QCOMPARE(loading->alpha(), 0.0);
        ZVTest::advance(0.15);
        QVERIFY(sliding->mainView()->y() < 568 && sliding->mainView()->y() > (568 - 150) / 2);
        QVERIFY(loading->alpha() > 0.0 && loading->alpha() < 1.0);
        QCOMPARE(loading->mainView()->pos(), QPoint(35, (568 - 167) / 2));
        ZVTest::advance(0.16);
        QCOMPARE(sliding->mainView()->pos(), QPoint(35, (568 - 150) / 2));
        loading->dismiss();
        // Closing follows the same split: the loading panel fades without leaving its place.
        ZVTest::advance(0.15);
        QCOMPARE(loading->mainView()->pos(), QPoint(35, (568 - 167) / 2));
        QVERIFY(loading->alpha() < 1.0);
    }

    void panelWithoutButtonsClosesOnlyFromCode()
    {
        Recorder recorder;
        // Lies in the lower part of the host and is created first, so the panel shown later has to
        // cover it.
        auto *under = new QPushButton(QStringLiteral("下面"), m_host);
        under->setGeometry(0, 500, 320, 40);
        under->show();
        QPointer<ZVWarningView> panel
            = ZVWarningView::warningViewWithDelegate(&recorder, 1, QStringLiteral("   正在加载..."));
        panel->showInView(m_host);
        ZVTest::advance(0.3);
        // The backdrop lies over everything and a tap on it does nothing.
        QWidget *hit = m_host->childAt(160, 520);
        QVERIFY(hit == panel || panel->isAncestorOf(hit));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(160, 520));
        // This point falls within the hidden button's frame, which spans 15 to 235 across and 113
        // to 152 down.
        QTest::mouseClick(panel->mainView(), Qt::LeftButton, {}, QPoint(125, 140));
        auto *hidden = panel->mainView()->findChild<QPushButton *>();
        // Goes past the mouse and calls the handler directly: a hidden button must not close the
        // panel this way either.
        panel->buttonSelected(hidden);
        ZVTest::advance(1.0);
        QVERIFY(panel);
        QVERIFY(recorder.calls.isEmpty());
        panel->dismiss();
        ZVTest::advance(0.3);
        // No button was chosen, so the delegate gets index 0, the same value as for a tap on the
        // first button. A delegate cannot tell the two apart by the index.
        QCOMPARE(recorder.calls, QList<unsigned> { 0 });
    }

    void secondShowRebuilds()
    {
        auto *panel = ZVWarningView::warningViewWithDelegate(
            nullptr, 2, QStringLiteral("请输入正确的手机号"), { QStringLiteral("确定") });
        panel->showInView(m_host);
        ZVTest::advance(0.1);
        // Comes a third of the way into the first slide. The counts below show that the old parts
        // were replaced and not added to, and the position shows that the restarted slide still
        // ends in the middle.
        panel->showInView(m_host);
        ZVTest::advance(0.3);
        QCOMPARE(m_host->findChildren<ZVWarningView *>().size(), 1);
        QCOMPARE(panel->findChildren<QWidget *>(QStringLiteral("mainView")).size(), 1);
        QCOMPARE(panel->findChildren<QLabel *>().size(), 1);
        QCOMPARE(panel->findChildren<QPushButton *>().size(), 1);
        QCOMPARE(panel->mainView()->pos(), QPoint(35, (568 - 167) / 2));
    }

    void destroyedDelegateIsNotCalled()
    {
        auto *recorder = new Recorder;
        QPointer<ZVWarningView> panel = ZVWarningView::warningViewWithDelegate(
            recorder, 0, QStringLiteral("感谢您的反馈!"), { QStringLiteral("不客气") });
        panel->showInView(m_host);
        // Clicked without waiting for the slide-in to end, so closing also has to work from a
        // panel that is still moving.
        QTest::mouseClick(visibleButtons(panel)[0], Qt::LeftButton);
        // Deleted between the tap and the report, so the panel must notice that its delegate is
        // gone.
        delete recorder;
        ZVTest::advance(0.3); // would crash if it were called
        QVERIFY(!panel || !panel->parentWidget());
    }

    void longMessageIsCutToFit()
    {
        // Ten characters repeated twenty times make 200, far more than the label of 220 x 53 can
        // hold at this font size.
        const QString msg = QString(QStringLiteral("这是一条很长的消息，")).repeated(20);
        auto *panel = ZVWarningView::warningViewWithDelegate(nullptr, 3, msg, { QStringLiteral("确定") });
        panel->showInView(m_host);
        auto *label = panel->mainView()->findChild<QLabel *>(QStringLiteral("msgLabel"));
        // U+2026 is the ellipsis: the text is shortened and marked as such, not just clipped at
        // the label's edge.
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->text().size() < msg.size());
        // Measured with line wrapping at the label's own width, so no line is cut off at the
        // bottom.
        QVERIFY(label->heightForWidth(label->width()) <= label->height());
        // A short message stays whole.
        QCOMPARE(ZVWarningView::fittedText(QStringLiteral("网络错误"), label->font(), label->size()),
            QStringLiteral("网络错误"));
    }

    void serviceTextIsShownAsPlainText()
    {
        // An info text from the service that looks like markup is shown as it stands.
        const QString msg = QStringLiteral("<b>账号</b><img src=x>");
        auto *panel = ZVWarningView::warningViewWithDelegate(nullptr, 3, msg, { QStringLiteral("确定") });
        panel->showInView(m_host);
        auto *label = panel->mainView()->findChild<QLabel *>(QStringLiteral("msgLabel"));
        // A QLabel left at its default format guesses from the content and would render these
        // tags, so the format has to be set explicitly.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(label->text(), msg);
    }
};

QTEST_MAIN(tst_ZVWarningView)
#include "tst_ZVWarningView.moc"
