/*
 * Keeps sign-in requests and scripted results in two lists and pairs them oldest first. Each
 * request is represented by a placeholder widget, which begin() returns as its handle; the request
 * counts as waiting only while that widget exists. Paired answers go out through the clock with
 * the widget as the timer's context.
 */
#include "ScriptedSignInSource.h"

#include "Clock.h"

#include <QWidget>

namespace Platform {

void ScriptedSignInSource::answerSignedIn(const QString &userId, const QString &accessToken, qint64 expiresIn)
{
    Result r;
    r.kind = Result::Kind::SignedIn;
    r.userId = userId;
    r.accessToken = accessToken;
    r.expiresIn = expiresIn;
    queue(r);
}

void ScriptedSignInSource::answerCancelled()
{
    Result r;
    r.kind = Result::Kind::Cancelled;
    r.error = QStringLiteral("access_denied");
    queue(r);
}

void ScriptedSignInSource::answerFailed(const QString &error)
{
    Result r;
    r.kind = Result::Kind::Failed;
    r.error = error;
    queue(r);
}

void ScriptedSignInSource::answerNoNetwork()
{
    Result r;
    r.kind = Result::Kind::NoNetwork;
    r.error = QStringLiteral("network unreachable");
    queue(r);
}

int ScriptedSignInSource::waitingCount() const
{
    int n = 0;
    // Requests whose widget is gone stay in the list until the next deliver(), so they are skipped
    // in the count.
    for (const Pending &p : m_waiting)
        n += p.handle ? 1 : 0;
    return n;
}

QObject *ScriptedSignInSource::begin(const Request &request, Answer answer)
{
    m_requests.append(request);
    // A stand-in for the login view: an empty widget in the container.
    auto *view = new QWidget(request.container);
    view->setObjectName(QStringLiteral("ScriptedSignInView"));
    // Without a container the widget has no parent and stays hidden, but still serves as the
    // handle.
    if (request.container) {
        view->setGeometry(request.container->rect());
        view->show();
    }
    m_waiting.append({ view, std::move(answer) });
    deliver();
    return view;
}

void ScriptedSignInSource::queue(const Result &result)
{
    m_results.append(result);
    deliver();
}

void ScriptedSignInSource::deliver()
{
    // Runs before pairing so a dead request cannot use up a result: if the first of two widgets
    // was deleted, the next result goes to the second.
    m_waiting.removeIf([](const Pending &p) { return p.handle.isNull(); });
    while (!m_results.isEmpty() && !m_waiting.isEmpty()) {
        Pending pending = m_waiting.takeFirst();
        const Result result = m_results.takeFirst();
        Clock::instance().schedule(
            0, [answer = std::move(pending.answer), result] { answer(result); }, pending.handle.data());
    }
}

} // namespace Platform
