/*
 * Hosts four tab screens in one content area above a menu with four buttons. A tap reaches
 * doSwitchTab, which checks the button, gets the screen from tabScreen (made on first selection,
 * then kept) and lets showSelected swap the views. The selected controller is the state the rest
 * works from: layoutTabs sizes its view, syncTabButtons restores the checks from it, and
 * viewWillAppear reloads it if it offers that.
 */
#include "ZVHomeViewController.h"

#include "NavigationController.h"
#include "ZVAppointmentsListViewController.h"
#include "ZVDisplayHelper.h"
#include "ZVMoreViewController.h"
#include "ZVMyHomePageViewController.h"
#include "ZVPersonListViewController.h"

#include <QAbstractButton>

namespace {
// Whether `screen` answers reloadData (only the my-home-page tab does).
bool offersReloadData(Platform::ViewController *screen)
{
    return screen && screen->metaObject()->indexOfMethod("reloadData()") >= 0;
}
} // namespace

void ZVHomeViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    layoutTabs();
    // Follows layoutTabs so that the first tab's view is fitted to a content area already sized.
    doSwitchTab(ui.tabButton1);
}

void ZVHomeViewController::layoutTabs()
{
    QWidget *menu = ui.mainMenuView;
    const QSize size = view()->size();
    // The menu keeps its height and the content takes the rest: in a 320 by 480 view with a menu
    // 50 high, the content is 430 high and the menu starts at y 430.
    contentView()->setGeometry(0, 0, size.width(), size.height() - menu->height());
    menu->setGeometry(0, size.height() - menu->height(), size.width(), menu->height());
    if (m_selectedViewController && m_selectedViewController->isViewLoaded())
        m_selectedViewController->view()->setGeometry(contentView()->rect());
}

void ZVHomeViewController::viewDidLayoutSubviews()
{
    ZVBaseViewController::viewDidLayoutSubviews();
    layoutTabs();
}

void ZVHomeViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    if (offersReloadData(m_selectedViewController))
        QMetaObject::invokeMethod(m_selectedViewController.data(), "reloadData", Qt::DirectConnection);
}

void ZVHomeViewController::pushViewController(Platform::ViewController *viewController, bool animated)
{
    // Without a navigation controller the screen is deleted, so a caller must not count on the
    // pointer afterwards.
    if (Platform::NavigationController *nav = navigationController())
        nav->pushViewController(viewController, animated);
    else
        delete viewController;
}

QAbstractButton *ZVHomeViewController::tabButton(int tag) const
{
    switch (tag) {
    case 0:
        return ui.tabButton1;
    case 1:
        return ui.tabButton2;
    case 2:
        return ui.tabButton3;
    case 3:
        return ui.tabButton4;
    default:
        return nullptr;
    }
}

void ZVHomeViewController::syncTabButtons()
{
    for (int t = 0; t < 4; ++t)
        tabButton(t)->setChecked(false);
    for (int t = 0; t < 4; ++t) {
        if (m_selectedViewController && tabScreen(t, nullptr) == m_selectedViewController)
            tabButton(t)->setChecked(true);
    }
}

// A null created means lookup only, which lets syncTabButtons compare screens without making them.
// The slots are QPointers, so a screen destroyed elsewhere reads as null and is made again at the
// next selection.
Platform::ViewController *ZVHomeViewController::tabScreen(int tag, bool *created)
{
    QPointer<Platform::ViewController> *slot = nullptr;
    switch (tag) {
    case 0:
        slot = &m_vc1;
        break;
    case 1:
        slot = &m_vc2;
        break;
    case 2:
        slot = &m_vc3;
        break;
    case 3:
        slot = &m_vc4;
        break;
    default:
        return nullptr;
    }
    if (created)
        *created = false;
    if (!*slot && created) {
        Platform::ViewController *screen = nullptr;
        switch (tag) {
        case 0:
            screen = new ZVPersonListViewController(this);
            break;
        case 1:
            screen = new ZVAppointmentsListViewController(this);
            break;
        case 2:
            screen = new ZVMyHomePageViewController(this);
            break;
        default:
            screen = new ZVMoreViewController(this);
            break;
        }
        addChildViewController(screen);
        *slot = screen;
        *created = true;
    }
    return *slot;
}

void ZVHomeViewController::selectTab(int tab)
{
    if (QAbstractButton *button = tabButton(tab))
        doSwitchTab(button);
}

void ZVHomeViewController::doSwitchTab(QObject *sender)
{
    auto *button = qobject_cast<QAbstractButton *>(sender);
    const int tag = button ? button->property("tag").toInt() : -1;
    if (!button || tag < 0 || tag > 3 || m_isSwitchingTab) {
        // A checkable button toggled itself on the tap; show the real selection again.
        syncTabButtons();
        return;
    }
    // Blocks re-entry: a switch requested while a screen is being made or shown takes the branch
    // above.
    m_isSwitchingTab = true;
    for (int t = 0; t < 4; ++t)
        tabButton(t)->setChecked(false);
    button->setChecked(true);

    Platform::ViewController *previous = m_selectedViewController;
    // Indexed by tag, so the order must match the cases in tabScreen.
    const QMetaObject *kinds[]
        = { &ZVPersonListViewController::staticMetaObject, &ZVAppointmentsListViewController::staticMetaObject,
              &ZVMyHomePageViewController::staticMetaObject, &ZVMoreViewController::staticMetaObject };
    if (!(previous && previous->metaObject() == kinds[tag])) {
        bool created = false;
        Platform::ViewController *screen = tabScreen(tag, &created);
        // Coming back to tag 2 from another tab loads it again; a screen created just now is left
        // out.
        if (!created && tag == 2)
            if (auto *mine = qobject_cast<ZVMyHomePageViewController *>(screen))
                mine->loadData();
        m_selectedViewController = screen;
    }
    showSelected(previous);
    m_isSwitchingTab = false;
}

void ZVHomeViewController::showSelected(Platform::ViewController *previous)
{
    Platform::ViewController *selected = m_selectedViewController;
    const bool onScreen = isAppeared() || appearanceState() == AppearanceState::Appearing;
    const bool changed = previous != selected;
    // Appearance calls bracket the view changes, first for the screen that leaves, then for the
    // one that comes. They are skipped while the home screen is off screen and when the selection
    // stays the same.
    if (changed && previous && onScreen)
        previous->beginAppearanceTransition(false, false);
    QWidget *content = contentView();
    for (QWidget *child : content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        // Detached, not deleted: the kept screen needs its view when its tab is selected again.
        child->setParent(nullptr);
    }
    if (changed && previous && onScreen)
        previous->endAppearanceTransition();
    if (!selected)
        return;
    if (changed && onScreen)
        selected->beginAppearanceTransition(true, false);
    QWidget *v = selected->view();
    v->setParent(content);
    v->setGeometry(content->rect());
    // setParent hides a widget, so this is needed even when the same tab was tapped again.
    v->show();
    if (changed && onScreen)
        selected->endAppearanceTransition();
}
