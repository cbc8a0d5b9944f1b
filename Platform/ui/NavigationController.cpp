/*
 * Keeps a stack of child screens and shows the last one below an optional bar. Stack changes
 * settle any running slide first, then update m_stack, and then hand the old and new top to
 * transition(), which places the views, sends the appearance calls and deletes dropped screens at
 * the end. Before the view is loaded only the stack changes, and loadView() installs whatever has
 * gathered there. contentRect() is the one source for where a resting screen lies.
 */
#include "NavigationController.h"

#include "Animation.h"
#include "Application.h"
#include "WindowShell.h"

#include <QLabel>
#include <QPushButton>

namespace Platform {

namespace {
const QString kTransitionKey = QStringLiteral("Transition");
// How far the covered screen drifts left while the new one slides in, as a share of the width.
constexpr double kParallax = 0.3;
} // namespace

NavigationController::NavigationController(ViewController *rootViewController, QObject *parent)
    : ViewController(parent)
{
    // With no view loaded yet, this only records the root; loadView() installs its view later.
    if (rootViewController)
        pushViewController(rootViewController, false);
}

void NavigationController::loadView()
{
    auto *v = new QWidget;
    v->resize(WindowShell::kWidth, WindowShell::kHeight);
    v->setObjectName(QStringLiteral("navigationView"));

    m_navigationBar = new QWidget(v);
    m_navigationBar->setObjectName(QStringLiteral("navigationBar"));
    m_navigationBar->setAutoFillBackground(true);
    QPalette pal = m_navigationBar->palette();
    pal.setColor(QPalette::Window, QColor(247, 247, 247));
    m_navigationBar->setPalette(pal);
    m_titleLabel = new QLabel(m_navigationBar);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    QFont titleFont = Application::appFont(17);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_backButton = new QPushButton(QStringLiteral("返回"), m_navigationBar);
    m_backButton->setFlat(true);
    m_backButton->setFont(Application::appFont(16));
    connect(m_backButton, &QPushButton::clicked, this, [this] { popViewControllerAnimated(true); });
    m_navigationBar->setVisible(!m_navigationBarHidden);
    // Must come before the loop below: installView() parents each screen to view() and sizes it
    // through contentRect(), which gives a fixed default size while no view is loaded.
    setView(v);

    for (ViewController *vc : std::as_const(m_stack))
        installView(vc);
    viewDidLayoutSubviews();
    // Also raises the bar above the screen views just added.
    updateNavigationBar();
}

QRect NavigationController::contentRect() const
{
    auto *self = const_cast<NavigationController *>(this);
    if (!isViewLoaded())
        return QRect(0, 0, WindowShell::kWidth, WindowShell::kHeight);
    const QRect r = self->view()->rect();
    if (m_navigationBarHidden)
        return r;
    const int top = WindowShell::kStatusBarHeight + kNavigationBarHeight;
    return QRect(0, top, r.width(), std::max(0, r.height() - top));
}

void NavigationController::viewDidLayoutSubviews()
{
    if (!isViewLoaded())
        return;
    if (m_navigationBar) {
        const int w = view()->width();
        m_navigationBar->setGeometry(0, 0, w, WindowShell::kStatusBarHeight + kNavigationBarHeight);
        // The equal 70 margins keep the title centred and clear of the back button, which ends at
        // 4 + 60 = 64. A width of 320 leaves the title 180.
        m_titleLabel->setGeometry(70, WindowShell::kStatusBarHeight, std::max(0, w - 140), kNavigationBarHeight);
        m_backButton->setGeometry(4, WindowShell::kStatusBarHeight + 6, 60, kNavigationBarHeight - 12);
    }
    // A slide moves the views itself; setting their geometry here would make them jump to their
    // resting place in the middle of it.
    if (isTransitioning())
        return;
    const QRect r = contentRect();
    for (ViewController *vc : std::as_const(m_stack)) {
        if (vc->isViewLoaded())
            vc->view()->setGeometry(r);
    }
}

StatusBarStyle NavigationController::preferredStatusBarStyle() const
{
    ViewController *top = topViewController();
    return top ? top->preferredStatusBarStyle() : StatusBarStyle::Default;
}

void NavigationController::setNavigationBarHidden(bool hidden)
{
    if (m_navigationBarHidden == hidden)
        return;
    // Stored before the layout call, because contentRect() reads it to decide how much height the
    // screens get. Without a bar yet, loadView() applies the flag.
    m_navigationBarHidden = hidden;
    if (m_navigationBar)
        m_navigationBar->setVisible(!hidden);
    viewDidLayoutSubviews();
}

void NavigationController::updateNavigationBar()
{
    if (!m_titleLabel)
        return;
    ViewController *top = topViewController();
    m_titleLabel->setText(top ? top->title() : QString());
    m_backButton->setVisible(m_stack.size() > 1);
    m_navigationBar->raise();
}

// Reports just the top screen, and checks isViewLoaded() first so that asking does not touch a
// view that is not there.
QList<ViewController *> NavigationController::appearanceChildren() const
{
    ViewController *top = topViewController();
    if (top && top->isViewLoaded())
        return { top };
    return {};
}

bool NavigationController::isTransitioning() const
{
    return Animation::isAnimating(const_cast<NavigationController *>(this), kTransitionKey);
}

void NavigationController::finishTransition()
{
    Animation::stopAnimation(this, kTransitionKey);
}

void NavigationController::installView(ViewController *vc)
{
    QWidget *v = vc->view();
    if (v->parentWidget() != view())
        v->setParent(view());
    v->setGeometry(contentRect());
    // Needed after setParent(), which leaves a widget hidden. Screens under the top stay hidden.
    v->setVisible(vc == topViewController());
}

void NavigationController::release(ViewController *vc)
{
    // Off the stack but still ours until deleted, so it dies with us if we go first.
    vc->removeFromParentViewController();
    vc->setParent(this);
}

void NavigationController::pushViewController(ViewController *vc, bool animated)
{
    // A screen can be on the stack only once, since popToViewController() finds its target by
    // position; null and repeated pushes are ignored.
    if (!vc || m_stack.contains(vc))
        return;
    if (isViewLoaded())
        finishTransition();
    ViewController *from = topViewController();
    addChildViewController(vc);
    m_stack.append(vc);
    if (!isViewLoaded())
        return;
    transition(from, vc, true, animated, {});
}

ViewController *NavigationController::popViewControllerAnimated(bool animated)
{
    if (m_stack.size() < 2)
        return nullptr;
    // With three screens the index is 1: screens 0 and 1 stay, and the one at 2 is returned.
    const QList<ViewController *> popped = popToIndex(m_stack.size() - 2, animated);
    return popped.isEmpty() ? nullptr : popped.last();
}

QList<ViewController *> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    return popToIndex(0, animated);
}

