#pragma once

#include "NavigationController.h"
#include "PanGestureRecognizer.h"

#include <QImage>
#include <QList>

namespace Platform {
class ImageView;
}

// The client's stack of screens. Screens draw their own title bars, so the platform bar is
// hidden. A push or pop of one screen plays on still images: the new screen slides in from the
// right over the old one, which shrinks to 95 %, drifts half a screen left and darkens; a pop
// plays it backwards and changes the stack only at its end. The image of each covered screen
// is kept for its pop in `screenshotImages`.
class ZVBaseNavigationController : public Platform::NavigationController, public Platform::GestureRecognizerDelegate {
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kCoveredScale = 0.95;
    static constexpr double kCoveredAlpha = 0.5;

    explicit ZVBaseNavigationController(
        Platform::ViewController *rootViewController = nullptr, QObject *parent = nullptr);

    void loadView() override;
    void viewDidLayoutSubviews() override;
    Platform::StatusBarStyle preferredStatusBarStyle() const override;

    void pushViewController(Platform::ViewController *vc, bool animated) override;
    Platform::ViewController *popViewControllerAnimated(bool animated) override;
    QList<Platform::ViewController *> popToRootViewControllerAnimated(bool animated) override;
    QList<Platform::ViewController *> popToViewController(Platform::ViewController *vc, bool animated) override;

    static QImage getShotWithView(QWidget *view);
    void showMaskViewsWithImageA(const QImage &imageA, const QImage &imageB);
    void hideMaskViews(bool hidden);
    void maskViewConfigWithScale(double scale, double left, double alpha);

    bool gestureRecognizerShouldBegin(Platform::PanGestureRecognizer *recognizer) override;
    // Portrait only.
    bool shouldAutorotateToInterfaceOrientation(Qt::ScreenOrientation orientation) const;
    Qt::ScreenOrientations supportedInterfaceOrientations() const { return Qt::PortraitOrientation; }

    QList<QImage> screenshotImages() const { return m_screenshotImages; }
    QWidget *backgroundView() const { return m_backgroundView; }
    Platform::ImageView *screenshotAView() const { return m_screenshotAView; }
    QWidget *overlayView() const { return m_overlayView; }
    Platform::ImageView *screenshotBView() const { return m_screenshotBView; }
    Platform::PanGestureRecognizer *panGesture() const { return m_panGesture; }
    // The overlay's current darkening, 0 to 1.
    double overlayAlpha() const { return m_overlayAlpha; }
    // A snapshot push or pop is running.
    bool isAnimating() const;

private:
    void finishAnimation();

    QList<QImage> m_screenshotImages;
    QWidget *m_backgroundView = nullptr;
    Platform::ImageView *m_screenshotAView = nullptr;
    QWidget *m_overlayView = nullptr;
    Platform::ImageView *m_screenshotBView = nullptr;
    Platform::PanGestureRecognizer *m_panGesture = nullptr;
    double m_overlayAlpha = 0;
    double m_maskScale = 1.0;
    double m_maskLeft = 0;
};
