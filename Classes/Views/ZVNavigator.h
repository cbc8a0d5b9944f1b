#pragma once

#include <QMetaObject>

#include <functional>

class QObject;
class QString;
class QUrl;
class ZVPerson;
namespace Platform {
class ViewController;
}

// How a screen opens a screen of another subsystem, or moves the application between its
// phases, without naming either: each subsystem is a library of its own that sees only Views
// and Common. Classes/App installs the one implementation (ZVAppNavigator) at launch; until
// then (a screen shown alone) nothing opens and the requests do nothing.
class ZVNavigator {
public:
    // The places the share editor posts to, numbered as ZVShareApi::Target numbers them.
    enum ShareTarget {
        ShareToWeChatSession = 0,
        ShareToWeChatTimeline = 1,
        ShareToSinaWeibo = 2,
        ShareToTencentWeibo = 3
    };

    virtual ~ZVNavigator() = default;

    static ZVNavigator &shared();
    // `navigator` stays owned by the caller; none puts back the one that opens nothing.
    static void setShared(ZVNavigator *navigator);

    // New screens, owned by the caller, or none.
    // A person's profile page; opened from the person's detail page (`fromPersonInfo`), its
    // info entry only goes back.
    virtual Platform::ViewController *profileScreen(const ZVPerson &person, bool fromPersonInfo);
    virtual Platform::ViewController *personInfoScreen(const ZVPerson &person);
    virtual Platform::ViewController *makeAppointmentScreen(const ZVPerson &person);
    virtual Platform::ViewController *focusListScreen();
    virtual Platform::ViewController *walletScreen();
    virtual Platform::ViewController *userAgreementScreen();
    virtual Platform::ViewController *noticeSettingScreen();
    virtual Platform::ViewController *shareEditorScreen(const QString &text, ShareTarget target);

    // The root screen's phases.
    virtual void showLogin();
    virtual void showRegistration();
    // A login or sign-up by `sender` has stored its session.
    virtual void signedIn(QObject *sender);
    // The stored login was cleared by logout: the welcome screen, and no pushes for anyone.
    virtual void signedOut();

    // Calls `handler` with each address the app is opened through (its own scheme) while
    // `context` lives.
    virtual QMetaObject::Connection whenUrlOpens(QObject *context, std::function<void(const QUrl &)> handler);
};
