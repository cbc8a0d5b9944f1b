#pragma once

#include <memory>

class ZVHTTPRequest;

// Hears how a ZVHTTPRequest ends. Every call has an empty default, so a delegate implements
// only the calls it needs.
//
// Weak reference: each delegate carries a liveness token that dies with it; a request holds
// only a weak view of that token and calls nothing once it is gone. This works for any
// delegate, QObject or not, and needs no cooperation from the delegate's own destructor.
class ZVHTTPRequestDelegate {
public:
    virtual ~ZVHTTPRequestDelegate() = default;

    virtual void requestDidStarted(ZVHTTPRequest *request) { (void)request; }
    virtual void requestDidFinished(ZVHTTPRequest *request) { (void)request; }
    virtual void requestDidFailed(ZVHTTPRequest *request) { (void)request; }
    virtual void requestDidCanceled(ZVHTTPRequest *request) { (void)request; }

    std::weak_ptr<const void> requestDelegateLiveness() const { return m_liveness; }

protected:
    ZVHTTPRequestDelegate() = default;
    // A copy is a different delegate with a token of its own.
    ZVHTTPRequestDelegate(const ZVHTTPRequestDelegate &) { }
    ZVHTTPRequestDelegate &operator=(const ZVHTTPRequestDelegate &) { return *this; }

private:
    std::shared_ptr<const void> m_liveness = std::make_shared<char>(0);
};
