#pragma once

#include "ZVBaseViewController.h"
#include "ZVHomeNavigation.h"
#include "ui_ZVHomeViewController.h"

class QAbstractButton;

// The four home tabs: nearby people, appointments, my home page and more. Tab screens are made
// on first use and kept; they push their detail screens through this screen.
class ZVHomeViewController : public ZVScreen<Ui::ZVHomeViewController>, public ZVHomeNavigation {
    Q_OBJECT
public:
    using ZVScreen::ZVScreen;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Pushes onto the home screen's navigation stack.
    void pushViewController(Platform::ViewController *viewController, bool animated) override;
    void selectTab(int tab) override;
    QWidget *homeView() override { return view(); }

    QWidget *mainMenuView() const { return ui.mainMenuView; }
    QAbstractButton *tabButton(int tag) const;
    Platform::ViewController *selectedViewController() const { return m_selectedViewController; }
    Platform::ViewController *vc1() const { return m_vc1; }
    Platform::ViewController *vc2() const { return m_vc2; }
    Platform::ViewController *vc3() const { return m_vc3; }
    Platform::ViewController *vc4() const { return m_vc4; }
    bool isSwitchingTab() const { return m_isSwitchingTab; }

public Q_SLOTS:
    void doSwitchTab(QObject *sender);

private:
    // The kept screen of a tab, made on first use.
    Platform::ViewController *tabScreen(int tag, bool *created);
    void showSelected(Platform::ViewController *previous);
    // The content above the tab bar, the tab bar at the bottom, the tab screen filling the content.
    void layoutTabs();
    void syncTabButtons();

    bool m_isSwitchingTab = false;
    QPointer<Platform::ViewController> m_vc1;
    QPointer<Platform::ViewController> m_vc2;
    QPointer<Platform::ViewController> m_vc3;
    QPointer<Platform::ViewController> m_vc4;
    QPointer<Platform::ViewController> m_selectedViewController;
};
