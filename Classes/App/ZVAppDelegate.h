#pragma once

#include "ApplicationDelegate.h"
#include "PushRegistryDelegate.h"
#include "WindowShell.h"
#include "ZVViewController.h"

#include <QObject>
#include <QPointer>

// The application delegate: launches the client, keeps the root screen, routes URLs that open
// the app, keeps the push token and shows arriving pushes. Other screens reach the root
// through it (shared()).
class ZVAppDelegate : public QObject, public Platform::ApplicationDelegate, public Platform::PushRegistryDelegate {
    Q_OBJECT
public:
    // Seconds after launch at which push registration starts (after the first frame).
    static constexpr double kPushRegistrationDelay = 0.25;

    ZVAppDelegate();
    ~ZVAppDelegate() override;

    // The application's delegate when it is a ZVAppDelegate, else none.
    static ZVAppDelegate *shared();

    bool applicationDidFinishLaunching(Platform::Application *application, const QVariantMap &options) override;
    bool applicationOpenURL(
        Platform::Application *application, const QUrl &url, const QString &sourceApplication) override;

    Platform::ViewController *currentViewController() const override { return m_currentViewController; }
    void setCurrentViewController(Platform::ViewController *viewController) override;

    void didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken) override;
    void didFailToRegisterForRemoteNotificationsWithError(const Platform::Error &error) override;
    void didReceiveRemoteNotification(const QJsonObject &payload) override;

    Platform::WindowShell *window() const { return m_window; }
    ZVViewController *viewController() const { return m_viewController; }

    // Forwarded to the root screen.
    void loadWelcome();
    void loadHome();
    void doLogin();
    void doRegist();
    void authenticationDidFinished(QObject *sender);
    // A reply said the session is dead (status 10). While a user is stored this ends the
    // session as logout does (the number stays) and shows the login screen with the number
    // and the tip; true when the request needs no failure panel of its own: the session was
    // ended now or by an earlier reply, with no login since.
    bool sessionDidExpire();
    // The stored login changed (login, sign-up, logout, an ended session): the push channel
    // registers again for the session now stored, or for nobody, so a user on a shared device
    // never gets the previous user's pushes.
    void sessionDidChange();

    // Tells the live-event hub whether pushes reach this client: the channel holds a token
    // and a login or sign-up of this run bound that token to the user.
    void updateLiveChannel();

    // Reads --api-base, --web-base and --position; a malformed value is reported on stderr and
    // the setting keeps its value.
    static void applyArguments(const QStringList &arguments);

Q_SIGNALS:
    // The app was opened through its own scheme (the Sina Weibo sign-in finishes from it).
    void applicationDidHandleOpenUrl(const QUrl &url);

private:
    QPointer<Platform::WindowShell> m_window;
    QPointer<ZVViewController> m_viewController;
    QPointer<Platform::ViewController> m_currentViewController;
    QByteArray m_boundPushToken;
    bool m_sessionExpired = false;
    bool m_handlesSessionExpiry = false;
};
