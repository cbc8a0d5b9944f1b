/*
 * Serves sign-in pages for two providers and the calls that post text with the tokens they hand
 * out. A GET shows the form, the form posts back to the same path with its hidden fields, and an
 * allowed POST gets a token that travels home in the fragment of a redirect. The posting calls
 * check that token under the provider it was granted for before they store the text. Nothing is
 * remembered between form and POST, so each request is validated from the start. m_publicBase
 * decides where a sign-in may return; while it is empty, Sina sign-ins are refused.
 */
#include "SocialApi.h"

#include "HtmlPage.h"
#include "MoreApi.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

// These keys keep the providers' tokens apart: grant() and check() must be given the same one.
// tencentAdd() checks with kQq, so it takes tokens from the QQ page and not from the Sina page.
const QString kSina = QStringLiteral("sina");
const QString kQq = QStringLiteral("qq");
// Used for the form's maxlength and tested again on the server, since a request need not come from
// the form.
constexpr int kMaxAccountName = 64;

// An empty id fails as well, so a missing parameter needs no test of its own.
bool isClientId(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-Za-z]{1,64}$"));
    return shape.match(text).hasMatch();
}

// The sign-in answer goes only back to this site, as configured: handing a token to an
// address the caller chose (or named in a Host header) would give it away.
bool isSameSite(const QUrl &target, const QString &baseUrl)
{
    const QUrl base(baseUrl);
    // Stands in where an address names no port, so https with and without :443 compare as equal.
    // The path is free to differ. A fragment is refused because redirect() adds its own.
    const int defaultPort = base.scheme() == QLatin1String("https") ? 443 : 80;
    return base.isValid() && !base.host().isEmpty() && target.isValid() && !target.hasFragment()
        && target.scheme() == base.scheme() && target.host().compare(base.host(), Qt::CaseInsensitive) == 0
        && target.port(defaultPort) == base.port(defaultPort);
}

// The values go into the fragment, which a browser does not send to the server, so the token stays
// out of the request for the target page.
ServiceReply redirect(const QUrl &target, const QList<QPair<QString, QString>> &fragment)
{
    QUrlQuery values;
    for (const auto &[key, value] : fragment)
        values.addQueryItem(key, value);
    // The '#' is added by hand, so the target must not have a fragment yet. isSameSite() sees to
    // that for Sina, and qqAuthorize() builds its target without one.
    QByteArray location = target.toEncoded();
    location += '#';
    // Full encoding leaves plain ASCII, so the Latin-1 conversion loses nothing.
    location += values.toString(QUrl::FullyEncoded).toLatin1();
    // 303 makes the browser follow with a GET, so the form's fields are not posted on to the
    // target.
    ServiceReply reply = HtmlPage::render(QStringLiteral("正在返回"), QStringLiteral("<p>正在返回应用…</p>"), 303);
    reply.headers.append(qMakePair(QByteArray("Location"), location));
    return reply;
}

// A bad client id or return address is answered with this page and not a redirect, because at that
// point there is no accepted address to send the browser to. The message is escaped here, so
// callers pass plain text.
ServiceReply errorPage(const QString &message, int httpStatus = 400)
{
    return HtmlPage::render(QStringLiteral("授权失败"),
        QStringLiteral("<h1>授权失败</h1><p class=\"error\">%1</p>").arg(HtmlPage::escape(message)), httpStatus);
}

// The values come from the request and end up inside quoted attributes, so both parts are escaped.
QString hidden(const QString &name, const QString &value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"%1\" value=\"%2\">")
        .arg(HtmlPage::escape(name), HtmlPage::escape(value));
}

