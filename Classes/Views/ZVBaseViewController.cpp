/*
 * Runs a screen's life from layout to teardown and turns request events into panels and handlers.
 * loadView() builds the widgets and connects their actions, then viewDidLoad() places them under
 * the status bar. Each send() records an entry in m_sent; the request's events come back through
 * hear() to the requestDid... hooks, which look that entry up to decide on panels, reply handler
 * and retry. Loading panels are tracked in m_warningView, while a retryable failure panel is
 * tracked apart with its own retry, consumed when its button is tapped.
 */
#include "ZVBaseViewController.h"

#include "Application.h"
#include "DeviceInfo.h"
#include "NavigationController.h"
#include "StyleSheet.h"
#include "WindowShell.h"
#include "ZVApiCall.h"
#include "ZVDisplayHelper.h"
#include "ZVHTTPRequest.h"
#include "ZVReply.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMetaMethod>
#include <QVersionNumber>

namespace {
// The slot `name(QObject*)`, else `name()`, of `object`; invalid when there is neither.
QMetaMethod actionSlot(const QObject *object, const QByteArray &name)
{
    const QMetaObject *mo = object->metaObject();
    // indexOfMethod() matches the exact normalized text, hence normalizedSignature(). For
    // "doLogin" it tries "doLogin(QObject*)" first, so a slot that takes the sender wins over
    // "doLogin()" when both exist.
    int index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "(QObject*)").constData());
    if (index < 0)
        index = mo->indexOfMethod(QMetaObject::normalizedSignature(name + "()").constData());
    return index < 0 ? QMetaMethod() : mo->method(index);
}
} // namespace

ZVBaseViewController::ZVBaseViewController(QObject *parent)
    : Platform::ViewController(parent)
{
}

ZVBaseViewController::~ZVBaseViewController()
{
    // A request's teardown drops its handler before it cancels: no callback reaches us.
    const auto sent = std::exchange(m_sent, {});
    // The loop walks a local table while m_sent is already empty, so a lookup during the deletes
    // finds no entry. A request that is already gone reads as null here, and deleting null does
    // nothing.
    for (const Sent &entry : sent)
        delete entry.request.data();
}

ZVHTTPRequest *ZVBaseViewController::send(
    const ZVApiCall &call, std::function<void(const ZVReply &)> onReply, ZVSendOptions options)
{
    // Worked out before `options` is moved into the entry below.
    const QString kind = options.kind.isEmpty() ? call.endpoint() : options.kind;
    ZVHTTPRequest *request = call.makeRequest(this);
    request->setHandler(this, [this](ZVHTTPRequest *r, ZVHTTPRequest::Event event) { hear(r, event); });
    // The older request of this kind goes, taking its handler with it: its answer is stale.
    Sent older = m_sent.take(kind);
    // The entry must be in place before the request starts: the hooks find their options through
    // it, and a Started event without an entry would show the default loading panel even with
    // `panels` false.
    m_sent.insert(kind, Sent { request, std::move(onReply), std::move(options) });
    delete older.request.data();
    m_request = request;
    request->startAsynchronous();
    // Its loading panel goes up with the tap, not when the network first reports back.
    QPointer<ZVHTTPRequest> sent(request);
    // The started hook is virtual and may send the same kind again, which deletes this request.
    // The guarded pointer then makes send() answer null, not a dangling address.
    request->reportStarted();
    return sent;
}

ZVSendOptions ZVBaseViewController::uploadOptions(const QString &kind)
{
    ZVSendOptions options;
    options.kind = kind;
    options.loadingText = QStringLiteral("正在上传");
    // Answering true ends requestDidFailed() early, so its retry panel does not follow this one.
    options.onFailure = [this](const ZVReply &) {
        dataLoadDidFailed(QStringLiteral("上传失败"), false);
        return true;
    };
    return options;
}

std::function<bool(const ZVReply &)> ZVBaseViewController::failureWithoutRetry(
    QString fallback, std::function<void()> before)
{
    // The returned handler keeps its own `fallback` and `before`, but it also holds this screen,
    // so it must not be called after the screen is gone.
    return [this, fallback = std::move(fallback), before = std::move(before)](const ZVReply &reply) {
        if (before)
            before();
        const QString info = reply.info();
        showWarning(ZVWarningView::Error, info.isEmpty() ? fallback : info);
        return true;
    };
}

