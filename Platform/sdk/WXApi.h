#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace Platform {

// The WeChat SDK's part the client uses: register the app's id, send a text to a chat or the
// Moments timeline, and read WeChat's answer. WeChat is another app: it shows the message,
// the user sends or cancels, and WeChat opens the registered id as a URL scheme,
//   <app id>://sendresp?errCode=<0|-2|...>&errStr=<text>&scene=<0|1>
// which reaches the app through its open-URL entry (Application's delegate,
// applicationOpenURL, source "com.tencent.xin"); the app hands it to handleOpenURL().
// The WeChat "app" is a WeChatApp: a small window on the desktop (DesktopWeChatApp) or a
// scripted one in tests (ScriptedWeChatApp).

enum WXScene { WXSceneSession = 0, WXSceneTimeline = 1 };
enum WXErrCode {
    WXSuccess = 0,
    WXErrCodeCommon = -1,
    WXErrCodeUserCancel = -2,
    WXErrCodeSentFail = -3,
    WXErrCodeAuthDeny = -4,
    WXErrCodeUnsupport = -5,
};

struct SendMessageToWXReq {
    QString text;
    bool bText = true;
    int scene = WXSceneSession;
};

struct BaseReq {
    int type = 0;
    QString openID;
};

struct BaseResp {
    int errCode = WXSuccess;
    QString errStr;
    int type = 0;
};

struct SendMessageToWXResp : BaseResp {
    int scene = WXSceneSession;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const BaseReq &) { }
    virtual void onResp(const BaseResp &) { }
};

// The other side: what WeChat does with a message. `answer` runs once with WeChat's error code.
class WeChatApp {
public:
    struct Message {
        QString appId;
        QString text;
        int scene = WXSceneSession;
    };
    virtual ~WeChatApp() = default;
    virtual bool isInstalled() const = 0;
    virtual void show(const Message &message, std::function<void(int errCode)> answer) = 0;
};

class WXApi {
public:
    static inline const QString kSourceApplication = QStringLiteral("com.tencent.xin");

    WXApi() = delete;

    // An id of the form "wx" and 16 hexadecimal digits; false for anything else.
    static bool registerApp(const QString &appId);
    static QString registeredAppId();
    static bool isWXAppInstalled();

    // Only text messages are supported. False when no app is registered, WeChat is missing or
    // the request is not a text; then no answer comes.
    static bool sendReq(const SendMessageToWXReq &request);

    // True when `url` is WeChat's answer to this app; the delegate then hears onResp.
    static bool handleOpenURL(const QUrl &url, WXApiDelegate *delegate);

    // The URL WeChat opens to answer `appId`.
    static QUrl responseUrl(const QString &appId, int errCode, const QString &errStr, int scene);

    static WeChatApp &app();
    static void setApp(std::shared_ptr<WeChatApp> app);
    // Forgets the registration (tests).
    static void reset();
};

} // namespace Platform