// The sign-in form: an account name, then allow or deny. `fields` go back with the POST;
// `clientId` is how the page names the app.
ServiceReply signInForm(const QString &serviceTitle, const QString &path, const QString &clientId,
    const QList<QPair<QString, QString>> &fields, const QString &extraHtml, const QString &account,
    const QString &problem)
{
    // Passing both texts to one arg() call fills the markers in a single pass, so a "%2" inside
    // the first text would not be taken for a marker.
    QString body = QStringLiteral("<h1>%1</h1><p>应用 <b id=\"client\">%2</b> 请求使用你的账号登录。</p>")
                       .arg(HtmlPage::escape(serviceTitle), HtmlPage::escape(clientId));
    // Inserted as it is: the caller must pass finished HTML with its texts already escaped, as
    // qqPermissionsHtml() does.
    body += extraHtml;
    if (!problem.isEmpty())
        body += QStringLiteral("<p class=\"error\">%1</p>").arg(HtmlPage::escape(problem));
    body += QStringLiteral("<form method=\"post\" action=\"%1\">").arg(HtmlPage::escape(path));
    for (const auto &[name, value] : fields)
        body += hidden(name, value);
    // Both buttons share the name "action", and the browser sends the value of the one pressed.
    // The allow button comes first, which makes it the one that Enter in the text field presses.
    body += QStringLiteral(
        "<p><label>账号<input type=\"text\" name=\"account\" value=\"%1\" maxlength=\"%2\"></label></p>"
        "<button type=\"submit\" name=\"action\" value=\"allow\">授权</button>"
        "<button type=\"submit\" name=\"action\" value=\"deny\">取消</button></form>")
                .arg(HtmlPage::escape(account))
                .arg(kMaxAccountName);
    // The first showing answers 200; one that repeats the form with a problem answers 400.
    return HtmlPage::render(serviceTitle, body, problem.isEmpty() ? 200 : 400);
}

// The one app this stand-in knows: whatever id the client was built with, the page names it.
const QString kQqAppName = QStringLiteral("Zelvo");

// What each QQ permission lets the app do, in the words the user reads on the page.
QString qqPermissionText(const QString &scope)
{
    // Built once, on the first call. Some names share a text on purpose, and qqPermissionsHtml()
    // then lists it once.
    static const QHash<QString, QString> texts {
        { QStringLiteral("get_user_info"), QStringLiteral("获取你的昵称、头像、性别") },
        { QStringLiteral("get_simple_userinfo"), QStringLiteral("获取你的昵称、头像、性别") },
        { QStringLiteral("add_share"), QStringLiteral("分享内容到你的QQ空间") },
        { QStringLiteral("check_page_fans"), QStringLiteral("查看你是否关注了应用的认证空间") },
        { QStringLiteral("add_t"), QStringLiteral("以你的名义发表微博") },
        { QStringLiteral("add_pic_t"), QStringLiteral("以你的名义发表带图片的微博") },
        { QStringLiteral("del_t"), QStringLiteral("删除你发表的微博") },
        { QStringLiteral("get_repost_list"), QStringLiteral("获取微博的转播和评论列表") },
        { QStringLiteral("get_info"), QStringLiteral("获取你的腾讯微博资料") },
        { QStringLiteral("get_other_info"), QStringLiteral("获取其他用户的腾讯微博资料") },
        { QStringLiteral("get_fanslist"), QStringLiteral("获取你的听众列表") },
        { QStringLiteral("get_idollist"), QStringLiteral("获取你收听的用户列表") },
        { QStringLiteral("add_idol"), QStringLiteral("替你收听腾讯微博用户") },
        { QStringLiteral("del_idol"), QStringLiteral("替你取消收听腾讯微博用户") },
    };
    // Trimming accepts a list written with spaces after the commas. An unknown name gets the
    // general text, so the raw name does not reach the page.
    return texts.value(scope.trimmed(), QStringLiteral("其他权限"));
}

// The asked permissions as a list, each meaning once, in the order asked.
QString qqPermissionsHtml(const QString &scope)
{
    QStringList shown;
    // For example "get_user_info,get_simple_userinfo,add_share" gives two entries, as the first
    // two share a text. Several unknown names also fold into one.
    for (const QString &name : scope.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString text = qqPermissionText(name);
        if (!shown.contains(text))
            shown << text;
    }
    // With no names, or nothing but commas, the heading is left out too and the form shows no
    // list.
    if (shown.isEmpty())
        return {};
    QString html = QStringLiteral("<p>授权后该应用将可以：</p><ul id=\"scope\">");
    for (const QString &text : shown)
        html += QStringLiteral("<li>%1</li>").arg(HtmlPage::escape(text));
    return html + QStringLiteral("</ul>");
}

