/*
 * Checks a navigation controller that plays its own slides with still images laid over the real
 * screens. Each test gets a new controller as the application's root and four screens of different
 * colours, so one sampled pixel tells which screen an image shows. A push changes the stack at
 * once and stores an image of the covered screen; a single pop plays the slide first and changes
 * the stack at its end. Tests move the clock by hand around the 0.3 s slide. The rule behind many
 * checks is one stored image fewer than there are screens.
 */
#include "Application.h"
#include "ImageView.h"
#include "Snapshot.h"
#include "TestEnvironment.h"
#include "ZVBaseNavigationController.h"

#include <QPointer>
#include <QTest>

namespace {
// A screen filled with one colour, so still images tell screens apart.
class ColourScreen : public Platform::ViewController {
public:
    explicit ColourScreen(const QColor &colour)
        : m_colour(colour)
    {
    }
    void loadView() override
    {
        auto *v = new QWidget;
        v->resize(320, 568);
        // A plain child widget does not paint its own background, so without this the palette
        // colour would not reach the still images.
        v->setAutoFillBackground(true);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Window, m_colour);
        v->setPalette(pal);
        setView(v);
    }

private:
    QColor m_colour;
};

// Samples the point (10, 300) of the screen. Images are in device pixels, so at a ratio of 2 this
// reads pixel (20, 600). A null image gives an invalid colour, which matches none of the four.
QColor colourOf(const QImage &image)
{
    return image.pixelColor(int(10 * image.devicePixelRatio()), int(300 * image.devicePixelRatio()));
}

const QColor kRed(200, 30, 30), kGreen(30, 160, 60), kBlue(30, 60, 200), kGrey(90, 90, 90);
} // namespace

class tst_ZVBaseNavigationController : public QObject {
    Q_OBJECT
private:
    ZVBaseNavigationController *m_nav = nullptr;
    QList<Platform::ViewController *> m_screens;
    // Guarded copies of the pointers in m_screens. They turn null when a popped screen is deleted,
    // so cleanup() can look at them without touching freed memory.
    QList<QPointer<Platform::ViewController>> m_unpushed;

