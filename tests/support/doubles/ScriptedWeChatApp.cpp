/*
 * Pairs queued codes with the callbacks of shown messages, oldest first, from either side's
 * arrival. show() does not look at the installed flag, and messages() keeps answered messages too.
 */
#include "ScriptedWeChatApp.h"

#include "Clock.h"

namespace Platform {

void ScriptedWeChatApp::answerWith(int errCode)
{
    m_codes.append(errCode);
    deliver();
}

void ScriptedWeChatApp::show(const Message &message, std::function<void(int errCode)> answer)
{
    m_messages.append(message);
    m_waiting.append(std::move(answer));
    deliver();
}

void ScriptedWeChatApp::deliver()
{
    while (!m_codes.isEmpty() && !m_waiting.isEmpty()) {
        auto answer = m_waiting.takeFirst();
        const int code = m_codes.takeFirst();
        Clock::instance().schedule(0, [answer = std::move(answer), code] { answer(code); });
    }
}

} // namespace Platform