// The content type is not set here, so callers get the default that ServiceReply carries.
ServiceReply json(const QJsonObject &object, int httpStatus = 200)
{
    ServiceReply reply;
    reply.httpStatus = httpStatus;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

// The failure shows both in the HTTP status and in the body. The request path is fixed, so this
// helper fits sinaUpdate() and no other call.
ServiceReply sinaError(const QString &error, int code, const QString &message, int httpStatus)
{
    return json({ { QStringLiteral("error"), error }, { QStringLiteral("error_code"), code },
                    { QStringLiteral("error_description"), message },
                    { QStringLiteral("request"), QStringLiteral("/2/statuses/update.json") } },
        httpStatus);
}

// Errors also go out with HTTP 200, the default of json(); a client has to read `ret` and
// `errcode` to tell success from failure. `data` is null unless a value is passed.
ServiceReply tencentReply(int ret, int errcode, const QString &msg, const QJsonValue &data = QJsonValue::Null)
{
    return json({ { QStringLiteral("ret"), ret }, { QStringLiteral("errcode"), errcode },
        { QStringLiteral("msg"), msg }, { QStringLiteral("data"), data } });
}

} // namespace

SocialApi::SocialApi(ServiceDatabase &db, const ServiceClock &clock)
    : m_tokens(db, clock)
{
}

// The handlers capture `this`, so this object must outlive the router's use of them.
void SocialApi::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("sina/oauth2/authorize"), [this](const ServiceRequest &r) { return sinaAuthorize(r); });
    router.add(
        QStringLiteral("sina/2/statuses/update.json"), [this](const ServiceRequest &r) { return sinaUpdate(r); });
    router.add(QStringLiteral("qq/oauth2.0/authorize"), [this](const ServiceRequest &r) { return qqAuthorize(r); });
    router.add(QStringLiteral("qq/oauth2.0/login_success"), [this](const ServiceRequest &r) { return signedIn(r); });
    router.add(QStringLiteral("tencent/api/t/add"), [this](const ServiceRequest &r) { return tencentAdd(r); });
    // The web site's address without its final slash is where Sina Weibo sign-ins return to.
    router.add(QStringLiteral("web"), [this](const ServiceRequest &r) { return signedIn(r); });
}

// Ignores the request: the outcome is in the address's fragment, which does not arrive here, so
// granted and denied sign-ins get the same page.
ServiceReply SocialApi::signedIn(const ServiceRequest &)
{
    return HtmlPage::render(QStringLiteral("授权完成"), QStringLiteral("<p>授权完成，正在返回应用…</p>"));
}

