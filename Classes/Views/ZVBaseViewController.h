#pragma once

// The base of every full screen of the client.
//
// Writing a screen: a class, its layout Resources/ui/<ClassName>.ui (top-level widget named
// after the class) and its slots. Nothing else:
//
//     // ZVLoginEntreIdentityViewController.h
//     #include "ZVBaseViewController.h"
//     #include "ui_ZVLoginEntreIdentityViewController.h"
//
//     class ZVLoginEntreIdentityViewController : public ZVScreen<Ui::ZVLoginEntreIdentityViewController>
//     {
//         Q_OBJECT
//     public:
//         using ZVScreen::ZVScreen;
//         void viewDidLoad() override;          // call ZVBaseViewController::viewDidLoad() first
//     public Q_SLOTS:
//         void doLogin(QObject *sender);        // or doLogin() when the sender is not needed
//     };
//
// The layout may hold a title bar named "navView" and a content area named "contentView"
// (both optional); the base lays them out under the status bar (the bar grows by the
// status-bar allowance and its controls move down with its bottom). A button (or line edit: on
// Return) calls a slot of the screen when it carries the string property action = "doLogin"
// (in Designer: a dynamic property). The generated form is the public member `ui`
// (ui.phoneField ...).
//
// Requests: one call, with the call from the subsystem's API class and a handler for the reply:
//
//     send(ZVAccountApi::login(phone, password, token), [this](const ZVReply &reply) { ... });
//
// or, when the API class reads the reply (a ZVTypedCall), a handler for its record:
//
//     send(ZVAppointmentsApi::datingAgree(...), [this](const ZVAppointmentsResult &result) { ... });
//
// The base shows the loading panel while it runs and, when it fails, the failure panel with
// the service's `info` and "重试", which runs loadData() (or the `retry` of ZVSendOptions). A
// newer request of the same kind (by default: the same endpoint) replaces the older one; the
// screen owns its requests, so no handler runs once the screen is gone. Panels with a handler:
// showWarning(), confirm(), showTip().

#include "ViewController.h"
#include "ZVApiCall.h"
#include "ZVHTTPRequest.h"
#include "ZVReply.h"
#include "ZVTypedCall.h"
#include "ZVWarningView.h"
#include "ZVWarningViewDelegate.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <type_traits>

// How the base screen treats one request sent with send().
struct ZVSendOptions {
    // Requests of one kind replace each other; empty: the call's endpoint.
    QString kind;
    // The loading panel's text; the panels are left out altogether with `panels` false.
    QString loadingText = QStringLiteral("正在加载");
    bool panels = true;
    // What the failure panel's "重试" runs; none: loadData().
    std::function<void()> retry;
    // Hears a failure first (the reply: status and info of a refusal, empty for a network
    // failure); answering true means it was handled and the failure panel stays away.
    std::function<bool(const ZVReply &reply)> onFailure;
};

class ZVBaseViewController : public Platform::ViewController, public ZVWarningViewDelegate {
    Q_OBJECT
public:
    // The base's retryable failure panel; screens use other tags.
    static constexpr int kRetryTag = 102322;
    static constexpr int kStatusBarAllowance = 20;

    explicit ZVBaseViewController(QObject *parent = nullptr);
    ~ZVBaseViewController() override;

    // Title bar and content area from the layout; either may be absent.
    QWidget *navView() const { return m_navView; }
    QWidget *contentView() const { return m_contentView; }
    // The loading panel now on screen, if any.
    ZVWarningView *warningView() const { return m_warningView; }
    // Sends `call` now and hands its reply to `onReply` once the service has accepted it.
    // Answers the request (owned by the screen) for callers that watch it.
    ZVHTTPRequest *send(
        const ZVApiCall &call, std::function<void(const ZVReply &)> onReply, ZVSendOptions options = {});
    // The same for a call that reads its own reply: `onResult` gets the record the API class
    // read from the accepted reply (panels, kinds, retry and ownership as above).
    template <typename Result>
    ZVHTTPRequest *send(const ZVTypedCall<Result> &call,
        std::type_identity_t<std::function<void(const Result &)>> onResult, ZVSendOptions options = {})
    {
        return send(
            static_cast<const ZVApiCall &>(call),
            [reader = call.reader(), onResult = std::move(onResult)](const ZVReply &reply) { onResult(reader(reply)); },
            std::move(options));
    }
    // What a picture upload sends with: its kind, "正在上传", and a failure shown as "上传失败"
    // with no retry (the picture stays in view; a new pick sends again).
    ZVSendOptions uploadOptions(const QString &kind);
    // A failure handler for ZVSendOptions::onFailure: the service's `info` (else `fallback`)
    // in an error panel with "确定" alone, no retry; `before` runs first (e.g. forgets the item
    // the request was about).
    std::function<bool(const ZVReply &)> failureWithoutRetry(QString fallback, std::function<void()> before = {});
    // The running or last request of a kind, if the screen still has it.
    ZVHTTPRequest *sentRequest(const QString &kind) const;