QList<ViewController *> NavigationController::popToViewController(ViewController *vc, bool animated)
{
    // A screen that is not on the stack gives index -1, which popToIndex() turns into an empty
    // result.
    return popToIndex(m_stack.indexOf(vc), animated);
}

QList<ViewController *> NavigationController::popToIndex(qsizetype index, bool animated)
{
    // Refuses a missing target and the top screen itself, as nothing lies above it. An empty stack
    // is covered too: index 0 is not below -1.
    if (index < 0 || index >= m_stack.size() - 1)
        return {};
    if (isViewLoaded())
        finishTransition();
    ViewController *from = topViewController();
    ViewController *to = m_stack.at(index);
    // Ordered from bottom to top, so the last entry is the old top, which
    // popViewControllerAnimated() relies on.
    const QList<ViewController *> popped = m_stack.mid(index + 1);
    m_stack.resize(index + 1);
    for (ViewController *p : popped)
        release(p);
    if (!isViewLoaded()) {
        // No transition will run to delete these screens, so it is done here, deferred so that the
        // returned pointers outlive this call.
        for (ViewController *p : popped)
            p->deleteLater();
        return popped;
    }
    // Screens between the target and the top were never on screen: they just go.
    for (ViewController *p : popped) {
        if (p != from && p->isViewLoaded())
            p->view()->hide();
    }
    transition(from, to, false, animated, popped);
    return popped;
}

