#include "ZVAppDelegate.h"

#include "Application.h"
#include "Clock.h"
#include "LocationManager.h"
#include "PushRegistry.h"
#include "WindowShell.h"
#include "ZVAccountSupport.h"
#include "ZVAppNavigator.h"
#include "ZVConfig.h"
#include "ZVDictionary.h"
#include "ZVHTTPRequest.h"
#include "ZVHeartBeat.h"
#include "ZVLiveEvents.h"
#include "ZVSettings.h"
#include "ZVViewController.h"
#include "ZVWelcomeViewController.h"

#include <QDebug>

#include <cstdio>

ZVAppDelegate::ZVAppDelegate() = default;

ZVAppDelegate::~ZVAppDelegate()
{
    if (Platform::PushRegistry::shared()->delegate() == this)
        Platform::PushRegistry::shared()->setDelegate(nullptr);
    if (m_handlesSessionExpiry)
        ZVHTTPRequest::setSessionExpiredHandler({});
}

ZVAppDelegate *ZVAppDelegate::shared()
{
    return dynamic_cast<ZVAppDelegate *>(Platform::Application::shared()->delegate());
}

void ZVAppDelegate::applyArguments(const QStringList &arguments)
{
    QString error;
    if (!ZVConfig::applyArguments(arguments, &error))
        std::fprintf(stderr, "zelvo: %s\n", qPrintable(error));
    if (!Platform::LocationManager::configureFromArguments(arguments))
        std::fprintf(stderr, "zelvo: --position takes LAT,LNG in decimal degrees\n");
}

bool ZVAppDelegate::applicationDidFinishLaunching(Platform::Application *application, const QVariantMap &options)
{
    applyArguments(options.value(QStringLiteral("arguments")).toStringList());
    // Nobody logged in: the root will show the welcome pages, whose first picture can be
    // decoded meanwhile.
    if (!ZVSettings::isLoggedIn())
        ZVWelcomeViewController::prepareFirstPicture();

    // The window first: work that the first frame does not need waits for its first paint.
    m_window = application->keyWindow();
    // 1. Push notifications: badge, sound and alert. Opening the channel costs about a frame's
    // time, so it starts just after the first frame; the outcome is asynchronous anyway.
    // The login token lives in the credential store, which may be slow or locked behind a
    // prompt: it counts as being read from the start and is read in the background once the
    // first frame is out; a request to the service waits for it.
    ZVSettings::prefetchSecrets();
    Platform::PushRegistry *push = Platform::PushRegistry::shared();
    push->setApiBaseUrl(QUrl(ZVConfig::apiBaseUrl()));
    push->setDelegate(this);
    // The channel registers with the stored session, so a restarted client is bound to its user
    // again without a login; while the credential store has not answered it registers for
    // nobody and again once the token is known.
    connect(push, &Platform::PushRegistry::channelStateChanged, this, &ZVAppDelegate::updateLiveChannel);
    Platform::Clock::instance().schedule(
        kPushRegistrationDelay,
        [this] {
            if (!ZVSettings::isTokenPending())
                sessionDidChange();
            Platform::PushRegistry::shared()->registerForRemoteNotificationTypes(
                Platform::PushRegistry::Badge | Platform::PushRegistry::Sound | Platform::PushRegistry::Alert);
            ZVSettings::whenTokenKnown(this, [this] { sessionDidChange(); });
        },
        this);
    // Any request may find the session dead; one place ends it.
    ZVHTTPRequest::setSessionExpiredHandler([this](const ZVRequestError &) { return sessionDidExpire(); });
    m_handlesSessionExpiry = true;
    // 2. Missing notification preferences start as on.
    ZVSettings::registerDefaults();
    // Screens open the screens of other subsystems through the navigator.
    ZVAppNavigator::install();
    // 3. The root screen.
    auto *root = new ZVViewController;
    m_viewController = root;
    // 4. The message poll reports to the root; its first use schedules the first poll.
    ZVHeartBeat::sharedZVHeartBeat()->setHeartBeatDelegate(root);
    // 5. Shown; once on screen the root chooses welcome or home.
    application->setRootViewController(root);
    m_window->show();
    return true;
}