    // The screen's latest sent request, while the screen still has it.
    ZVHTTPRequest *request() const;

    // Makes a `Screen` and pushes it (animated) when this screen is on a navigation stack;
    // off a stack nothing is made. Answers the pushed screen, else null.
    template <typename Screen, typename... Args> Screen *pushScreen(Args &&...args)
    {
        if (!navigationController())
            return nullptr;
        auto *screen = new Screen(std::forward<Args>(args)...);
        pushOnStack(screen);
        return screen;
    }
    // Pushes a screen made elsewhere (a factory's) when on a navigation stack, else deletes it;
    // null does nothing.
    void pushScreen(Platform::ViewController *screen);

    // Panels over the screen, with a handler for the closing button.
    ZVWarningView *showWarning(int type, const QString &msg, const QStringList &buttons = { QStringLiteral("确定") },
        ZVWarningView::Handler handler = {});
    // "取消" and "确定"; `onConfirm` runs after "确定".
    ZVWarningView *confirm(const QString &msg, std::function<void()> onConfirm, int type = ZVWarningView::Plain);
    // A validation tip: tip kind, the single button "确定".
    ZVWarningView *showTip(const QString &text);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    Platform::StatusBarStyle preferredStatusBarStyle() const override;

    // Hook: fetch the screen's data. The base does nothing.
    virtual void loadData() { }

    // Hooks: how a sent request goes. send() routes the request's handler here; the base turns
    // them into the panels and the reply's handler, and a screen that overrides one calls it.
    virtual void requestDidStarted(ZVHTTPRequest *request);
    virtual void requestDidFinished(ZVHTTPRequest *request);
    virtual void requestDidFailed(ZVHTTPRequest *request);
    virtual void requestDidCanceled(ZVHTTPRequest *request);

    // The loading panel ("   <text>..."), its removal, and the failure panel.
    virtual void dataLoadDidStarted(const QString &text = QStringLiteral("正在加载"));
    virtual void dataLoadDidFinished();
    virtual void dataLoadDidFailed(const QString &text, bool needRetry);

    void warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index) override;

    // The status-bar allowance: 20 from platform version 7.0 on, else 0.
    static int statusBarAllowance();

    // Fills `root` from the screen's layout; ZVScreen provides it.
    virtual void setupScreenUi(QWidget *root) { (void)root; }

public Q_SLOTS:
    // Hook: leaves the screen when it is not the only one on its stack.
    virtual void doBack(QObject *sender = nullptr);

protected:
    void loadView() override;
    // Connects every widget with an "action" property under `root` to the slot of that name.
    void connectActions(QWidget *root);

private:
    void pushOnStack(Platform::ViewController *screen);

    struct Sent {
        QPointer<ZVHTTPRequest> request;
        std::function<void(const ZVReply &)> onReply;
        ZVSendOptions options;
    };
    const Sent *sentFor(const ZVHTTPRequest *request) const;
    void hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event);

    QPointer<QWidget> m_navView;
    QPointer<QWidget> m_contentView;
    QPointer<ZVWarningView> m_warningView;
    QPointer<ZVHTTPRequest> m_request;
    QHash<QString, Sent> m_sent;
    // The failing request's retry, from its failure to its panel, and that panel's.
    std::function<void()> m_retry;
    QPointer<ZVWarningView> m_failurePanel;
    std::function<void()> m_failureRetry;
    bool m_frameLaidOut = false;
};

// A screen with its layout: `ui` built from the form Ui::<ClassName> into the screen's view.
// `Base` is the screen class it extends (a screen that shares another's behaviour).
template <typename Form, typename Base = ZVBaseViewController> class ZVScreen : public Base {
public:
    using Base::Base;
    Form ui;
    void setupScreenUi(QWidget *root) override { ui.setupUi(root); }
};