// The client id and return address are tested before the method is looked at, so they are tested
// again on the POST. The hidden fields come back from the browser and may have changed since the
// form was made.
ServiceReply SocialApi::sinaAuthorize(const ServiceRequest &request)
{
    const QString path = QStringLiteral("/sina/oauth2/authorize");
    const QString clientId = request.param(QStringLiteral("client_id"));
    const QString redirectText = request.param(QStringLiteral("redirect_uri"));
    if (!isClientId(clientId))
        return errorPage(QStringLiteral("应用信息不正确"));
    // Strict parsing makes a malformed address invalid instead of repairing it, and isSameSite()
    // then refuses it.
    const QUrl target(redirectText, QUrl::StrictMode);
    if (!isSameSite(target, m_publicBase))
        return errorPage(QStringLiteral("回调地址不正确"));
    // Carries the address as received, not as parsed, so the POST is judged on the same text as
    // the GET.
    const QList<QPair<QString, QString>> fields { { QStringLiteral("client_id"), clientId },
        { QStringLiteral("redirect_uri"), redirectText } };

    // No other method gets past this point, so opening the page never grants a token.
    if (request.method() != ServiceRequest::Method::Post)
        return signInForm(QStringLiteral("新浪微博"), path, clientId, fields, {}, {}, {});
    // Anything but "allow" counts as a refusal, a missing action included.
    if (request.param(QStringLiteral("action")) != QLatin1String("allow"))
        return redirect(target,
            { { QStringLiteral("error"), QStringLiteral("access_denied") },
                { QStringLiteral("error_code"), QStringLiteral("21330") } });
    // A name of spaces alone is empty after trimming. 64 characters pass and 65 do not; the form
    // then comes back with what was typed.
    const QString account = request.param(QStringLiteral("account")).trimmed();
    if (account.isEmpty() || MoreApi::characterCount(account) > kMaxAccountName)
        return signInForm(
            QStringLiteral("新浪微博"), path, clientId, fields, {}, account, QStringLiteral("请输入账号"));
    // An empty grant ends in a 500 page here, and the app's address gets no redirect.
    const auto grant = m_tokens.grant(kSina, account, clientId);
    if (!grant)
        return errorPage(QStringLiteral("服务器错误，请稍后再试"), 500);
    return redirect(target,
        { { QStringLiteral("access_token"), grant->accessToken },
            { QStringLiteral("expires_in"), QString::number(grant->expiresIn) },
            { QStringLiteral("uid"), grant->openId } });
}

ServiceReply SocialApi::qqAuthorize(const ServiceRequest &request)
{
    const QString path = QStringLiteral("/qq/oauth2.0/authorize");
    const QString clientId = request.param(QStringLiteral("client_id"));
    if (!isClientId(clientId))
        return errorPage(QStringLiteral("应用信息不正确"));
    // Used for the page's wording and carried through the form. It is not passed to grant(), so it
    // has no effect on the token.
    const QString scope = request.param(QStringLiteral("scope"));
    const QList<QPair<QString, QString>> fields { { QStringLiteral("client_id"), clientId },
        { QStringLiteral("scope"), scope } };
    // QQ sign-ins always land on its own page, which the SDK watches for.
    QUrl target(m_publicBase);
    // Appended without a slash of its own, so the base must end in one: "/" gives
    // "/qq/oauth2.0/login_success" and "/app/" gives "/app/qq/oauth2.0/login_success".
    target.setPath(target.path() + QStringLiteral("qq/oauth2.0/login_success"));

    // The page names the app and what it may do in words, never by its id or scope names.
    if (request.method() != ServiceRequest::Method::Post)
        return signInForm(QStringLiteral("QQ登录"), path, kQqAppName, fields, qqPermissionsHtml(scope), {}, {});
    // The target is built here and not read from the request, so a refusal can be sent there
    // without a same-site test.
    if (request.param(QStringLiteral("action")) != QLatin1String("allow"))
        return redirect(target, { { QStringLiteral("error"), QStringLiteral("access_denied") } });
    const QString account = request.param(QStringLiteral("account")).trimmed();
    if (account.isEmpty() || MoreApi::characterCount(account) > kMaxAccountName)
        return signInForm(QStringLiteral("QQ登录"), path, kQqAppName, fields, qqPermissionsHtml(scope), account,
            QStringLiteral("请输入账号"));
    const auto grant = m_tokens.grant(kQq, account, clientId);
    if (!grant)
        return errorPage(QStringLiteral("服务器错误，请稍后再试"), 500);
    // The same grant field that the Sina sign-in returns as "uid" goes out as "openid" here, and
    // tencentAdd() expects it back under that name.
    return redirect(target,
        { { QStringLiteral("access_token"), grant->accessToken },
            { QStringLiteral("expires_in"), QString::number(grant->expiresIn) },
            { QStringLiteral("openid"), grant->openId } });
}

