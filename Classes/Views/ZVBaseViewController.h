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
//     class ZVLoginEntreIdentityViewController : public ZVBaseViewController
//     {
//         Q_OBJECT
//         ZV_SCREEN(ZVLoginEntreIdentityViewController)
//     public:
//         using ZVBaseViewController::ZVBaseViewController;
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
// (ui.phoneField ...). Requests: store each in `request`, be its delegate, start it; the base
// shows the loading and failure panels.

#include "ViewController.h"
#include "ZVHTTPRequestDelegate.h"
#include "ZVWarningView.h"
#include "ZVWarningViewDelegate.h"

#include <QPointer>

class ZVHTTPRequest;

// Gives a screen its layout: `ui` built from Ui::<ClassName> into the screen's view.
#define ZV_SCREEN(ClassName)                                                                                           \
public:                                                                                                                \
    Ui::ClassName ui;                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    void setupScreenUi(QWidget *root) override                                                                         \
    {                                                                                                                  \
        ui.setupUi(root);                                                                                              \
    }                                                                                                                  \
                                                                                                                       \
private:

class ZVBaseViewController : public Platform::ViewController,
                             public ZVHTTPRequestDelegate,
                             public ZVWarningViewDelegate {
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
    // The screen's current request, owned by the screen; setting another deletes the earlier one.
    // Callbacks from any other request are stale.
    ZVHTTPRequest *request() const;
    void setRequest(ZVHTTPRequest *request);

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    Platform::StatusBarStyle preferredStatusBarStyle() const override;

    // Hook: fetch the screen's data. The base does nothing.
    virtual void loadData() { }

    // Request callbacks.
    void requestDidStarted(ZVHTTPRequest *request) override;
    void requestDidFinished(ZVHTTPRequest *request) override;
    void requestDidFailed(ZVHTTPRequest *request) override;
    void requestDidCanceled(ZVHTTPRequest *request) override;

    // The loading panel ("   <text>..."), its removal, and the failure panel.
    virtual void dataLoadDidStarted(const QString &text = QStringLiteral("正在加载"));
    virtual void dataLoadDidFinished();
    virtual void dataLoadDidFailed(const QString &text, bool needRetry);

    void warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index) override;

    // The status-bar allowance: 20 from platform version 7.0 on, else 0.
    static int statusBarAllowance();

public Q_SLOTS:
    // Hook: leaves the screen when it is not the only one on its stack.
    virtual void doBack(QObject *sender = nullptr);

protected:
    void loadView() override;
    // Fills `root` from the screen's layout; ZV_SCREEN provides it.
    virtual void setupScreenUi(QWidget *root) { (void)root; }
    // Connects every widget with an "action" property under `root` to the slot of that name.
    void connectActions(QWidget *root);

private:
    QPointer<QWidget> m_navView;
    QPointer<QWidget> m_contentView;
    QPointer<ZVWarningView> m_warningView;
    QPointer<QObject> m_request;
    bool m_frameLaidOut = false;
};
