#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

#include <functional>

// What a handler answers: HTTP status, content type, body and any extra headers.
// The server adds the Date header to every reply.
struct ServiceReply {
    // The rest of the answer is slow work (password hashing, picture decoding): `offThread`
    // runs on a worker thread with what it captured and answers the step that then runs back
    // on a handler thread to make the reply. The handler threads stay free meanwhile.
    using Finish = std::function<ServiceReply()>;
    using Work = std::function<Finish()>;
    // The answer waits for something else on the handler threads (a login waiting for the one
    // before it on the same account): `parked` is handed a `Resume`, which its keeper calls
    // once, on a handler thread, with the reply (that may itself be slow work).
    using Resume = std::function<void(ServiceReply)>;
    using Park = std::function<void(Resume)>;

    int httpStatus = 200;
    QByteArray contentType = "application/json; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    Work offThread;
    Park parked;

    static ServiceReply later(Work work)
    {
        ServiceReply reply;
        reply.offThread = std::move(work);
        return reply;
    }
    static ServiceReply whenResumed(Park park)
    {
        ServiceReply reply;
        reply.parked = std::move(park);
        return reply;
    }
};
