/*
 * Replaces the platform's push and pop transitions with an animation of two still pictures laid
 * over the live view. Picture A shows the lower screen, shrunk and darkened by an overlay, while
 * picture B shows the upper screen and slides in or out at the right. A push changes the real
 * stack first and then animates; a pop animates first and changes the stack at the end. Each
 * animated push saves its picture A in m_screenshotImages, and the matching pop uses it again. The
 * methods that change the stack therefore end a running animation first and keep that list in step
 * with the stack.
 */
#include "ZVBaseNavigationController.h"

#include "Animation.h"
#include "ImageView.h"
#include "Snapshot.h"

#include <QGraphicsDropShadowEffect>

#include <cmath>

namespace {
// Push and pop share this key, so isAnimating() and finishAnimation() work on whichever of the two
// is running.
const QString kMaskAnimationKey = QStringLiteral("Screenshot");

QWidget *blackLayer(QWidget *parent, const QString &name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::black);
    w->setPalette(pal);
    return w;
}
} // namespace

ZVBaseNavigationController::ZVBaseNavigationController(Platform::ViewController *rootViewController, QObject *parent)
    : Platform::NavigationController(rootViewController, parent)
{
}

void ZVBaseNavigationController::loadView()
{
    Platform::NavigationController::loadView();
    setNavigationBarHidden(true);
    m_screenshotImages.clear();
    QWidget *v = view();

    // The layers are created from bottom to top: black background, picture A, overlay, picture B.
    // Siblings created later lie above earlier ones, so this order matters.
    m_backgroundView = blackLayer(v, QStringLiteral("backgroundView"));
    m_screenshotAView = new Platform::ImageView(v);
    m_screenshotAView->setObjectName(QStringLiteral("screenshotAView"));
    m_overlayView = blackLayer(v, QStringLiteral("overlayView"));
    m_screenshotBView = new Platform::ImageView(v);
    m_screenshotBView->setObjectName(QStringLiteral("screenshotBView"));
    // Shadow of opacity 0.65 and radius 5, no offset, cast on the layers below.
    auto *shadow = new QGraphicsDropShadowEffect(m_screenshotBView);
    // 0.65 * 255 is 165.75, which rounds to an alpha of 166.
    shadow->setColor(QColor(0, 0, 0, int(std::lround(0.65 * 255))));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 0);
    m_screenshotBView->setGraphicsEffect(shadow);

    m_panGesture = new Platform::PanGestureRecognizer(this);
    m_panGesture->setDelegate(this);
    m_panGesture->attachToView(v);

    hideMaskViews(true);
    // Called directly so that the new layers have the size of the view before the first
    // transition.
    viewDidLayoutSubviews();
}

void ZVBaseNavigationController::viewDidLayoutSubviews()
{
    Platform::NavigationController::viewDidLayoutSubviews();
    // A layout pass can come before loadView() has made the layers. They are all made together
    // there, so testing the first one covers the others.
    if (!m_backgroundView)
        return;
    const QRect r = view()->rect();
    m_backgroundView->setGeometry(r);
    m_overlayView->setGeometry(r);
    // A resize during a transition repeats the last scale, position and alpha for the new size,
    // instead of spreading both pictures over the whole view.
    if (isAnimating())
        maskViewConfigWithScale(m_maskScale, m_maskLeft, m_overlayAlpha);
    else {
        m_screenshotAView->setGeometry(r);
        m_screenshotBView->setGeometry(r);
    }
}

Platform::StatusBarStyle ZVBaseNavigationController::preferredStatusBarStyle() const
{
    return Platform::StatusBarStyle::LightContent;
}

bool ZVBaseNavigationController::gestureRecognizerShouldBegin(Platform::PanGestureRecognizer *)
{
    // This object is the delegate of the recognizer made in loadView(), so no pan is allowed to
    // begin and going back takes a call to one of the pop methods.
    return false;
}

bool ZVBaseNavigationController::shouldAutorotateToInterfaceOrientation(Qt::ScreenOrientation orientation) const
{
    return orientation == Qt::PortraitOrientation;
}

QImage ZVBaseNavigationController::getShotWithView(QWidget *view)
{
    return Platform::Snapshot::getShotWithView(view);
}

void ZVBaseNavigationController::showMaskViewsWithImageA(const QImage &imageA, const QImage &imageB)
{
    // Called for its effect: it makes sure the view is loaded, and with it the layers used below.
    view();
    m_screenshotAView->setImage(imageA);
    m_screenshotBView->setImage(imageB);
    hideMaskViews(false);
    // Raised one by one from bottom to top. This lifts all four above screens added to the view
    // since, and keeps their order among themselves.
    m_backgroundView->raise();
    m_screenshotAView->raise();
    m_overlayView->raise();
    m_screenshotBView->raise();
}

void ZVBaseNavigationController::hideMaskViews(bool hidden)
{
    for (QWidget *w : { m_backgroundView, static_cast<QWidget *>(m_screenshotAView), m_overlayView,
             static_cast<QWidget *>(m_screenshotBView) }) {
        // The layers may not exist yet, so each one is tested.
        if (w)
            w->setVisible(!hidden);
    }
    // Hiding also drops both pictures to release their memory. Whoever still needs one has to copy
    // it before this call.
    if (hidden && m_screenshotAView) {
        m_screenshotAView->setImage(QImage());
        m_screenshotBView->setImage(QImage());
    }
}

