#pragma once

#include "ServiceReply.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <deque>
#include <functional>

// One password check at a time per account number. A login's turn (the throttle check, the
// stored hash read, the hashing) starts only once the login before it has been counted, so
// guesses sent side by side cannot pass the limit of wrong tries, and a right password is
// never counted as wrong while it is being checked. Waiting logins hold no worker thread.
// Handler threads share it: the map is guarded, and no turn or resume runs under the lock.
class LoginQueue {
public:
    using Turn = std::function<ServiceReply()>;

    // Runs `turn` now when no login of `number` is being checked, else after the ones before
    // it. A turn that answers slow work holds the number until leave(number).
    ServiceReply enter(const QString &number, Turn turn);
    // The login of `number` whose slow work ran has been answered: the next one starts.
    void leave(const QString &number);
    // Forgets the waiting logins without answering them (at shutdown, before the front goes).
    void dropWaiting();

private:
    // The turn of a login that holds `number`; one answered at once hands on at once.
    ServiceReply take(const QString &number, const Turn &turn);

    struct Waiting {
        Turn turn;
        ServiceReply::Resume resume;
    };
    // A key is present while a login of that number is being checked.
    QHash<QString, std::deque<Waiting>> m_busy;
    QMutex m_mutex;
};
