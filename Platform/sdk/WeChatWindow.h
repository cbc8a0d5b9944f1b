#pragma once

#include "WXApi.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace Platform {

// WeChat's side of a share on the desktop: a small window titled "WeChat" with the message and
// "发送" / "取消". Sending answers 0, cancelling (or closing the window) answers −2.
class WeChatWindow : public QWidget {
    Q_OBJECT
public:
    WeChatWindow(const WeChatApp::Message &message, std::function<void(int errCode)> answer);
    ~WeChatWindow() override;

    QString text() const { return m_message.text; }
    int scene() const { return m_message.scene; }
    QPushButton *sendButton() const { return m_send; }
    QPushButton *cancelButton() const { return m_cancel; }

    // The window on screen, if any.
    static WeChatWindow *current();
    // Where the window goes: centred over `phone` (the app's window), kept on its screen.
    void placeOver(const QWidget *phone);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void finish(int errCode);

    WeChatApp::Message m_message;
    std::function<void(int)> m_answer;
    QPushButton *m_send = nullptr;
    QPushButton *m_cancel = nullptr;
};

// The desktop's WeChat: always "installed"; each message opens a WeChatWindow.
class DesktopWeChatApp : public WeChatApp {
public:
    bool isInstalled() const override { return true; }
    void show(const Message &message, std::function<void(int errCode)> answer) override;
};

} // namespace Platform
