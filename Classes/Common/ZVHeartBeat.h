#pragma once

#include "Clock.h"
#include "WeakDelegate.h"
#include "ZVHTTPRequest.h"
#include "ZVHeartBeatDelegate.h"

#include <QObject>

#include <memory>

// The message poll: asks the service for a message for the logged-in user 5 seconds after
// it is first used and then 15 seconds after each poll ends, for as long as the app runs.
// Polls never overlap and at most one is scheduled; while nobody is logged in a cycle sends
// nothing and only schedules the next. A non-empty `user_msg` goes to the delegate. There is
// one instance in the process and it is never destroyed.
class ZVHeartBeat : public QObject {
    Q_OBJECT
public:
    static constexpr double kFirstInterval = 5.0;
    static constexpr double kInterval = 15.0;

    static ZVHeartBeat *sharedZVHeartBeat();

    ZVHeartBeat(const ZVHeartBeat &) = delete;
    ZVHeartBeat &operator=(const ZVHeartBeat &) = delete;

    // Drops any poll already scheduled and schedules `step` after `heatBeatInterval` seconds.
    void runHeartBeat();
    // One poll.
    void step();

    ZVHeartBeatDelegate *heartBeatDelegate() const { return m_heartBeatDelegate.get(); }
    void setHeartBeatDelegate(ZVHeartBeatDelegate *delegate) { m_heartBeatDelegate = delegate; }
    double heatBeatInterval() const { return m_heatBeatInterval; }
    void setHeatBeatInterval(double seconds) { m_heatBeatInterval = seconds; }
    // The poll in flight or last ended.
    ZVHTTPRequest *request() const { return m_request.get(); }

    // Whether a poll is waiting to run.
    bool isScheduled() const { return m_timer.isActive(); }

private:
    ZVHeartBeat();
    ~ZVHeartBeat() override;

    // How a poll went: a message goes to the delegate; any end schedules the next poll.
    void hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event);

    Platform::WeakDelegate<ZVHeartBeatDelegate> m_heartBeatDelegate;
    std::unique_ptr<ZVHTTPRequest> m_request;
    double m_heatBeatInterval = kFirstInterval;
    Platform::Timer m_timer;
};
