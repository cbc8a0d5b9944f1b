#pragma once

#include "ViewController.h"

class QLabel;
class QPushButton;

namespace Platform {

// A stack of screens. It owns every screen on it; a popped screen is deleted once its
// disappearance calls have run (on the next pass of the event loop). Only the top screen's
// view is shown. The animated push slides the new screen in from the right over 0.3 s on the
// shared clock while the old one drifts left; the animated pop plays it backwards.
// Subclasses may replace the animations by overriding the four stack operations and calling
// these with animated = false.
class NavigationController : public ViewController {
    Q_OBJECT
public:
    static constexpr double kTransitionDuration = 0.3;
    static constexpr int kNavigationBarHeight = 44;

    explicit NavigationController(ViewController *rootViewController = nullptr, QObject *parent = nullptr);

    QList<ViewController *> viewControllers() const { return m_stack; }
    ViewController *topViewController() const { return m_stack.isEmpty() ? nullptr : m_stack.last(); }
    // Replaces the whole stack at once (no animation); screens no longer on it are deleted later.
    void setViewControllers(const QList<ViewController *> &controllers);

    virtual void pushViewController(ViewController *vc, bool animated);
    // Returns the screen that was on top, or nothing when only the root is left. The returned
    // screen stays valid until the event loop next deletes objects.
    virtual ViewController *popViewControllerAnimated(bool animated);
    virtual QList<ViewController *> popToRootViewControllerAnimated(bool animated);
    virtual QList<ViewController *> popToViewController(ViewController *vc, bool animated);

    bool isNavigationBarHidden() const { return m_navigationBarHidden; }
    void setNavigationBarHidden(bool hidden);
    QWidget *navigationBar() const { return m_navigationBar; }

    // A platform slide is running.
    bool isTransitioning() const;

    void loadView() override;
    void viewDidLayoutSubviews() override;
    StatusBarStyle preferredStatusBarStyle() const override;

protected:
    QList<ViewController *> appearanceChildren() const override;
    // The area screens fill: the whole view, or the part below a shown navigation bar.
    QRect contentRect() const;

private:
    QList<ViewController *> popToIndex(qsizetype index, bool animated);
    void installView(ViewController *vc);
    void finishTransition();
    void transition(
        ViewController *from, ViewController *to, bool push, bool animated, const QList<ViewController *> &released);
    void release(ViewController *vc);
    void updateNavigationBar();

    QList<ViewController *> m_stack;
    bool m_navigationBarHidden = false;
    QWidget *m_navigationBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    QPushButton *m_backButton = nullptr;
};

} // namespace Platform
