#include "WXApi.h"

#include "Application.h"
#include "Clock.h"
#include "WeChatWindow.h"

#include <QRegularExpression>
#include <QUrlQuery>

namespace Platform {

namespace {

struct State {
    QString appId;
    std::shared_ptr<WeChatApp> app = std::make_shared<DesktopWeChatApp>();
};

State &state()
{
    static State s;
    return s;
}

// WeChat answers by opening the app, as the phone does when it switches back.
void openApp(const QUrl &url)
{
    Clock::instance().schedule(0, [url] {
        Application *application = Application::shared();
        if (ApplicationDelegate *d = application->delegate())
            d->applicationOpenURL(application, url, WXApi::kSourceApplication);
    });
}

} // namespace

bool WXApi::registerApp(const QString &appId)
{
    static const QRegularExpression shape(QStringLiteral("^wx[0-9a-fA-F]{16}$"));
    if (!shape.match(appId).hasMatch())
        return false;
    state().appId = appId;
    return true;
}

QString WXApi::registeredAppId()
{
    return state().appId;
}

bool WXApi::isWXAppInstalled()
{
    return app().isInstalled();
}

bool WXApi::sendReq(const SendMessageToWXReq &request)
{
    const QString appId = state().appId;
    if (appId.isEmpty() || !request.bText || !isWXAppInstalled())
        return false;
    const int scene = request.scene == WXSceneTimeline ? WXSceneTimeline : WXSceneSession;
    app().show({ appId, request.text, scene }, [appId, scene](int errCode) {
        const QString text = errCode == WXSuccess ? QString()
            : errCode == WXErrCodeUserCancel      ? QStringLiteral("用户点击取消并返回")
                                                  : QStringLiteral("发送失败");
        openApp(responseUrl(appId, errCode, text, scene));
    });
    return true;
}

QUrl WXApi::responseUrl(const QString &appId, int errCode, const QString &errStr, int scene)
{
    QUrl url;
    url.setScheme(appId.toLower());
    url.setHost(QStringLiteral("sendresp"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("errCode"), QString::number(errCode));
    query.addQueryItem(QStringLiteral("errStr"), errStr);
    query.addQueryItem(QStringLiteral("scene"), QString::number(scene));
    url.setQuery(query);
    return url;
}

bool WXApi::handleOpenURL(const QUrl &url, WXApiDelegate *delegate)
{
    const QString appId = state().appId;
    if (appId.isEmpty() || url.scheme().compare(appId, Qt::CaseInsensitive) != 0
        || url.host().compare(QStringLiteral("sendresp"), Qt::CaseInsensitive) != 0)
        return false;
    const QUrlQuery query(url);
    SendMessageToWXResp response;
    bool ok = false;
    response.errCode = query.queryItemValue(QStringLiteral("errCode")).toInt(&ok);
    if (!ok)
        response.errCode = WXErrCodeCommon;
    response.errStr = query.queryItemValue(QStringLiteral("errStr"), QUrl::FullyDecoded);
    response.scene
        = query.queryItemValue(QStringLiteral("scene")).toInt() == WXSceneTimeline ? WXSceneTimeline : WXSceneSession;
    if (delegate)
        delegate->onResp(response);
    return true;
}

WeChatApp &WXApi::app()
{
    return *state().app;
}

void WXApi::setApp(std::shared_ptr<WeChatApp> app)
{
    state().app = app ? std::move(app) : std::make_shared<DesktopWeChatApp>();
}

void WXApi::reset()
{
    state().appId.clear();
}

} // namespace Platform
