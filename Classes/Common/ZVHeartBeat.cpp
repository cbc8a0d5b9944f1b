#include "ZVHeartBeat.h"

#include "ZVConfig.h"
#include "ZVDictionary.h"
#include "ZVEndpoints.h"
#include "ZVHTTPRequest.h"
#include "ZVSettings.h"

#include <QCoreApplication>
#include <QJsonDocument>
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

void ZVHeartBeat::setRequest(ZVHTTPRequest *request)
{
    // The request's own teardown clears its delegate before it cancels, so a poll still in
    // flight goes without a word.
    m_request.reset(request);
}

void ZVHeartBeat::step()
{
    if (!ZVSettings::isLoggedIn()) {
        m_heatBeatInterval = kInterval;
        runHeartBeat();
        return;
    }
    ZVHTTPRequest *request = ZVHTTPRequest::requestWithURL(ZVConfig::apiUrl(ZVEndpoints::message_push));
    request->setDelegate(this);
    request->addRequestParam(ZVSettings::uid(), QStringLiteral("uid"));
    request->addRequestParam(ZVHTTPRequest::getDeviceID(), QStringLiteral("sn"));
    setRequest(request);
    request->startAsynchronous();
}

void ZVHeartBeat::requestDidStarted(ZVHTTPRequest *request)
{
    Q_UNUSED(request);
}

void ZVHeartBeat::requestDidFinished(ZVHTTPRequest *request)
{
    if (request != m_request.get())
        return;
    QString msg;
    if (Platform::HttpTransfer *transfer = request->request()) {
        const QJsonDocument reply = QJsonDocument::fromJson(transfer->responseData());
        msg = ZVDictionary(reply.object()).getValidStringValueFromDic("user_msg");
    }
    if (!msg.isEmpty()) {
        if (ZVHeartBeatDelegate *d = m_heartBeatDelegate.get())
            d->heartBeatDidRecivedMsg(msg);
    }
    m_heatBeatInterval = kInterval;
    runHeartBeat();
}

void ZVHeartBeat::requestDidFailed(ZVHTTPRequest *request)
{
    if (request != m_request.get())
        return;
    m_heatBeatInterval = kInterval;
    runHeartBeat();
}

void ZVHeartBeat::requestDidCanceled(ZVHTTPRequest *request)
{
    if (request != m_request.get())
        return;
    m_heatBeatInterval = kInterval;
    runHeartBeat();
}