bool ZVAppDelegate::applicationOpenURL(Platform::Application *, const QUrl &url, const QString &)
{
    const QString scheme = url.scheme();
    if (scheme.compare(QStringLiteral("zelvoapp"), Qt::CaseInsensitive) == 0) {
        Q_EMIT applicationDidHandleOpenUrl(url);
        return true;
    }
    if (scheme.compare(ZVConfig::weChatCallbackScheme(), Qt::CaseInsensitive) != 0)
        return true;
    // WeChat's answer belongs to the share editor, when it is the screen on top.
    Platform::ViewController *current = m_currentViewController;
    if (current && qstrcmp(current->metaObject()->className(), "ZVShareEditorViewController") == 0)
        QMetaObject::invokeMethod(current, "handleWeChatOpenURL", Qt::DirectConnection, Q_ARG(QUrl, url));
    return true;
}

void ZVAppDelegate::setCurrentViewController(Platform::ViewController *viewController)
{
    m_currentViewController = viewController;
}

void ZVAppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray &deviceToken)
{
    // Nothing of the token goes to the log: it addresses this device's pushes.
    qInfo("register success");
    ZVSettings::setValue(ZVSettings::pToken, deviceToken);
    ZVSettings::setValue(ZVSettings::TTpToken, deviceToken);
    ZVSettings::flush();
}

void ZVAppDelegate::didFailToRegisterForRemoteNotificationsWithError(const Platform::Error &error)
{
    qInfo().noquote() << QStringLiteral("Regist fail%1").arg(error.description());
    ZVSettings::setValue(ZVSettings::TTpToken, QString());
    ZVSettings::flush();
}

void ZVAppDelegate::didReceiveRemoteNotification(const QJsonObject &payload)
{
    // An open screen of the appointment may show the event itself (the chat does); the alert
    // is for everywhere else.
    bool taken = false;
    if (const std::optional<ZVLiveEvent> event = ZVLiveEvent::fromPayload(payload))
        taken = ZVLiveEvents::shared()->dispatch(*event);
    const QString msg = ZVDictionary(payload).getValidStringValueFromDic("user_msg");
    if (taken)
        ZVLiveEvents::shared()->rememberTaken(msg);
    else if (!msg.isEmpty() && m_viewController)
        m_viewController->showMsg(msg);
}

void ZVAppDelegate::updateLiveChannel()
{
    const Platform::PushRegistry *push = Platform::PushRegistry::shared();
    // The channel registers with the session, and the service says whether it bound it; a
    // login or sign-up also binds the token it sent.
    const bool live = ZVSettings::isLoggedIn() && push->isRegistered()
        && (push->isBoundToSession() || (!m_boundPushToken.isEmpty() && push->deviceToken() == m_boundPushToken));
    ZVLiveEvents::shared()->setLive(live);
}

void ZVAppDelegate::loadWelcome()
{
    m_boundPushToken.clear();
    updateLiveChannel();
    if (m_viewController)
        m_viewController->loadWelcome();
}

void ZVAppDelegate::loadHome()
{
    if (m_viewController)
        m_viewController->loadHome();
}

void ZVAppDelegate::doLogin()
{
    if (m_viewController)
        m_viewController->doLogin();
}

void ZVAppDelegate::doRegist()
{
    if (m_viewController)
        m_viewController->doRegist();
}

bool ZVAppDelegate::sessionDidExpire()
{
    if (!ZVSettings::isLoggedIn())
        return m_sessionExpired;
    qInfo("session ended by the service; asking for the login again");
    ZVSettings::logout();
    ZVSettings::flush();
    sessionDidChange();
    m_sessionExpired = true;
    m_boundPushToken.clear();
    updateLiveChannel();
    if (m_viewController)
        m_viewController->loginAgain(ZVSettings::username(), QStringLiteral("登录已失效，请重新登录"));
    return true;
}

void ZVAppDelegate::sessionDidChange()
{
    ZVSettings::whenTokenKnown(this, [] {
        Platform::PushRegistry::shared()->setSessionToken(ZVSettings::isLoggedIn() ? ZVSettings::token() : QString());
    });
}

void ZVAppDelegate::authenticationDidFinished(QObject *sender)
{
    sessionDidChange();
    if (ZVSettings::isLoggedIn()) {
        m_sessionExpired = false;
        // The login or sign-up that just succeeded sent this token, so the service bound it.
        m_boundPushToken = ZVAccountSupport::loginPushToken().toByteArray();
    }
    updateLiveChannel();
    if (m_viewController)
        m_viewController->authenticationDidFinished(sender);
}
