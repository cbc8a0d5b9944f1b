#include "WeChatWindow.h"

#include "Application.h"
#include "WindowShell.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace Platform {

namespace {
QPointer<WeChatWindow> &currentWindow()
{
    static QPointer<WeChatWindow> window;
    return window;
}
} // namespace

WeChatWindow::WeChatWindow(const WeChatApp::Message &message, std::function<void(int errCode)> answer)
    : QWidget(nullptr, Qt::Window)
    , m_message(message)
    , m_answer(std::move(answer))
{
    setObjectName(QStringLiteral("WeChatWindow"));
    setWindowTitle(QStringLiteral("WeChat"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setFixedSize(280, 320);
    setFont(Application::appFont(14));
    setStyleSheet(QStringLiteral("Platform--WeChatWindow { background: #ededed; }"
                                 "QLabel#WeChatHeader { background: #2e2e2e; color: white; font-size: 16px; }"
                                 "QLabel#WeChatText { background: white; color: #222; padding: 10px; }"
                                 "QPushButton { min-height: 34px; border-radius: 4px; }"
                                 "QPushButton#WeChatSend { background: #07c160; color: white; }"
                                 "QPushButton#WeChatCancel { background: white; color: #222; }"));

    auto *header = new QLabel(QStringLiteral("微信"), this);
    header->setObjectName(QStringLiteral("WeChatHeader"));
    header->setAlignment(Qt::AlignCenter);
    header->setFixedHeight(44);
    auto *where = new QLabel(
        message.scene == WXSceneTimeline ? QStringLiteral("分享到朋友圈") : QStringLiteral("发送给朋友"), this);
    where->setObjectName(QStringLiteral("WeChatScene"));
    auto *text = new QLabel(this);
    text->setObjectName(QStringLiteral("WeChatText"));
    // Whatever the app sends is shown as it is, never as markup.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setText(message.text);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_cancel->setObjectName(QStringLiteral("WeChatCancel"));
    m_send = new QPushButton(QStringLiteral("发送"), this);
    m_send->setObjectName(QStringLiteral("WeChatSend"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(WXErrCodeUserCancel); });
    connect(m_send, &QPushButton::clicked, this, [this] { finish(WXSuccess); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    body->addWidget(where);
    body->addWidget(text, 1);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addLayout(body, 1);
}

WeChatWindow::~WeChatWindow()
{
    // Gone without an answer (the program ends): nothing more is said.
    m_answer = nullptr;
}

WeChatWindow *WeChatWindow::current()
{
    return currentWindow();
}

void WeChatWindow::placeOver(const QWidget *phone)
{
    if (!phone || !phone->isVisible())
        return;
    // The frames, title bars included, share their centre; this window is not framed yet, so
    // it is taken to get the phone window's decoration.
    const QRect over = phone->frameGeometry();
    const QSize frame = size() + (over.size() - phone->size());
    QRect placed(QPoint(0, 0), frame);
    placed.moveCenter(over.center());
    if (const QScreen *screen = phone->screen()) {
        const QRect area = screen->availableGeometry();
        placed.moveLeft(
            std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() + 1 - frame.width())));
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() + 1 - frame.height())));
    }
    move(placed.topLeft());
}

void WeChatWindow::closeEvent(QCloseEvent *event)
{
    if (m_answer)
        finish(WXErrCodeUserCancel);
    event->accept();
}

void WeChatWindow::finish(int errCode)
{
    auto answer = std::move(m_answer);
    m_answer = nullptr;
    if (answer)
        answer(errCode);
    close();
}

void DesktopWeChatApp::show(const Message &message, std::function<void(int errCode)> answer)
{
    // One share at a time, as one app can only show one: an earlier one is cancelled.
    if (WeChatWindow *earlier = currentWindow())
        earlier->close();
    auto *window = new WeChatWindow(message, std::move(answer));
    currentWindow() = window;
    // Over the phone window, as the other app comes up over this one on a phone.
    if (Application *app = Application::shared())
        window->placeOver(app->existingKeyWindow());
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace Platform
