#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace Platform {

class NavigationController;

enum class StatusBarStyle { Default = 0, LightContent = 1 };

// A screen's controller: a QObject that owns its view (a QWidget, made on first use by
// loadView() and then viewDidLoad()) and hears when that view comes on and goes off screen.
//
// Containers (navigation stacks, tab screens) own their children through
// addChildViewController() and tell them about appearance with beginAppearanceTransition() /
// endAppearanceTransition(). Unless a container turns it off, appearance calls reach every
// child whose view is currently shown inside the container's view.
//
// Modal screens cover the whole window: presentViewController() slides the new screen up
// from the bottom (0.3 s on the shared clock); the presenter owns it until it is dismissed.
class ViewController : public QObject {
    Q_OBJECT
public:
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

    static constexpr double kPresentationDuration = 0.3;

    explicit ViewController(QObject *parent = nullptr);
    ~ViewController() override;

    // The view, loaded on first use.
    QWidget *view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Installs a view made elsewhere (normally loadView() does this).
    void setView(QWidget *view);

    QString title() const { return m_title; }
    void setTitle(const QString &title);

    // Hooks. loadView() makes a plain 320 x 568 view; subclasses call setView() with their own.
    virtual void loadView();
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated);
    virtual void viewDidAppear(bool animated);
    virtual void viewWillDisappear(bool animated);
    virtual void viewDidDisappear(bool animated);
    // The view changed size; the default does nothing.
    virtual void viewDidLayoutSubviews() { }
    virtual StatusBarStyle preferredStatusBarStyle() const { return StatusBarStyle::Default; }

    AppearanceState appearanceState() const { return m_appearance; }
    bool isAppeared() const { return m_appearance == AppearanceState::Appeared; }
    void beginAppearanceTransition(bool isAppearing, bool animated);
    void endAppearanceTransition();
    // Containers that pick which children hear appearance calls override this and return false.
    virtual bool shouldAutomaticallyForwardAppearanceMethods() const { return true; }

    // Containment.
    ViewController *parentViewController() const { return m_parent; }
    QList<ViewController *> childViewControllers() const { return m_children; }
    // Takes ownership of `child` (removing it from any earlier parent); does not touch views.
    void addChildViewController(ViewController *child);
    // Gives up the parent's ownership: the caller owns this controller afterwards.
    void removeFromParentViewController();
    // The nearest navigation stack this screen (or one of its ancestors) sits in.
    NavigationController *navigationController() const;

    // Modal presentation over the whole window.
    void presentViewController(ViewController *vc, bool animated, std::function<void()> completion = {});
    // Dismisses the screen this one presented or, when it presents nothing, the modal flow this
    // one is part of.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    ViewController *presentingViewController() const;
    ViewController *presentedViewController() const;
    bool isBeingPresentedOrDismissed() const { return m_presentationRunning; }

Q_SIGNALS:
    void viewLoaded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The outermost controller: the root of the containment chain.
    ViewController *rootAncestor() const;
    // Children that hear forwarded appearance calls (by default those shown inside this view).
    virtual QList<ViewController *> appearanceChildren() const;

private:
    void forwardAppearance(bool begin, bool isAppearing, bool animated);
    QWidget *presentationHost();

    QPointer<QWidget> m_view;
    bool m_loadingView = false;
    QString m_title;
    AppearanceState m_appearance = AppearanceState::Disappeared;
    bool m_lastTransitionAnimated = false;

    ViewController *m_parent = nullptr;
    QList<ViewController *> m_children;

    // Modal state, kept on the controller that presents.
    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    bool m_presentationRunning = false;
    std::function<void()> m_presentationCompletion;
};

} // namespace Platform
