// Panels as a real X server shows them: offscreen renders (the gallery, the other
// tests) repaint everything and cannot show a panel drawn wrongly on screen, so this compares
// what the screen holds with what the widgets draw themselves.
#include "Animation.h"
#include "Clock.h"
#include "TestEnvironment.h"
#include "ZVEditPhotoCellView.h"
#include "ZVPickerView.h"
#include "ZVWarningView.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

class tst_PanelsOnScreen : public QObject {
    Q_OBJECT
public:
    explicit tst_PanelsOnScreen(bool haveDisplay)
        : m_haveDisplay(haveDisplay)
    {
    }

private:
    bool m_haveDisplay;

    // A phone-sized white window at the screen's corner, not yet shown.
    static void makePhoneWindow(QWidget &window)
    {
        window.setFixedSize(320, 568);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, Qt::white);
        window.setPalette(pal);
        window.move(0, 0);
    }

    // How many pixels of the window differ between the screen and the window's own render.
    static int differingPixels(QWidget &window, QImage *screenOut = nullptr, QImage *ownOut = nullptr)
    {
        const QImage own = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage screen = window.screen()
                                  ->grabWindow(window.winId(), 0, 0, window.width(), window.height())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        if (screenOut)
            *screenOut = screen;
        if (ownOut)
            *ownOut = own;
        if (own.size() != screen.size())
            return own.width() * own.height();
        int differing = 0;
        for (int y = 0; y < own.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(own.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
            for (int x = 0; x < own.width(); ++x) {
                const int d = std::max({ std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                    std::abs(qBlue(a[x]) - qBlue(b[x])) });
                if (d > 8)
                    ++differing;
            }
        }
        return differing;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!m_haveDisplay)
            QSKIP("no X server (ZV_X11_DISPLAY unset): run through scripts/with-test-session.sh");
        ZVTest::useFreshEnvironment();
    }

    void pickerJustOpenedShowsWhatItDraws_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<int>("selected");
        QTest::newRow("sex") << QStringList { QStringLiteral("男"), QStringLiteral("女") } << 0;
        QStringList heights;
        for (int cm = 140; cm <= 220; ++cm)
            heights << QStringLiteral("%1cm").arg(cm);
        QTest::newRow("height") << heights << 20;
    }
    void pickerJustOpenedShowsWhatItDraws()
    {
        QFETCH(QStringList, items);
        QFETCH(int, selected);
        QWidget window;
        makePhoneWindow(window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QPointer<ZVPickerView> picker = ZVPickerView::pickerViewWithDelegate(nullptr, items, quint32(selected));
        picker->showInView(&window);
        // The slide frame by frame, each one drawn to the screen.
        ZVTest::advance(ZVPickerView::kAnimationDuration + 0.1);
        QImage screen;
        QImage own;
        // The X server shows a frame a moment after it is sent.
        const bool same = ZVTest::waitFor([&] { return differingPixels(window, &screen, &own) == 0; }, 2000);
        // Both pictures, to look at, where ZELVO_SNAPSHOT_DIR names a folder.
        if (const QString dir = qEnvironmentVariable("ZELVO_SNAPSHOT_DIR"); !same && !dir.isEmpty()) {
            screen.save(QStringLiteral("%1/picker-%2-screen.png").arg(dir, QTest::currentDataTag()));
            own.save(QStringLiteral("%1/picker-%2-own.png").arg(dir, QTest::currentDataTag()));
        }
        QVERIFY2(same,
            qPrintable(QStringLiteral("%1 pixels differ between the screen and the picker's own render")
                           .arg(differingPixels(window))));
        if (picker)
            picker->cancel();
        ZVTest::advance(ZVPickerView::kAnimationDuration + 0.1);
    }

    // A photo tile that faded and came back draws directly again, no effect left on it, and the
    // screen shows what it draws as its picture changes.
    void fadedPhotoTileDrawsDirectlyAgain()
    {
        QWidget window;
        makePhoneWindow(window);
        ZVEditPhotoCellView *tile = ZVEditPhotoCellView::editPhotoCellViewWithPhotoDic(nullptr, nullptr, &window);
        tile->move(40, 40);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Platform::Animation::animate(tile, QStringLiteral("fade"), 0.3, Platform::AnimationCurve::EaseInEaseOut,
            [tile](double t) { tile->setAlpha(std::abs(1.0 - 2.0 * t)); });
        ZVTest::advance(0.2);
        QVERIFY(tile->graphicsEffect()); // faint while fading
        ZVTest::advance(0.2);
        QCOMPARE(tile->alpha(), 1.0);
        QVERIFY(!tile->graphicsEffect());
        for (const QColor &colour : { QColor(Qt::red), QColor(Qt::blue) }) {
            QImage picture(68, 68, QImage::Format_RGB32);
            picture.fill(colour);
            tile->imageView()->setImage(picture);
            QVERIFY2(ZVTest::waitFor([&] { return differingPixels(window) == 0; }, 2000),
                qPrintable(QStringLiteral("%1 pixels differ").arg(differingPixels(window))));
        }
    }

    void warningPanelShowsWhatItDraws()
    {
        QWidget window;
        window.setFixedSize(320, 568);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ZVWarningView::warningViewWithDelegate(
            nullptr, ZVWarningView::Tip, QStringLiteral("登录已失效，请重新登录"), { QStringLiteral("确定") })
            ->showInView(&window);
        ZVTest::advance(ZVWarningView::kAnimationDuration + 0.1);
        QVERIFY2(ZVTest::waitFor([&] { return differingPixels(window) == 0; }, 2000),
            qPrintable(QStringLiteral("%1 pixels differ").arg(differingPixels(window))));
    }
};

int main(int argc, char **argv)
{
    // Only the display the test session started: never the desktop the tests were run from.
    const QByteArray display = qgetenv("ZV_X11_DISPLAY");
    const bool haveDisplay = !display.isEmpty();
    if (haveDisplay)
        qputenv("DISPLAY", display);
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tst_PanelsOnScreen test(haveDisplay);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PanelsOnScreen.moc"
