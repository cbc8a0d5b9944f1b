#pragma once

#include "WXApi.h"

#include <QList>

namespace Platform {

// WeChat for tests: records each message and answers it with the next queued error code
// (a moment later, on the clock), or keeps it waiting; "not installed" makes sendReq fail.
class ScriptedWeChatApp : public WeChatApp {
public:
    void setInstalled(bool installed) { m_installed = installed; }
    void answerWith(int errCode);

    QList<Message> messages() const { return m_messages; }
    int waitingCount() const { return int(m_waiting.size()); }

    bool isInstalled() const override { return m_installed; }
    void show(const Message &message, std::function<void(int errCode)> answer) override;

private:
    void deliver();

    bool m_installed = true;
    QList<int> m_codes;
    QList<std::function<void(int)>> m_waiting;
    QList<Message> m_messages;
};

} // namespace Platform
