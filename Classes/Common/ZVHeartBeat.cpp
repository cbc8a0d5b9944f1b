#include "ZVHeartBeat.h"

#include "ZVApiCall.h"
#include "ZVDictionary.h"
#include "ZVEndpoints.h"
#include "ZVHTTPRequest.h"
#include "ZVSettings.h"

#include <QCoreApplication>
#include <QThread>

ZVHeartBeat *ZVHeartBeat::sharedZVHeartBeat()
{
    // A function-local static is made once, under the compiler's lock, however many threads
    // ask first. It is never deleted: the poll runs for as long as the process does.
    static ZVHeartBeat *const instance = [] {
        auto *beat = new ZVHeartBeat;
        // Its timer and requests live on the user-interface thread, whoever asked first.
        if (QCoreApplication *app = QCoreApplication::instance(); app && beat->thread() != app->thread())
            beat->moveToThread(app->thread());
        return beat;
    }();
    return instance;
}

ZVHeartBeat::ZVHeartBeat()
    : m_timer(this)
{
    m_heatBeatInterval = kFirstInterval;
    runHeartBeat();
}

ZVHeartBeat::~ZVHeartBeat() = default;

void ZVHeartBeat::runHeartBeat()
{
    m_timer.start(m_heatBeatInterval, false, [this] { step(); });
}

void ZVHeartBeat::step()
{
    if (!ZVSettings::isLoggedIn()) {
        m_heatBeatInterval = kInterval;
        runHeartBeat();
        return;
    }
    ZVHTTPRequest *request = ZVApiCall(ZVEndpoints::message_push)
                                 .param(QStringLiteral("uid"), ZVSettings::uid())
                                 .param(QStringLiteral("sn"), ZVHTTPRequest::getDeviceID())
                                 .makeRequest();
    request->setHandler(this, [this](ZVHTTPRequest *r, ZVHTTPRequest::Event event) { hear(r, event); });
    // The request's own teardown drops its handler before it cancels, so a poll still in
    // flight goes without a word.
    m_request.reset(request);
    request->startAsynchronous();
}

void ZVHeartBeat::hear(ZVHTTPRequest *request, ZVHTTPRequest::Event event)
{
    if (event == ZVHTTPRequest::Event::Started || request != m_request.get())
        return;
    if (event == ZVHTTPRequest::Event::Finished) {
        const QString msg = request->reply().dic().getValidStringValueFromDic("user_msg");
        if (!msg.isEmpty()) {
            if (ZVHeartBeatDelegate *d = m_heartBeatDelegate.get())
                d->heartBeatDidRecivedMsg(msg);
        }
    }
    m_heatBeatInterval = kInterval;
    runHeartBeat();
}
