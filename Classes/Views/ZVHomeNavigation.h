#pragma once

class QWidget;
namespace Platform {
class ViewController;
}

// What a tab screen may ask of the home screen that holds it: show a screen on the home's
// stack, or bring another tab forward. The home screen implements it; tab screens keep it as
// their `homeViewControllerDelegate`, weakly.
class ZVHomeNavigation {
public:
    enum Tab { PeopleTab = 0, AppointmentsTab = 1, MyHomeTab = 2, MoreTab = 3 };

    virtual ~ZVHomeNavigation() = default;
    virtual void pushViewController(Platform::ViewController *viewController, bool animated) = 0;
    virtual void selectTab(int tab) = 0;
    // The view that covers the whole home, tab bar included (for panels of a tab screen).
    virtual QWidget *homeView() = 0;
};