void ZVBaseViewController::pushScreen(Platform::ViewController *screen)
{
    if (!screen)
        return;
    // The caller hands the screen over in both cases: off a stack the pointer is dead when this
    // returns.
    if (navigationController())
        pushOnStack(screen);
    else
        delete screen;
}

void ZVBaseViewController::pushOnStack(Platform::ViewController *screen)
{
    navigationController()->pushViewController(screen, true);
}

ZVHTTPRequest *ZVBaseViewController::sentRequest(const QString &kind) const
{
    // Entries stay after a request ends, so a finished request can still be found. Null means an
    // unknown kind or a request deleted since.
    const auto it = m_sent.constFind(kind);
    return it == m_sent.cend() ? nullptr : it->request.data();
}

// The result points into m_sent, so it is good only until that table next changes. Look it up
// again after running a handler that may send.
const ZVBaseViewController::Sent *ZVBaseViewController::sentFor(const ZVHTTPRequest *request) const
{
    // Without this check null would match an entry whose request has been deleted, since its
    // guarded pointer reads as null too.
    if (!request)
        return nullptr;
    for (const Sent &entry : m_sent) {
        if (entry.request == request)
            return &entry;
    }
    return nullptr;
}

ZVWarningView *ZVBaseViewController::showWarning(
    int type, const QString &msg, const QStringList &buttons, ZVWarningView::Handler handler)
{
    return ZVWarningView::showInView(view(), type, msg, buttons, std::move(handler));
}

ZVWarningView *ZVBaseViewController::confirm(const QString &msg, std::function<void()> onConfirm, int type)
{
    return showWarning(type, msg, { QStringLiteral("取消"), QStringLiteral("确定") },
        [onConfirm = std::move(onConfirm)](unsigned index) {
            // Index 1 is "确定", the second button; "取消" is index 0 and runs nothing.
            if (index == 1 && onConfirm)
                onConfirm();
        });
}

ZVWarningView *ZVBaseViewController::showTip(const QString &text)
{
    return showWarning(ZVWarningView::Tip, text);
}

ZVHTTPRequest *ZVBaseViewController::request() const
{
    return m_request;
}

// Calls the virtual hooks, so a screen's overrides hear the events of requests made by send().
void ZVBaseViewController::hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event)
{
    switch (event) {
    case ZVHTTPRequest::Event::Started:
        return requestDidStarted(request);
    case ZVHTTPRequest::Event::Finished:
        return requestDidFinished(request);
    case ZVHTTPRequest::Event::Failed:
        return requestDidFailed(request);
    case ZVHTTPRequest::Event::Canceled:
        return requestDidCanceled(request);
    }
}

int ZVBaseViewController::statusBarAllowance()
{
    const QVersionNumber version = QVersionNumber::fromString(Platform::DeviceInfo::current().systemVersion());
    // An unknown version is a current platform.
    if (version.isNull())
        return kStatusBarAllowance;
    // Compares number by number, not as text: "6.1.3" gives 0, while "10.2" gives 20 because 10 is
    // above 7.
    return QVersionNumber::compare(version, QVersionNumber(7, 0)) >= 0 ? kStatusBarAllowance : 0;
}

void ZVBaseViewController::loadView()
{
    auto *root = new QWidget;
    root->setObjectName(QString::fromLatin1(metaObject()->className()));
    root->resize(Platform::WindowShell::kWidth, Platform::WindowShell::kHeight);
    setupScreenUi(root);
    // Searched for after the layout has filled `root`; a name the layout lacks leaves null, which
    // viewDidLoad() checks for.
    m_navView = root->findChild<QWidget *>(QStringLiteral("navView"));
    m_contentView = root->findChild<QWidget *>(QStringLiteral("contentView"));
    // Must follow setupScreenUi(), as only widgets that exist by now are connected.
    connectActions(root);
    setView(root);
}

