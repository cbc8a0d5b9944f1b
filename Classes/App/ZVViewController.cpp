/*
 * Swaps the root view between a welcome stack and a home stack according to the stored login, and
 * presents the login and registration flows over it. Appearing leads through chooseLoadController
 * to loadWelcome or loadHome, which build a fresh stack and hand it to install, where the root's
 * child views are exchanged. authenticationDidFinished returns to the same two loaders when a flow
 * ends. Messages take a separate path: a bounded queue is drained one alert at a time, and the end
 * of one alert starts the next.
 */
#include "ZVViewController.h"

#include "ZVAccountSupport.h"
#include "ZVBaseNavigationController.h"
#include "ZVHomeViewController.h"
#include "ZVLiveEvents.h"
#include "ZVLoginEntreIdentityViewController.h"
#include "ZVRegistEntreInfoViewController.h"
#include "ZVRegistEntrePWViewController.h"
#include "ZVRegistEntrePhoneViewController.h"
#include "ZVSettings.h"
#include "ZVWelcomeViewController.h"

#include "SystemAlert.h"
#include "Vibration.h"

namespace {
// Looks at the first direct child widget of the root, which is where install leaves the current
// stack's view after taking out the others. A null or not yet loaded controller counts as not
// shown.
bool isShownIn(Platform::ViewController *vc, QWidget *root)
{
    if (!vc || !vc->isViewLoaded())
        return false;
    const QList<QWidget *> children = root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    return !children.isEmpty() && children.first() == vc->view();
}
} // namespace

void ZVViewController::viewDidAppear(bool animated)
{
    ZVBaseViewController::viewDidAppear(animated);
    // Runs on each appearance, so the loaders must bear repetition: their isShownIn test keeps the
    // present stack and whatever was pushed on it.
    chooseLoadController();
}

void ZVViewController::chooseLoadController()
{
    if (ZVSettings::isLoggedIn())
        loadHome();
    else
        loadWelcome();
}

void ZVViewController::loadWelcome()
{
    if (isShownIn(m_welcomeNav, view()))
        return;
    auto *nav = new ZVBaseNavigationController(new ZVWelcomeViewController);
    install(nav);
    // Deleted only after install has detached the old view. The QPointer is null if no earlier
    // welcome stack exists, and deleting null does nothing. A home stack just replaced is not
    // deleted here; loadHome does that when it next builds one.
    delete m_welcomeNav.data();
    m_welcomeNav = nav;
}

void ZVViewController::loadHome()
{
    if (isShownIn(m_homeNav, view()))
        return;
    auto *nav = new ZVBaseNavigationController(new ZVHomeViewController);
    install(nav);
    delete m_homeNav.data();
    m_homeNav = nav;
}

void ZVViewController::install(ZVBaseNavigationController *nav)
{
    QWidget *root = view();
    const bool onScreen = isAppeared() || appearanceState() == AppearanceState::Appearing;
    // The stacks that are shown now disappear with their views.
    QList<Platform::ViewController *> leaving;
    for (Platform::ViewController *child : childViewControllers()) {
        // A replaced stack may still be a child controller with its view detached, so the parent
        // test selects only what is on screen now.
        if (child->isViewLoaded() && child->view()->parentWidget() == root && child->view()->isVisible())
            leaving.append(child);
    }
    if (onScreen)
        for (Platform::ViewController *child : std::as_const(leaving))
            child->beginAppearanceTransition(false, false);
    // findChildren returns its own list, so unparenting inside the loop does not disturb the
    // iteration. Emptying the root also makes the new view its first child, which isShownIn relies
    // on.
    for (QWidget *child : root->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->setParent(nullptr);
    }
    if (onScreen)
        for (Platform::ViewController *child : std::as_const(leaving))
            child->endAppearanceTransition();

    addChildViewController(nav);
    QWidget *v = nav->view();
    v->setParent(root);
    v->setGeometry(0, 0, root->width(), root->height());
    // setParent leaves a widget hidden, so it has to be shown explicitly.
    v->show();
    if (onScreen) {
        nav->beginAppearanceTransition(true, false);
        nav->endAppearanceTransition();
    }
}

void ZVViewController::doLogin()
{
    presentViewController(new ZVBaseNavigationController(new ZVLoginEntreIdentityViewController), true);
}

void ZVViewController::loginAgain(const QString &phone, const QString &tip)
{
    // Whatever modal flow was open belonged to the ended session.
    if (presentedViewController())
        dismissViewController(false);
    loadWelcome();
    auto *login = new ZVLoginEntreIdentityViewController;
    presentViewController(new ZVBaseNavigationController(login), true);
    login->phoneTextField()->setText(phone);
    ZVAccountSupport::showTip(login->view(), tip);
}

void ZVViewController::doRegist()
{
    presentViewController(new ZVBaseNavigationController(new ZVRegistEntrePhoneViewController), true);
}

void ZVViewController::authenticationDidFinished(QObject *sender)
{
    if (!sender)
        return;
    // The type is read before the dismissal because the sender belongs to the flow being closed;
    // afterwards only the flag is used.
    const bool fromRegistration = qobject_cast<ZVRegistEntrePWViewController *>(sender) != nullptr;
    if (!fromRegistration && !qobject_cast<ZVLoginEntreIdentityViewController *>(sender))
        return;
    dismissViewController(true);
    if (!ZVSettings::isLoggedIn()) {
        loadWelcome();
        return;
    }
    loadHome();
    if (fromRegistration && m_homeNav)
        m_homeNav->pushViewController(new ZVRegistEntreInfoViewController, true);
}

void ZVViewController::heartBeatDidRecivedMsg(const QString &msg)
{
    // The push brought it already and an open screen (the chat) showed it.
    if (ZVLiveEvents::shared()->forgetTaken(msg))
        return;
    showMsg(msg);
}

void ZVViewController::showMsg(const QString &msg)
{
    // A burst of pushes must not stack alerts without end: one on screen, a bounded queue.
    m_waitingMessages.append(msg);
    // With 20 waiting, one more makes 21 and the first is removed. The message on screen has
    // already left the queue and does not count.
    while (m_waitingMessages.size() > kMaxWaitingMessages)
        m_waitingMessages.removeFirst();
    if (!m_messageAlert)
        showNextMessage();
}

void ZVViewController::showNextMessage()
{
    // A message arriving between an alert's destruction and the queued call finds m_messageAlert
    // null and shows at once; the queued call then stops here instead of opening a second alert.
    if (m_messageAlert || m_waitingMessages.isEmpty())
        return;
    const QString msg = m_waitingMessages.takeFirst();
    // Vibrate unless the user switched it off: an absent value counts as on.
    if (!ZVSettings::contains(ZVSettings::ZVNeedShock) || ZVSettings::integerForKey(ZVSettings::ZVNeedShock) == 1)
        Platform::Vibration::vibrate();
    auto *alert = new Platform::SystemAlert(QStringLiteral("Zelvo"), msg, nullptr, QStringLiteral("确定"));
    m_messageAlert = alert;
    // The next one once this has gone, from the event loop rather than inside its deletion.
    connect(alert, &QObject::destroyed, this,
        [this] { QMetaObject::invokeMethod(this, &ZVViewController::showNextMessage, Qt::QueuedConnection); });
    alert->show(view()->window());
}
