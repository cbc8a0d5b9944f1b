/*
 * Runs a screen's life: it loads the view on first use, passes appearance changes down to child
 * screens, and slides modal screens in and out. Containment uses the parent and child links, while
 * modals form a separate chain that starts at a root controller. Each appearance change is a begin
 * and an end call; for a modal the begin comes before the slide and the end in the animation's
 * finishing callback. Hooks and callbacks may destroy controllers, so QPointers guard the steps
 * that follow them.
 */
#include "ViewController.h"

#include "MemoryTrim.h"

#include "Animation.h"
#include "NavigationController.h"
#include "WindowShell.h"

#include <QEvent>

namespace Platform {

namespace {
// Presenting and dismissing share this key, so stopping it on a controller ends whichever slide is
// running there.
const QString kPresentationKey = QStringLiteral("Presentation");

// True when `w` is shown as far as `ancestor` is concerned: `ancestor` contains it and nothing
// between them was hidden on purpose.
bool shownWithin(const QWidget *w, const QWidget *ancestor)
{
    // isAncestorOf() is false for a widget and itself, so a child that uses the container's own
    // view does not count as shown.
    if (!w || !ancestor || !ancestor->isAncestorOf(w))
        return false;
    for (const QWidget *p = w; p && p != ancestor; p = p->parentWidget()) {
        // Qt also calls a widget hidden when it has simply not been shown yet; the attribute
        // singles out those with an explicit show or hide call. The ancestor's own state is not
        // looked at.
        if (p->isHidden() && p->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}
} // namespace

ViewController::ViewController(QObject *parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    // Children first: their views may sit inside ours.
    const auto children = m_children;
    // Each child's destructor removes itself from m_children, hence the loop over a copy. Leaving
    // this to ~QObject would be too late, as m_children would be gone by then.
    for (ViewController *child : children)
        delete child;
    // A presented screen that has since been given another owner is left alone.
    if (m_presented && m_presented->parent() == this)
        delete m_presented.data();
    if (m_parent)
        m_parent->m_children.removeAll(this);
    // The view may already have been deleted by its parent widget; the QPointer is null then.
    if (m_view) {
        m_view->removeEventFilter(this);
        delete m_view.data();
    }
    MemoryTrim::soon();
}

QWidget *ViewController::view()
{
    // While loadView() runs, a nested view() call returns what is set so far, possibly null,
    // instead of starting the load again.
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        // Covers an override of loadView() that installs nothing.
        if (!m_view) {
            auto *v = new QWidget;
            v->resize(WindowShell::kWidth, WindowShell::kHeight);
            setView(v);
        }
        // Cleared before viewDidLoad(), with the view already set, so the hook can call view()
        // freely.
        m_loadingView = false;
        viewDidLoad();
        Q_EMIT viewLoaded();
    }
    return m_view;
}

void ViewController::setView(QWidget *view)
{
    if (m_view == view)
        return;
    // The earlier view is only let go, not deleted; its resizes no longer reach this controller.
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = view;
    if (m_view)
        m_view->installEventFilter(this);
}

void ViewController::setTitle(const QString &title)
{
    m_title = title;
}

void ViewController::loadView()
{
    auto *v = new QWidget;
    v->resize(WindowShell::kWidth, WindowShell::kHeight);
    setView(v);
}

void ViewController::viewWillAppear(bool) { }
void ViewController::viewDidAppear(bool) { }
void ViewController::viewWillDisappear(bool) { }
void ViewController::viewDidDisappear(bool) { }

bool ViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The filter runs before the view handles the event, but the view already has its new size.
    // The event is passed on, not swallowed.
    if (watched == m_view && event->type() == QEvent::Resize)
        viewDidLayoutSubviews();
    return QObject::eventFilter(watched, event);
}

void ViewController::beginAppearanceTransition(bool isAppearing, bool animated)
{
    // Repeating the current direction does nothing, so hooks run once per change. Reversing midway
    // is allowed: Appearing can turn to Disappearing without viewDidAppear() ever being called.
    if (isAppearing) {
        if (m_appearance == AppearanceState::Appearing || m_appearance == AppearanceState::Appeared)
            return;
        m_appearance = AppearanceState::Appearing;
        m_lastTransitionAnimated = animated;
        // Loads the view now, so viewWillAppear() and the search for shown children have one to
        // work with.
        view();
        viewWillAppear(animated);
    } else {
        if (m_appearance == AppearanceState::Disappearing || m_appearance == AppearanceState::Disappeared)
            return;
        m_appearance = AppearanceState::Disappearing;
        m_lastTransitionAnimated = animated;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, isAppearing, animated);
}

void ViewController::endAppearanceTransition()
{
    // Copied first, because a hook may begin another transition and overwrite the member.
    const bool animated = m_lastTransitionAnimated;
    if (m_appearance == AppearanceState::Appearing) {
        m_appearance = AppearanceState::Appeared;
        viewDidAppear(animated);
        forwardAppearance(false, true, animated);
    } else if (m_appearance == AppearanceState::Disappearing) {
        m_appearance = AppearanceState::Disappeared;
        viewDidDisappear(animated);
        forwardAppearance(false, false, animated);
    }
}

QList<ViewController *> ViewController::appearanceChildren() const
{
    QList<ViewController *> shown;
    for (ViewController *child : m_children) {
        // Checking isViewLoaded() first means that asking who is shown does not load a view.
        if (child->isViewLoaded() && shownWithin(child->m_view, m_view))
            shown.append(child);
    }
    return shown;
}

void ViewController::forwardAppearance(bool begin, bool isAppearing, bool animated)
{
    if (!shouldAutomaticallyForwardAppearanceMethods())
        return;
    if (begin) {
        // The list is complete before the first call, since a child's hooks may add, remove or
        // delete its siblings. Deleted ones turn null and are skipped.
        QList<QPointer<ViewController>> shown;
        for (ViewController *child : appearanceChildren())
            shown.append(child);
        for (const QPointer<ViewController> &child : std::as_const(shown)) {
            if (child)
                child->beginAppearanceTransition(isAppearing, animated);
        }
        return;
    }
    // Ending: every child still in a transition of that direction, even if its view left meanwhile.
    QList<QPointer<ViewController>> children;
    for (ViewController *child : std::as_const(m_children))
        children.append(child);
    const auto expected = isAppearing ? AppearanceState::Appearing : AppearanceState::Disappearing;
    for (const QPointer<ViewController> &child : std::as_const(children)) {
        // A child that was not on screen at the begin call is in neither transition state, so it
        // hears no end.
        if (child && child->m_appearance == expected)
            child->endAppearanceTransition();
    }
}

void ViewController::addChildViewController(ViewController *child)
{
    if (!child || child == this || child->m_parent == this)
        return;
    // Must come before setParent(this), because leaving the old container resets the QObject
    // parent to null.
    child->removeFromParentViewController();
    child->setParent(this);
    child->m_parent = this;
    m_children.append(child);
}

void ViewController::removeFromParentViewController()
{
    if (!m_parent)
        return;
    m_parent->m_children.removeAll(this);
    m_parent = nullptr;
    setParent(nullptr);
}

NavigationController *ViewController::navigationController() const
{
    // Starts at the parent, so a navigation controller asks for the stack around it and does not
    // find itself.
    for (ViewController *p = m_parent; p; p = p->m_parent) {
        if (auto *nav = qobject_cast<NavigationController *>(p))
            return nav;
    }
    return nullptr;
}

ViewController *ViewController::rootAncestor() const
{
    auto *c = const_cast<ViewController *>(this);
    while (c->m_parent)
        c = c->m_parent;
    return c;
}

ViewController *ViewController::presentingViewController() const
{
    // Modal links sit on root controllers, so a screen deep inside a container gets the same
    // answer as its root.
    return rootAncestor()->m_presenting;
}

ViewController *ViewController::presentedViewController() const
{
    return rootAncestor()->m_presented;
}

QWidget *ViewController::presentationHost()
{
    QWidget *v = view();
    // With no parent widget the modal goes inside the presenting view itself. That view then has
    // to stay visible at the end of the slide, as hiding it would hide the modal too.
    return v->parentWidget() ? v->parentWidget() : v;
}

void ViewController::presentViewController(ViewController *vc, bool animated, std::function<void()> completion)
{
    if (!vc || vc == this)
        return;
    // The modal context is the outermost screen, or the topmost modal already over it.
    ViewController *ctx = rootAncestor();
    // If A already presents B, a further call from A or from a child of A presents over B.
    while (ctx->m_presented)
        ctx = ctx->m_presented;
    // A screen that is already presented, or is itself the topmost one, is ignored, and the
    // completion is not called.
    if (vc == ctx || vc->m_presenting)
        return;
    // A presentation or dismissal still sliding is brought to its end first.
    Animation::stopAnimation(ctx, kPresentationKey);

    // Outside any container the new screen is its own root, which is how rootAncestor() stops at
    // it later.
    vc->removeFromParentViewController();
    vc->setParent(ctx);
    ctx->m_presented = vc;
    vc->m_presenting = ctx;

    QWidget *host = ctx->presentationHost();
    QWidget *ctxView = ctx->view();
    // Coordinates are the host's: the full rect when the view hosts the modal, otherwise the
    // view's position within its parent.
    const QRect cover = host == ctxView ? host->rect() : ctxView->geometry();
    QWidget *v = vc->view();
    v->setParent(host);
    // An animated modal starts one full height lower: a 568 high cover at y 0 starts at y 568 and
    // passes y 284 at t 0.5.
    v->setGeometry(cover.translated(0, animated ? cover.height() : 0));
    // setParent() hides a widget, so it has to be shown again.
    v->show();
    v->raise();

    ctx->beginAppearanceTransition(false, animated);
    vc->beginAppearanceTransition(true, animated);
    vc->m_presentationRunning = true;
    vc->m_presentationCompletion = std::move(completion);
    QPointer<ViewController> guardCtx = ctx;
    Animation::animate(
        vc, kPresentationKey, animated ? kPresentationDuration : 0.0, AnimationCurve::EaseInEaseOut,
        [v = QPointer<QWidget>(v), cover](double t) {
            if (v)
                v->move(cover.x(), int(Animation::lerp(cover.y() + cover.height(), cover.y(), t)));
        },
        [vc = QPointer<ViewController>(vc), guardCtx, cover](bool) {
            // If the modal was destroyed during the slide, nothing more happens and its completion
            // is dropped.
            if (!vc)
                return;
            if (vc->m_view)
                vc->m_view->setGeometry(cover);
            vc->m_presentationRunning = false;
            if (guardCtx) {
                // The covered screen finishes disappearing before the new one finishes appearing.
                guardCtx->endAppearanceTransition();
                // Covered completely: take the screen below out of painting and focus.
                if (guardCtx->m_view && guardCtx->presentationHost() != guardCtx->m_view)
                    guardCtx->m_view->hide();
            }
            vc->endAppearanceTransition();
            // Moved out and cleared before it runs, so the callback can start another presentation
            // and store its own completion.
            auto done = std::move(vc->m_presentationCompletion);
            vc->m_presentationCompletion = nullptr;
            if (done)
                done();
        });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion)
{
    ViewController *root = rootAncestor();
    // If A presents B, a call from A or from within B dismisses B. If B presents C, a call from B
    // dismisses C. With no modal involved there is no presenter, and the call ends without running
    // the completion.
    ViewController *vc = root->m_presented ? root->m_presented.data() : root;
    ViewController *presenter = vc->m_presenting;
    if (!presenter)
        return;
    Animation::stopAnimation(vc, kPresentationKey);

    // Anything presented over `vc` goes at once, without animation.
    QList<ViewController *> above;
    // Prepending puts the topmost first: with C and then D above vc, D goes before C.
    for (ViewController *c = vc->m_presented; c; c = c->m_presented)
        above.prepend(c);
    for (ViewController *c : above) {
        Animation::stopAnimation(c, kPresentationKey);
        // Begin and end back to back, so these screens still get both disappearance hooks.
        c->beginAppearanceTransition(false, false);
        c->endAppearanceTransition();
        if (c->m_view)
            c->m_view->hide();
        if (c->m_presenting)
            c->m_presenting->m_presented = nullptr;
        c->m_presenting = nullptr;
        // Deferred, because the call may come from code of the very screen being removed.
        c->deleteLater();
    }
    if (vc->m_view)
        vc->m_view->show();

    // It was hidden once fully covered and must be back before the modal slides off it.
    if (presenter->m_view)
        presenter->m_view->show();
    presenter->beginAppearanceTransition(true, animated);
    vc->beginAppearanceTransition(false, animated);
    vc->m_presentationRunning = true;
    vc->m_presentationCompletion = std::move(completion);

    QWidget *v = vc->m_view;
    const QRect from = v ? v->geometry() : QRect();
    QPointer<ViewController> guardPresenter = presenter;
    Animation::animate(
        vc, kPresentationKey, animated ? kPresentationDuration : 0.0, AnimationCurve::EaseInEaseOut,
        [v = QPointer<QWidget>(v), from](double t) {
            if (v)
                v->move(from.x(), int(Animation::lerp(from.y(), from.y() + from.height(), t)));
        },
        [vc = QPointer<ViewController>(vc), guardPresenter](bool) {
            if (!vc)
                return;
            if (vc->m_view)
                vc->m_view->hide();
            vc->m_presentationRunning = false;
            vc->endAppearanceTransition();
            if (guardPresenter) {
                // Unlinked before the presenter's viewDidAppear() runs, so a screen presented from
                // that hook goes over the presenter and not over the departing modal.
                guardPresenter->m_presented = nullptr;
                guardPresenter->endAppearanceTransition();
            }
            vc->m_presenting = nullptr;
            auto done = std::move(vc->m_presentationCompletion);
            vc->m_presentationCompletion = nullptr;
            // The presenter owned it for the time it was on screen.
            if (vc->parent() == guardPresenter.data())
                vc->deleteLater();
            // deleteLater() acts only once control is back in the event loop, so the callback can
            // still use the dismissed screen.
            if (done)
                done();
        });
}

} // namespace Platform