    // Pushes and waits 0.31 s, just past the slide, so the next step starts from rest.
    void pushSettled(Platform::ViewController *vc, bool animated = true)
    {
        m_nav->pushViewController(vc, animated);
        ZVTest::advance(0.31);
    }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void init()
    {
        m_nav = new ZVBaseNavigationController;
        Platform::Application::shared()->setRootViewController(m_nav);
        m_screens
            = { new ColourScreen(kRed), new ColourScreen(kGreen), new ColourScreen(kBlue), new ColourScreen(kGrey) };
        m_unpushed.clear();
        for (Platform::ViewController *vc : std::as_const(m_screens))
            m_unpushed << vc;
    }
    void cleanup()
    {
        // Screens a test never pushed belong to nobody.
        for (const QPointer<Platform::ViewController> &vc : std::as_const(m_unpushed)) {
            // A pushed screen has a parent and is left to its owner; one without a parent has to
            // be deleted here.
            if (vc && !vc->parent())
                delete vc.data();
        }
        Platform::Application::shared()->setRootViewController(nullptr);
        // A test may end in the middle of a slide. The slide is run out first, and only then are
        // the pending deletes delivered.
        ZVTest::advance(1.0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void loadsHiddenLayers()
    {
        QVERIFY(m_nav->isNavigationBarHidden());
        QCOMPARE(m_nav->preferredStatusBarStyle(), Platform::StatusBarStyle::LightContent);
        QVERIFY(m_nav->screenshotImages().isEmpty());
        // The casts give the list one element type, as the image views are of a class derived from
        // QWidget.
        for (QWidget *layer : { m_nav->backgroundView(), static_cast<QWidget *>(m_nav->screenshotAView()),
                 m_nav->overlayView(), static_cast<QWidget *>(m_nav->screenshotBView()) }) {
            QVERIFY(layer->isHidden());
            QCOMPARE(layer->geometry(), QRect(0, 0, 320, 568));
        }
        QVERIFY(m_nav->screenshotAView()->image().isNull());
        QCOMPARE(m_nav->supportedInterfaceOrientations(), Qt::ScreenOrientations(Qt::PortraitOrientation));
    }

    void firstPushStoresNoImage()
    {
        m_nav->pushViewController(m_screens[0], true);
        // With no screen underneath there is nothing to slide over and no image to keep.
        QVERIFY(!m_nav->isAnimating());
        QCOMPARE(m_nav->viewControllers().size(), 1);
        QVERIFY(m_nav->screenshotImages().isEmpty());
        QVERIFY(m_nav->backgroundView()->isHidden());
    }

    void pushSlidesEvenWithoutAnimation()
    {
        pushSettled(m_screens[0]);
        m_nav->pushViewController(m_screens[1], false);
        // The stack has the new screen at once; the still images play over it.
        QCOMPARE(m_nav->topViewController(), m_screens[1]);
        QVERIFY(m_nav->isAnimating());
        // The new screen's image starts just past the right edge, while the covered one still
        // fills the screen and is not yet darkened.
        QCOMPARE(m_nav->screenshotBView()->x(), 320);
        QCOMPARE(m_nav->screenshotAView()->geometry(), QRect(0, 0, 320, 568));
        QCOMPARE(m_nav->overlayAlpha(), 0.0);
        QCOMPARE(colourOf(m_nav->screenshotAView()->image()), kRed);
        QCOMPARE(colourOf(m_nav->screenshotBView()->image()), kGreen);
        // Layers in order, above the screens.
        const QObjectList order = m_nav->view()->children();
        const qsizetype screen = order.indexOf(m_screens[1]->view());
        const qsizetype bg = order.indexOf(m_nav->backgroundView());
        const qsizetype a = order.indexOf(m_nav->screenshotAView());
        const qsizetype overlay = order.indexOf(m_nav->overlayView());
        const qsizetype b = order.indexOf(m_nav->screenshotBView());
        QVERIFY(screen < bg && bg < a && a < overlay && overlay < b);

        ZVTest::advance(0.15);
        const int midX = m_nav->screenshotBView()->x();
        // Halfway through the time, the exact position depends on the easing curve, so only the
        // range is checked.
        QVERIFY(midX > 0 && midX < 320);
        QVERIFY(m_nav->overlayAlpha() > 0.0 && m_nav->overlayAlpha() < 0.5);
        ZVTest::advance(0.16);
        QVERIFY(!m_nav->isAnimating());
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        QCOMPARE(colourOf(m_nav->screenshotImages().first()), kRed);
        // Both views let go of their images after the slide; the one needed for a later pop stays
        // in screenshotImages().
        QVERIFY(m_nav->screenshotAView()->isHidden() && m_nav->screenshotAView()->image().isNull());
        QVERIFY(m_nav->screenshotBView()->image().isNull());
    }

    void coveredScreenAtEndOfPushAndStartOfPop()
    {
        pushSettled(m_screens[0]);
        m_nav->pushViewController(m_screens[1], true);
        // Stops one 120 Hz frame short of the end, at about 0.2917 s. The 0.01 s added below then
        // carries it past 0.3 s.
        ZVTest::advance(0.3 - 1.0 / 120.0);
        // Almost at the end: 95 % size, half a screen left, half dark.
        const QRect a = m_nav->screenshotAView()->geometry();
        QVERIFY(qAbs(a.width() - 304) <= 1 && qAbs(a.x() + 160) <= 2);
        ZVTest::advance(0.01);
        m_nav->popViewControllerAnimated(true);
        // A pop starts where the push ended. 95 % of 320 by 568 is 304 by 539.6, rounded to 540;
        // the spare 28.4 in height is split in two, which puts y at 14.
        QCOMPARE(m_nav->screenshotAView()->geometry(), QRect(-160, 14, 304, 540));
        QCOMPARE(m_nav->screenshotBView()->geometry(), QRect(0, 0, 320, 568));
        QCOMPARE(m_nav->overlayAlpha(), 0.5);
        // Half of 255 is 127.5, rounded up to 128.
        QCOMPARE(m_nav->overlayView()->palette().color(QPalette::Window).alpha(), 128);
        // The lower image is the one stored at the push, the upper one is a picture of the screen
        // that is leaving.
        QCOMPARE(colourOf(m_nav->screenshotAView()->image()), kRed);
        QCOMPARE(colourOf(m_nav->screenshotBView()->image()), kGreen);
    }

    void stackChangesOnlyAtTheEndOfAPop()
    {
        pushSettled(m_screens[0]);
        pushSettled(m_screens[1]);
        QPointer<Platform::ViewController> top = m_screens[1];
        // The leaving screen is returned right away although it stays on the stack until the slide
        // ends. Passing false does not skip the slide.
        QCOMPARE(m_nav->popViewControllerAnimated(false), top.data());
        QCOMPARE(m_nav->viewControllers().size(), 2);
        ZVTest::advance(0.29);
        QCOMPARE(m_nav->viewControllers().size(), 2);
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        // 0.29 and 0.02 make 0.31 s, so the slide ends within this step, and the stack and the
        // images shrink together.
        ZVTest::advance(0.02);
        QCOMPARE(m_nav->viewControllers(), QList<Platform::ViewController *> { m_screens[0] });
        QVERIFY(m_nav->screenshotImages().isEmpty());
        QVERIFY(m_nav->backgroundView()->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The controller gives up the popped screen, which is then deleted, so callers must not
        // keep the plain pointer.
        QVERIFY(top.isNull());
        QVERIFY(!m_nav->popViewControllerAnimated(true)); // the root stays
        QVERIFY(!m_nav->isAnimating());
    }

    void screenshotStack()
    {
        pushSettled(m_screens[0]);
        pushSettled(m_screens[1]);
        pushSettled(m_screens[2]);
        QCOMPARE(m_nav->screenshotImages().size(), 2);
        m_nav->popViewControllerAnimated(true);
        ZVTest::advance(0.31);
        // Push, push, pop: only the root's image is left.
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        QCOMPARE(colourOf(m_nav->screenshotImages().first()), kRed);
        QCOMPARE(m_nav->viewControllers().size(), 2);
    }

    void popsToAScreenAndToTheRoot()
    {
        for (Platform::ViewController *vc : m_screens)
            pushSettled(vc);
        QCOMPARE(m_nav->screenshotImages().size(), 3);
        // Without animation this takes effect at once. Four screens become two, and of the red,
        // green and blue images only the red one, from below the green screen, is left.
        m_nav->popToViewController(m_screens[1], false);
        QCOMPARE(m_nav->viewControllers().size(), 2);
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        QCOMPARE(colourOf(m_nav->screenshotImages().first()), kRed);
        // Lives on the stack of the test, which works because the controller refuses it and does
        // not take ownership.
        ColourScreen stranger(kRed);
        QVERIFY(m_nav->popToViewController(&stranger, false).isEmpty()); // not on the stack
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        pushSettled(new ColourScreen(kBlue));
        QCOMPARE(m_nav->screenshotImages().size(), 2);
        m_nav->popToRootViewControllerAnimated(true);
        // Going to the root drops the images at once, while the stack is compared only after the
        // slide has had time to finish.
        QVERIFY(m_nav->screenshotImages().isEmpty());
        ZVTest::advance(0.31);
        QCOMPARE(m_nav->viewControllers(), QList<Platform::ViewController *> { m_screens[0] });
        // And the next push still lines up.
        pushSettled(new ColourScreen(kGrey));
        QCOMPARE(m_nav->screenshotImages().size(), 1);
        QCOMPARE(colourOf(m_nav->screenshotImages().first()), kRed);
    }

    void panNeverBegins()
    {
        pushSettled(m_screens[0]);
        pushSettled(m_screens[1]);
        Platform::PanGestureRecognizer *pan = m_nav->panGesture();
        QVERIFY(pan);
        QCOMPARE(pan->view(), m_nav->view());
        QList<Platform::PanGestureRecognizer::State> states;
        // Records every state change, so a gesture that began and then failed would show up as
        // more than one entry.
        connect(pan, &Platform::PanGestureRecognizer::stateChanged, this, [&](auto s) { states << s; });
        QWidget *v = m_nav->view();
        QTest::mousePress(v, Qt::LeftButton, {}, QPoint(20, 300));
        for (int x = 30; x < 200; x += 20) {
            // Built by hand to say that the left button is held during the move. The loop sends
            // nine moves, from x = 30 to 190, far enough for a drag to be noticed.
            QMouseEvent move(QEvent::MouseMove, QPointF(x, 300), v->mapToGlobal(QPointF(x, 300)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, Qt::LeftButton, {}, QPoint(200, 300));
        // The recognizer goes straight to Failed, so the drag never starts a pop and both screens
        // stay.
        QCOMPARE(
            states, QList<Platform::PanGestureRecognizer::State> { Platform::PanGestureRecognizer::State::Failed });
        QCOMPARE(m_nav->viewControllers().size(), 2);
    }
};

QTEST_MAIN(tst_ZVBaseNavigationController)
#include "tst_ZVBaseNavigationController.moc"