void ZVBaseNavigationController::maskViewConfigWithScale(double scale, double left, double alpha)
{
    view();
    // Kept so that a layout pass during the animation can apply the same state again.
    m_maskScale = scale;
    m_maskLeft = left;
    m_overlayAlpha = std::clamp(alpha, 0.0, 1.0);
    const double W = view()->width();
    const double H = view()->height();
    // A is scaled about its centre, then moved so its left edge is at (left - W) / 2.
    const double w = W * scale;
    // With a view of 320 by 480, scale 0.9 and left 160, picture A becomes 288 by 432 at x -80, y
    // 24, and picture B stands at x 160. A thus moves half as far as B.
    const double h = H * scale;
    m_screenshotAView->setGeometry(
        int(std::lround((left - W) / 2.0)), int(std::lround((H - h) / 2.0)), int(std::lround(w)), int(std::lround(h)));
    m_screenshotBView->setGeometry(int(std::lround(left)), 0, int(W), int(H));
    QPalette pal = m_overlayView->palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 0, int(std::lround(m_overlayAlpha * 255))));
    m_overlayView->setPalette(pal);
}

bool ZVBaseNavigationController::isAnimating() const
{
    return Platform::Animation::isAnimating(const_cast<ZVBaseNavigationController *>(this), kMaskAnimationKey);
}

void ZVBaseNavigationController::finishAnimation()
{
    Platform::Animation::stopAnimation(this, kMaskAnimationKey);
}

void ZVBaseNavigationController::pushViewController(Platform::ViewController *vc, bool animated)
{
    // A null controller, or one already on the stack, is ignored, so the stack holds no controller
    // twice through this method.
    if (!vc || viewControllers().contains(vc))
        return;
    // The first controller covers no screen, so there is no picture to save and no transition to
    // draw. This is why the list holds one picture fewer than the stack has controllers.
    if (viewControllers().isEmpty()) {
        Platform::NavigationController::pushViewController(vc, animated);
        return;
    }
    // The end step of a push adds a picture and that of a pop removes a controller, so a new
    // transition must not begin while either is pending.
    finishAnimation();
    QWidget *v = view();
    // One picture is taken before the real push and one after it. The push in between is not
    // animated, so the second picture shows the new screen in its final place.
    const QImage covered = getShotWithView(v);
    Platform::NavigationController::pushViewController(vc, false);
    const QImage shown = getShotWithView(v);
    const double W = v->width();
    showMaskViewsWithImageA(covered, shown);
    // At the start picture A fills the view, since (W - W) / 2 is 0, and picture B stands just
    // beyond the right edge.
    maskViewConfigWithScale(1.0, W, 0.0);
    Platform::Animation::animate(
        this, kMaskAnimationKey, kAnimationDuration, Platform::AnimationCurve::EaseInEaseOut,
        [this, W](double t) {
            maskViewConfigWithScale(Platform::Animation::lerp(1.0, kCoveredScale, t),
                Platform::Animation::lerp(W, 0, t), Platform::Animation::lerp(0.0, kCoveredAlpha, t));
        },
        [this](bool) {
            // Copied before the layers are hidden, because hideMaskViews(true) empties picture A.
            m_screenshotImages.append(m_screenshotAView->image());
            hideMaskViews(true);
        });
}

Platform::ViewController *ZVBaseNavigationController::popViewControllerAnimated(bool animated)
{
    finishAnimation();
    // Read after the running animation has been ended, since its end step may change the stack.
    // The root controller stays: a stack of one returns null.
    const QList<Platform::ViewController *> stack = viewControllers();
    if (stack.size() < 2)
        return nullptr;
    Platform::ViewController *top = stack.last();
    if (m_screenshotImages.isEmpty()) {
        // No image of the screen below (the stack was set directly): the platform's pop.
        return Platform::NavigationController::popViewControllerAnimated(animated);
    }
    QWidget *v = view();
    const double W = v->width();
    // The saved picture shows the lower screen as it looked when it was covered; the upper screen
    // is photographed now, while it is still showing.
    showMaskViewsWithImageA(m_screenshotImages.last(), getShotWithView(v));
    maskViewConfigWithScale(kCoveredScale, 0, kCoveredAlpha);
    Platform::Animation::animate(
        this, kMaskAnimationKey, kAnimationDuration, Platform::AnimationCurve::EaseInEaseOut,
        [this, W](double t) {
            maskViewConfigWithScale(Platform::Animation::lerp(kCoveredScale, 1.0, t),
                Platform::Animation::lerp(0, W, t), Platform::Animation::lerp(kCoveredAlpha, 0.0, t));
        },
        [this](bool) {
            hideMaskViews(true);
            // The list can have been emptied during the animation, so it is tested again here.
            if (!m_screenshotImages.isEmpty())
                m_screenshotImages.removeLast();
            // The real pop comes last. Until then the controller remains in viewControllers(),
            // although the pictures already show it leaving.
            Platform::NavigationController::popViewControllerAnimated(false);
        });
    return top;
}

QList<Platform::ViewController *> ZVBaseNavigationController::popToRootViewControllerAnimated(bool animated)
{
    finishAnimation();
    // No screen lies below the root, so no saved picture is needed any more.
    m_screenshotImages.clear();
    return Platform::NavigationController::popToRootViewControllerAnimated(animated);
}

QList<Platform::ViewController *> ZVBaseNavigationController::popToViewController(
    Platform::ViewController *vc, bool animated)
{
    finishAnimation();
    const qsizetype index = viewControllers().indexOf(vc);
    // A controller that is not on the stack leaves both the stack and the pictures as they are.
    if (index < 0)
        return {};
    // Picture i shows the controller at index i, so returning to `index` keeps the pictures below
    // it. With four controllers and three pictures, going back to index 1 keeps just picture 0,
    // the one of the root.
    if (index < m_screenshotImages.size())
        m_screenshotImages.resize(index);
    return Platform::NavigationController::popToViewController(vc, animated);
}
