/*
 * Holds the navigator in use and the base class's answers, which open nothing. shared() always has
 * an object to return, so callers need no check on it, but a screen it gives may be null.
 */
#include "ZVNavigator.h"

namespace {
ZVNavigator &nowhere()
{
    // Built on first use, so it doesn't depend on the order in which global objects are made.
    static ZVNavigator navigator;
    return navigator;
}

ZVNavigator *&current()
{
    static ZVNavigator *navigator = nullptr;
    return navigator;
}
} // namespace

ZVNavigator &ZVNavigator::shared()
{
    return current() ? *current() : nowhere();
}

void ZVNavigator::setShared(ZVNavigator *navigator)
{
    // Only the pointer is kept, so the navigator must be unset before it is destroyed.
    current() = navigator;
}

Platform::ViewController *ZVNavigator::profileScreen(const ZVPerson &, bool)
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::personInfoScreen(const ZVPerson &)
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::makeAppointmentScreen(const ZVPerson &)
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::focusListScreen()
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::walletScreen()
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::userAgreementScreen()
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::noticeSettingScreen()
{
    return nullptr;
}

Platform::ViewController *ZVNavigator::shareEditorScreen(const QString &, ShareTarget)
{
    return nullptr;
}

void ZVNavigator::showLogin() { }

void ZVNavigator::showRegistration() { }

void ZVNavigator::signedIn(QObject *) { }

void ZVNavigator::signedOut() { }

QMetaObject::Connection ZVNavigator::whenUrlOpens(QObject *, std::function<void(const QUrl &)>)
{
    // An empty connection: the handler is dropped and never called.
    return {};
}