void NavigationController::setViewControllers(const QList<ViewController *> &controllers)
{
    if (isViewLoaded())
        finishTransition();
    ViewController *from = topViewController();
    QList<ViewController *> released;
    // Collected before the stack is cleared; screens present in both lists are kept.
    for (ViewController *old : std::as_const(m_stack)) {
        if (!controllers.contains(old))
            released.append(old);
    }
    m_stack.clear();
    for (ViewController *vc : controllers) {
        if (!vc || m_stack.contains(vc))
            continue;
        addChildViewController(vc);
        m_stack.append(vc);
    }
    for (ViewController *p : std::as_const(released))
        release(p);
    ViewController *to = topViewController();
    // With the same top before and after there is nothing to switch, so the dropped screens are
    // deleted here rather than at the end of a transition.
    if (!isViewLoaded() || from == to) {
        for (ViewController *p : std::as_const(released))
            p->deleteLater();
        if (isViewLoaded())
            updateNavigationBar();
        return;
    }
    transition(from, to, true, false, released);
}

void NavigationController::transition(
    ViewController *from, ViewController *to, bool push, bool animated, const QList<ViewController *> &released)
{
    // Appearance calls go out only if this controller is itself on screen. The answer is kept for
    // finish, so that each begin call is matched by an end call even if the state changes during
    // the slide.
    const bool onScreen
        = appearanceState() == AppearanceState::Appeared || appearanceState() == AppearanceState::Appearing;
    const QRect r = contentRect();
    const int w = r.width();
    if (to) {
        installView(to);
        to->view()->show();
    }
    // A pushed screen slides in over the old one; a popped screen stays in front and uncovers the
    // one beneath.
    if (from && from->isViewLoaded()) {
        if (push)
            to->view()->raise();
        else
            from->view()->raise();
    }
    if (m_navigationBar)
        m_navigationBar->raise();
    updateNavigationBar();

    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated && from);
        if (to)
            to->beginAppearanceTransition(true, animated && from);
    }
    // Guarded pointers, because a screen may be destroyed while the slide is still running.
    QPointer<ViewController> fromGuard = from;
    QPointer<ViewController> toGuard = to;
    QList<QPointer<ViewController>> releasedGuards;
    for (ViewController *p : released)
        releasedGuards.append(p);

    // Places both views for progress t. At width 320 and t = 0.5, a push has the new screen 160
    // right of its resting place and the old one 48 left of its own (half of 320 * 0.3).
    auto place = [fromGuard, toGuard, r, w, push](double t) {
        QWidget *fv = fromGuard && fromGuard->isViewLoaded() ? fromGuard->view() : nullptr;
        QWidget *tv = toGuard && toGuard->isViewLoaded() ? toGuard->view() : nullptr;
        if (push) {
            if (tv)
                tv->move(r.x() + int(Animation::lerp(w, 0, t)), r.y());
            if (fv)
                fv->move(r.x() + int(Animation::lerp(0, -w * kParallax, t)), r.y());
        } else {
            if (fv)
                fv->move(r.x() + int(Animation::lerp(0, w, t)), r.y());
            if (tv)
                tv->move(r.x() + int(Animation::lerp(-w * kParallax, 0, t)), r.y());
        }
    };
    auto finish = [this, fromGuard, toGuard, releasedGuards, r, onScreen](bool) {
        // The old screen is hidden only if it is not the top by now, and its geometry is reset so
        // that it is not left at its drifted position.
        if (fromGuard && fromGuard->isViewLoaded() && fromGuard != topViewController()) {
            fromGuard->view()->hide();
            fromGuard->view()->setGeometry(r);
        }
        if (toGuard && toGuard->isViewLoaded())
            toGuard->view()->setGeometry(r);
        if (onScreen) {
            if (fromGuard)
                fromGuard->endAppearanceTransition();
            if (toGuard)
                toGuard->endAppearanceTransition();
        }
        // Comes after the end calls above, so a dropped screen hears that it has disappeared
        // before its deletion is queued.
        for (const QPointer<ViewController> &p : releasedGuards) {
            if (p) {
                if (p->isViewLoaded())
                    p->view()->hide();
                p->deleteLater();
            }
        }
    };
    // A change without animation, or with no screen to leave, takes the same path with a duration
    // of zero, so place and finish serve both cases.
    Animation::animate(this, kTransitionKey, (animated && from) ? kTransitionDuration : 0.0,
        AnimationCurve::EaseInEaseOut, place, finish);
}

} // namespace Platform
