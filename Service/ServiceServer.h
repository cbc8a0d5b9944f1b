#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ServiceClock;
class ServiceRouter;
struct ServiceReply;

// The HTTP and WebSocket front, on Boost.Beast. Connections live on one network thread,
// which reads each request within the limits below and hands it, parsed, to a pool of
// handler threads; the first one free runs the router and the reply goes back with a Date
// header. A connection has one request at a handler at a time, so keep-alive replies keep
// their order. Slow work a handler asks for runs on worker threads meanwhile. A WebSocket
// upgrade at /push becomes a channel of the push hooks, which run on the service thread.
//
// No peer can crowd out the rest: one address holds at most maxPerAddress HTTP connections
// and as many push channels; a body larger than bodyBytes is read only for a caller whose
// usertoken is a live session, and all bodies held at once stay within bodyBudgetBytes (a
// request over it waits, unread, for its turn). A channel has one frame at the service
// thread at a time and a bounded queue of frames out. Out of descriptors, accepting pauses
// and retries.
class ServiceServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // Multipart bodies: a 10 MB picture and its fields. A picture just over its limit is
        // still read, so that it gets the picture's own refusal.
        qint64 uploadBodyBytes = 10 * 1024 * 1024 + 64 * 1024;
        qint64 bodyBytes = 1024 * 1024; // every other body
        quint32 headerBytes = 16 * 1024;
        int idleSeconds = 30; // waiting for (the rest of) a request
        int maxConnections = 512;
        // Of each kind (HTTP, push) from one peer address.
        int maxPerAddress = 64;
        // Bodies read and not yet answered, together.
        qint64 bodyBudgetBytes = 64 * 1024 * 1024;
        // Frames queued for one channel; a peer that stops reading is let go past it.
        qint64 channelOutboxBytes = 1024 * 1024;
    };

    // The push channel's side, called on the service thread.
    using ChannelId = quint64;
    struct ChannelHooks {
        std::function<void(ChannelId)> opened;
        std::function<void(ChannelId, const QString &)> text;
        std::function<void(ChannelId)> closed;
    };
    // Handler thread: whether a `usertoken` names a live session (before a large body is read).
    using CallerCheck = std::function<bool(const QString &usertoken)>;

    ServiceServer(const ServiceRouter &router, const ServiceClock &clock, QObject *parent = nullptr);
    ~ServiceServer() override;

    void setLimits(const Limits &limits);
    void setChannelHooks(ChannelHooks hooks);
    void setCallerCheck(CallerCheck check);
    // "host:port" used for addresses when a request carries no usable Host header.
    void setAuthority(const QString &authority);

    // Answers the port bound, or 0 when listening failed. Requests read before
    // startHandlers() wait for it.
    quint16 listen(const QHostAddress &address, quint16 port);
    // `threads` handler threads; `atThreadEnd` runs on each as it ends.
    void startHandlers(int threads, std::function<void()> atThreadEnd = {});
    // Lets the running handlers finish and ends the threads; nothing is answered after it.
    void stop();

    // From any thread; a channel that has gone is ignored.
    void sendText(ChannelId channel, const QString &text);
    void closeChannel(ChannelId channel);

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