void ZVBaseViewController::connectActions(QWidget *root)
{
    const auto widgets = root->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QByteArray name = w->property("action").toString().toLatin1();
        if (name.isEmpty())
            continue;
        const QMetaMethod slot = actionSlot(this, name);
        // A misspelt action shows up only as this warning at load time; the other widgets are
        // still connected.
        if (!slot.isValid()) {
            qWarning("%s: no slot %s for %s", metaObject()->className(), name.constData(), qPrintable(w->objectName()));
            continue;
        }
        // Guarded, so the slot gets null rather than a dangling pointer if the widget is gone.
        QPointer<QWidget> sender = w;
        auto invoke = [this, slot, sender] {
            if (slot.parameterCount() == 1)
                slot.invoke(this, Qt::DirectConnection, Q_ARG(QObject *, sender.data()));
            else
                slot.invoke(this, Qt::DirectConnection);
        };
        // Only buttons and line edits are connected; on other widgets the property has no effect.
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            connect(button, &QAbstractButton::clicked, this, invoke);
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            connect(edit, &QLineEdit::returnPressed, this, invoke);
    }
}

void ZVBaseViewController::viewDidLoad()
{
    Platform::ViewController::viewDidLoad();
    QWidget *v = view();
    const int S = statusBarAllowance();
    // Without auto-fill the palette's window colour would not be painted.
    v->setAutoFillBackground(true);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Window, Platform::StyleSheet::app().color(QStringLiteral("canvas")));
    v->setPalette(pal);

    const int W = v->width();
    const int H = v->height();
    // With a view 568 high, an allowance of 20 and a bar of 44, 548 is left here and 504 after the
    // bar. The bar becomes 64 high and the content starts at 568 - 504 = 64. Without a bar it
    // starts at 20.
    int available = H - S;
    if (m_navView) {
        // Read before the bar grows, since the allowance has already been taken off `available`.
        const int h = m_navView->height();
        m_navView->setGeometry(0, 0, W, h + S);
        // The bar's controls keep their place at its bottom, below the status bar.
        for (QWidget *child : m_navView->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            child->move(child->x(), child->y() + S);
        m_navView->setAutoFillBackground(true);
        QPalette navPal = m_navView->palette();
        navPal.setColor(QPalette::Window, ZVDisplayHelper::themeColor());
        m_navView->setPalette(navPal);
        available -= h;
    }
    if (m_contentView) {
        m_contentView->setGeometry(0, H - available, W, available);
        m_contentView->setAutoFillBackground(false);
    }
    // Set last: from now on viewDidLayoutSubviews() may rely on the positions set above.
    m_frameLaidOut = true;
}

void ZVBaseViewController::viewDidLayoutSubviews()
{
    if (!m_frameLaidOut)
        return;
    // Title bar and content follow the view's width; the content area takes the height change.
    const QSize size = view()->size();
    if (m_navView)
        m_navView->resize(size.width(), m_navView->height());
    if (m_contentView) {
        // The top edge stays and the height is what remains: with y at 64, a view 400 high leaves
        // 336, and one 50 high leaves 0 rather than a negative height.
        const int y = m_contentView->y();
        m_contentView->setGeometry(0, y, size.width(), std::max(0, size.height() - y));
    }
}

void ZVBaseViewController::viewDidAppear(bool animated)
{
    Platform::ViewController::viewDidAppear(animated);
    if (Platform::ApplicationDelegate *d = Platform::Application::shared()->delegate())
        d->setCurrentViewController(this);
}

void ZVBaseViewController::viewWillDisappear(bool animated)
{
    Platform::ViewController::viewWillDisappear(animated);
    if (Platform::ApplicationDelegate *d = Platform::Application::shared()->delegate())
        d->setCurrentViewController(nullptr);
}

Platform::StatusBarStyle ZVBaseViewController::preferredStatusBarStyle() const
{
    return Platform::StatusBarStyle::LightContent;
}

void ZVBaseViewController::doBack(QObject *)
{
    Platform::NavigationController *nav = navigationController();
    if (nav && nav->viewControllers().size() > 1)
        nav->popViewControllerAnimated(true);
}

void ZVBaseViewController::requestDidStarted(ZVHTTPRequest *request)
{
    // A request without an entry gets the panel with its default text.
    const Sent *sent = sentFor(request);
    if (!sent)
        dataLoadDidStarted();
    else if (sent->options.panels)
        dataLoadDidStarted(sent->options.loadingText);
}

