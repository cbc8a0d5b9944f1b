#pragma once

#include "SignInSource.h"

#include <QList>

namespace Platform {

// Sign-ins for tests: records each request and answers it with the next queued result (a
// moment later, on the clock), or keeps it waiting until one is queued.
class ScriptedSignInSource : public SignInSource {
public:
    void answerSignedIn(const QString &userId, const QString &accessToken, qint64 expiresIn = 2592000);
    void answerCancelled();
    void answerFailed(const QString &error = QStringLiteral("invalid_request"));
    void answerNoNetwork();

    QList<Request> requests() const { return m_requests; }
    int waitingCount() const;

    QObject *begin(const Request &request, Answer answer) override;

private:
    struct Pending {
        QPointer<QObject> handle;
        Answer answer;
    };
    void queue(const Result &result);
    void deliver();

    QList<Request> m_requests;
    QList<Result> m_results;
    QList<Pending> m_waiting;
};

} // namespace Platform
