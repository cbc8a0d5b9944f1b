/*
 * Serves the coin exchange page as a chain of checks that ends in HTML. A request must name the
 * right module and action, then be a POST, then carry a uid and token in its body that belong
 * together; the first check that fails decides the reply. Only then is the user looked up and the
 * goods list rendered through HtmlPage.
 */
#include "ExchangePage.h"

#include "Authorizer.h"
#include "HtmlPage.h"
#include "ServiceContext.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "SessionStore.h"
#include "UserStore.h"

#include <QJsonObject>

namespace {

ServiceReply pleaseLogIn(int httpStatus)
{
    ServiceReply reply = HtmlPage::render(QStringLiteral("Zelvo币兑换"),
        QStringLiteral(
            "<h1>Zelvo币兑换</h1><p class=\"error\">请先登录</p><p>登录Zelvo后，请从“我的钱包”打开兑换页面。</p>"),
        httpStatus);
    // A 405 reply has to name the methods that are allowed; the 401 replies built here go without
    // the header.
    if (httpStatus == 405)
        reply.headers.append(qMakePair(QByteArray("Allow"), QByteArray("POST")));
    return reply;
}

} // namespace

ExchangePage::ExchangePage(ServiceContext &ctx)
    : m_ctx(ctx)
{
}

void ExchangePage::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("web/duihuan/index.php"), [this](const ServiceRequest &r) { return page(r); });
}

const QList<ExchangePage::Goods> &ExchangePage::goods()
{
    static const QList<Goods> list = {
        { "电影票（两张）", 500 },
        { "咖啡兑换券", 120 },
        { "Zelvo定制T恤", 300 },
        { "KTV欢唱券（两小时）", 800 },
    };
    return list;
}

ServiceReply ExchangePage::page(const ServiceRequest &request)
{
    // A wrong m or act answers 404 before the method or the login is looked at.
    if (request.param(QStringLiteral("m")) != QLatin1String("zelvo")
        || request.param(QStringLiteral("act")) != QLatin1String("exchage_list"))
        return HtmlPage::render(QStringLiteral("页面不存在"), QStringLiteral("<p>页面不存在</p>"), 404);
    if (request.method() != ServiceRequest::Method::Post)
        return pleaseLogIn(405);
    const QString uidName = QStringLiteral("uid");
    const QString tokenName = QStringLiteral("token");
    // Both from the body only: the query would override nothing, but must not carry a login.
    if (request.inQuery(uidName) || request.inQuery(tokenName))
        return pleaseLogIn(401);
    const auto uid = Authorizer::parseId(request.param(uidName));
    const QString token = request.param(tokenName);
    // An empty token never reaches the session store; it counts as no caller.
    const auto caller = token.isEmpty() ? std::nullopt : m_ctx.sessions.userForToken(token);
    // The token alone decides who is calling, and the uid sent must name the same user. A valid
    // token of user 7 sent with uid 8 gets the same 401 as an unknown token.
    if (!uid || !caller || *caller != *uid)
        return pleaseLogIn(401);

    // A user without an object still gets the page, just without the account line. The nickname is
    // preferred, and the username stands in when it is empty.
    const auto user = m_ctx.users.userObject(*uid, request.baseUrl(), true);
    QString who;
    if (user) {
        QString name = user->value(QStringLiteral("nickname")).toString();
        if (name.isEmpty())
            name = user->value(QStringLiteral("username")).toString();
        who = name;
    }
    QString body = QStringLiteral("<h1>Zelvo币兑换</h1>");
    if (!who.isEmpty())
        body += QStringLiteral("<p>账号：<span id=\"account\">%1</span></p>").arg(HtmlPage::escape(who));
    body += QStringLiteral("<p>以下礼品可用Zelvo币兑换：</p><ul>");
    for (const Goods &g : goods()) {
        body += QStringLiteral("<li><span>%1</span><span>%2 Zelvo币</span></li>")
                    .arg(HtmlPage::escape(QString::fromUtf8(g.name)))
                    .arg(g.coins);
    }
    body += QStringLiteral("</ul><p>兑换请联系客服。</p>");
    return HtmlPage::render(QStringLiteral("Zelvo币兑换"), body);
}