void ZVBaseViewController::requestDidFinished(ZVHTTPRequest *request)
{
    const Sent *sent = sentFor(request);
    // The panel goes before the handler runs. In the other order, a handler that sends again would
    // have its new loading panel taken down.
    if (!sent || sent->options.panels)
        dataLoadDidFinished();
    if (sent && sent->onReply) {
        // A copy: the handler may send again and so replace its own entry.
        const auto onReply = sent->onReply;
        onReply(request->reply());
    }
}

void ZVBaseViewController::requestDidFailed(ZVHTTPRequest *request)
{
    const Sent *sent = sentFor(request);
    // Read now: the request clears its error once this call returns.
    ZVReply reply;
    QString message;
    if (request && request->err()) {
        reply = request->reply();
        message = request->err()->info;
    }
    if (sent && sent->options.onFailure) {
        const auto onFailure = sent->options.onFailure;
        // Also before the handler, which may put up a panel of its own.
        if (sent->options.panels)
            dataLoadDidFinished();
        if (onFailure(reply))
            return;
        // The handler may have sent again and changed m_sent, so the old pointer can no longer be
        // used. If this request's entry was replaced, the lookup gives null and the retry falls
        // back to loadData().
        sent = sentFor(request);
    }
    if (sent && !sent->options.panels)
        return;
    // dataLoadDidFailed() takes no retry argument, so it is passed through m_retry, which that
    // call empties.
    m_retry = sent ? sent->options.retry : std::function<void()>();
    if (message.isEmpty())
        message = QStringLiteral("网络错误");
    dataLoadDidFailed(message, true);
}

void ZVBaseViewController::requestDidCanceled(ZVHTTPRequest *request)
{
    // A cancel only removes the loading panel; neither onReply nor onFailure runs.
    const Sent *sent = sentFor(request);
    if (!sent || sent->options.panels)
        dataLoadDidFinished();
}

void ZVBaseViewController::dataLoadDidStarted(const QString &text)
{
    // One loading panel serves the whole screen, so the previous one goes before the next is
    // shown.
    if (m_warningView) {
        m_warningView->dismiss();
        m_warningView = nullptr;
    }
    ZVWarningView *panel
        = ZVWarningView::warningViewWithDelegate(nullptr, ZVWarningView::Loading, QStringLiteral("   %1...").arg(text));
    panel->showInView(view());
    m_warningView = panel;
}

void ZVBaseViewController::dataLoadDidFinished()
{
    if (m_warningView) {
        m_warningView->dismiss();
        m_warningView = nullptr;
    }
}

void ZVBaseViewController::dataLoadDidFailed(const QString &text, bool needRetry)
{
    if (m_warningView) {
        m_warningView->dismiss();
        m_warningView = nullptr;
    }
    const QString message = text.isEmpty() ? QStringLiteral("网络请求失败") : text;
    ZVWarningView *panel;
    // The retry of the request that failed belongs to this panel alone.
    std::function<void()> retry = std::exchange(m_retry, {});
    if (needRetry) {
        panel = ZVWarningView::warningViewWithDelegate(
            this, ZVWarningView::Error, message, { QStringLiteral("重试"), QStringLiteral("确定") });
        panel->setTag(kRetryTag);
        // Only the latest failure panel owns a retry; "重试" on an older one still open runs
        // loadData().
        m_failurePanel = panel;
        m_failureRetry = std::move(retry);
    } else {
        panel = ZVWarningView::warningViewWithDelegate(this, ZVWarningView::Error, message, { QStringLiteral("确定") });
    }
    // Not stored in m_warningView, so a later dataLoadDidFinished() leaves this panel up.
    panel->showInView(view());
}

void ZVBaseViewController::warningViewDidSelectedButtonAtIndex(ZVWarningView *warningView, unsigned index)
{
    // Index 0 is "重试"; "确定" passes through here without effect, as do panels with another tag.
    if (!warningView || warningView->tag() != kRetryTag || index != 0)
        return;
    // The retry is taken out before it runs, so a new failure during the call can store its own
    // without touching the one running.
    const auto retry = warningView == m_failurePanel ? std::exchange(m_failureRetry, {}) : std::function<void()>();
    if (retry)
        retry();
    else
        loadData();
}