// Method, token and text are tested in that order and the first failure is answered, so a request
// with a bad token learns nothing about its text. The post is stored only after all of them pass.
ServiceReply SocialApi::sinaUpdate(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return sinaError(QStringLiteral("HTTP method is not suported for this request!"), 10021,
            QStringLiteral("请使用POST发送"), 405);
    const QString token = request.param(QStringLiteral("access_token"));
    if (token.isEmpty())
        return sinaError(QStringLiteral("auth faild!"), 21301, QStringLiteral("缺少access_token"), 403);
    const SocialTokens::Holder holder = m_tokens.check(kSina, token);
    if (holder.check == SocialTokens::Check::Unknown)
        return sinaError(QStringLiteral("invalid_access_token"), 21332, QStringLiteral("access_token无效"), 403);
    if (holder.check == SocialTokens::Check::Expired)
        return sinaError(QStringLiteral("expired_token"), 21327, QStringLiteral("access_token已过期"), 403);
    // Trimming serves the emptiness test alone; the text is counted, stored and echoed with its
    // spaces.
    const QString status = request.param(QStringLiteral("status"));
    if (status.trimmed().isEmpty())
        return sinaError(
            QStringLiteral("miss required parameter (status)"), 10016, QStringLiteral("微博内容不能为空"), 400);
    // The message spells out 140, so a change of MaxPostCharacters needs the texts here and in
    // tencentAdd() changed with it.
    if (MoreApi::characterCount(status) > MaxPostCharacters)
        return sinaError(QStringLiteral("Text too long, please input text less than 140 characters!"), 20012,
            QStringLiteral("微博内容不能超过140字"), 400);
    const qint64 id = m_tokens.post(holder.accountId, status);
    if (id < 0)
        return sinaError(QStringLiteral("system error!"), 10001, QStringLiteral("服务器错误"), 500);
    // The id goes out as a number and as text, because JSON readers that keep numbers as doubles
    // lose digits above 2^53.
    return json({ { QStringLiteral("error_code"), 0 }, { QStringLiteral("id"), id },
        { QStringLiteral("idstr"), QString::number(id) }, { QStringLiteral("text"), status },
        { QStringLiteral("user"), QJsonObject { { QStringLiteral("idstr"), holder.openId } } } });
}

// Follows the same course as sinaUpdate(), with tokens from the QQ sign-in and two more parameters
// to pass before the text is looked at.
ServiceReply SocialApi::tencentAdd(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return tencentReply(1, 9, QStringLiteral("请使用POST发送"));
    const QString token = request.param(QStringLiteral("access_token"));
    if (token.isEmpty())
        return tencentReply(3, 1, QStringLiteral("缺少access_token"));
    const SocialTokens::Holder holder = m_tokens.check(kQq, token);
    if (holder.check == SocialTokens::Check::Unknown)
        return tencentReply(3, 2, QStringLiteral("access_token无效"));
    if (holder.check == SocialTokens::Check::Expired)
        return tencentReply(3, 3, QStringLiteral("access_token已过期"));
    // Can be compared only after the token has passed, since the expected value comes from the
    // holder that check() returned.
    if (request.param(QStringLiteral("openid")) != holder.openId)
        return tencentReply(3, 4, QStringLiteral("openid与access_token不符"));
    if (request.param(QStringLiteral("oauth_consumer_key")).isEmpty())
        return tencentReply(3, 5, QStringLiteral("缺少oauth_consumer_key"));
    const QString content = request.param(QStringLiteral("content"));
    if (content.trimmed().isEmpty())
        return tencentReply(1, 6, QStringLiteral("微博内容不能为空"));
    if (MoreApi::characterCount(content) > MaxPostCharacters)
        return tencentReply(1, 7, QStringLiteral("微博内容不能超过140字"));
    // A negative id means the text was not stored. On success the id is sent as text only.
    const qint64 id = m_tokens.post(holder.accountId, content);
    if (id < 0)
        return tencentReply(4, 8, QStringLiteral("服务器错误"));
    return tencentReply(0, 0, QStringLiteral("ok"), QJsonObject { { QStringLiteral("id"), QString::number(id) } });
}
