/*
 * Answers balance queries and runs a two-step top-up: a page that opens an order, then a form post
 * that pays it. showOrder writes a row to pay_orders and puts only its id in the form;
 * confirmOrder reads account and amount back from that row, so neither can change between the
 * steps. The paid mark and the call to the ledger sit in one transaction, and the user's notice
 * follows its commit. Payment answers are HTML pages, errors included, while the balance and dev
 * handlers answer through Envelope.
 */
#include "WalletApi.h"

#include "AppointmentBook.h"
#include "Authorizer.h"
#include "Envelope.h"
#include "Ledger.h"
#include "NoticeQueue.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "ServiceTransaction.h"
#include "UserStore.h"

#include <QJsonObject>

#include <algorithm>

namespace {

// Text from the request must pass through here before it enters a page, because page() inserts its
// body argument as raw markup.
QString esc(const QString &text)
{
    return text.toHtmlEscaped();
}

// Dividing as double keeps the fraction, and with 10 coins to the yuan one decimal is exact: 25
// coins give "2.5".
QString yuan(qint64 coins)
{
    return QString::number(double(coins) / WalletApi::CoinsPerYuan, 'f', 1);
}

} // namespace

// Both references are kept, so the context and the ledger must outlive this object.
WalletApi::WalletApi(ServiceContext &ctx, Ledger &ledger)
    : m_ctx(ctx)
    , m_ledger(ledger)
{
}

// The handlers capture this, so the object must live as long as the router can call them. The
// balance route goes through authed(), which supplies the caller's id; the pay route is added
// without it.
void WalletApi::registerRoutes(ServiceRouter &router)
{
    router.authed(QStringLiteral("Api/coins_by_uid"), m_ctx.auth,
        [this](qint64 caller, const ServiceRequest &r) { return coinsByUid(caller, r); });
    router.add(QStringLiteral("Api/pay"), [this](const ServiceRequest &r) { return pay(r); });
}

void WalletApi::registerDevRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("dev/coins"), [this](const ServiceRequest &r) { return devCoins(r); });
    router.add(QStringLiteral("dev/price"), [this](const ServiceRequest &r) { return devPrice(r); });
}

// The uid goes out as a JSON string and the coins as a JSON number. The account is the caller's
// own id; nothing in the request can select another.
ServiceReply WalletApi::coinsByUid(qint64 caller, const ServiceRequest &)
{
    const qint64 coins = m_ledger.userBalance(caller);
    return Envelope::ok(
        QJsonObject { { QStringLiteral("uid"), QString::number(caller) }, { QStringLiteral("coins"), coins } },
        QString());
}

// The title is escaped here and used twice, in the title tag and the heading, while the body must
// arrive as finished markup. Both go into a single arg() call, which fills the places in one pass,
// so a "%1" inside the body is not replaced in turn.
ServiceReply WalletApi::page(const QString &title, const QString &body, int httpStatus)
{
    const QString html = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<title>%1</title><style>"
        "body{font-family:sans-serif;margin:0;background:#f2f2f2;color:#333}"
        "h1{background:#20bcb5;color:#fff;font-size:18px;margin:0;padding:14px;text-align:center}"
        ".box{background:#fff;margin:12px;padding:12px;border-radius:6px}"
        ".row{display:flex;justify-content:space-between;padding:8px 0;border-bottom:1px solid #eee}"
        "button{width:100%;padding:12px;font-size:16px;color:#fff;background:#20bcb5;border:0;border-radius:6px}"
        ".err{color:#c0392b;text-align:center;padding:20px 0}"
        "</style></head><body><h1>%1</h1>%2</body></html>\n")
                             .arg(esc(title), body);
    return Envelope::page("text/html; charset=utf-8", html.toUtf8(), httpStatus);
}

// Takes plain text and escapes it, so callers must not escape the message themselves.
ServiceReply WalletApi::errorPage(const QString &message, int httpStatus)
{
    return page(QStringLiteral("支付失败"),
        QStringLiteral("<div class=\"box\"><p class=\"err\">%1</p></div>").arg(esc(message)), httpStatus);
}

ServiceReply WalletApi::pay(const ServiceRequest &request)
{
    // Only a POST that names an order can pay. A GET with an order parameter, or a POST without
    // one, falls through to showOrder.
    if (request.method() == ServiceRequest::Method::Post && request.has(QStringLiteral("order")))
        return confirmOrder(request);
    return showOrder(request);
}

ServiceReply WalletApi::showOrder(const ServiceRequest &request)
{
    const QString coinsText = request.param(QStringLiteral("coins"));
    const QString username = request.param(QStringLiteral("username"));
    const auto coins = AppointmentBook::wholeCoins(coinsText);
    // Zero parses as a whole number but would open an order worth nothing, so it is refused along
    // with unreadable text.
    if (!coins || *coins == 0)
        return errorPage(QStringLiteral("充值数量不正确"));
    if (*coins > MaxOrderCoins)
        return errorPage(QStringLiteral("单笔充值不能超过%1个Zelvo币").arg(MaxOrderCoins));
    if (username.isEmpty())
        return errorPage(QStringLiteral("请输入充值的账号"));
    const auto target = m_ctx.users.idForUsername(username);
    if (!target)
        return errorPage(QStringLiteral("充值账号不存在"), 404);

    // The cutoff is strict and matches the one in confirmOrder: an order exactly 30 minutes old is
    // neither deleted here nor refused there. This clears lapsed orders of all accounts; paid ones
    // stay.
    qint64 now = m_ctx.clock.nowMs();
    m_ctx.db.exec(QStringLiteral("DELETE FROM pay_orders WHERE paid_time IS NULL AND create_time < ?"),
        { now - OrderLifetimeMs });
    // An account's orders are told apart by their times: one made within the same millisecond
    // as the last comes a millisecond after it, so "the oldest" is always one order.
    if (auto last = m_ctx.db.exec(QStringLiteral("SELECT MAX(create_time) FROM pay_orders WHERE uid = ?"), { *target });
        last && last->next() && !last->value(0).isNull())
        now = std::max(now, last->value(0).toLongLong() + 1);
    // Skips the newest 19 unpaid orders and deletes the rest, so the insert below brings the
    // account to 20 at most. With 20 open, just the oldest goes. The huge LIMIT stands for no
    // limit.
    m_ctx.db.exec(
        QStringLiteral("DELETE FROM pay_orders WHERE order_id IN (SELECT order_id FROM pay_orders WHERE uid = ? "
                       "AND paid_time IS NULL ORDER BY create_time DESC LIMIT 1000000000 OFFSET ?)"),
        { *target, MaxOpenOrders - 1 });
    // 16 random bytes become 32 hex digits, which need no escaping in the form's value attribute.
    const QString order = QString::fromLatin1(ServiceCrypto::randomBytes(16).toHex());
    // The payer is recorded as the request gives it, cut to 32 characters. The coins go to the
    // account found by username, not to this one.
    QString payer = request.param(QStringLiteral("uid")).left(32);
    if (payer.isNull())
        payer = QStringLiteral("");
    if (m_ctx.db.insert(
            QStringLiteral("INSERT INTO pay_orders (order_id, uid, payer, coins, create_time) VALUES (?, ?, ?, ?, ?)"),
            { order, *target, payer, *coins, now })
        < 0)
        return errorPage(QStringLiteral("服务器繁忙，请稍后再试"), 500);

    // The payment type is only displayed; it is not stored with the order.
    const QString type = request.param(QStringLiteral("type"));
    // The relative action "pay" leads back to this same route.
    const QString body = QStringLiteral(
        "<div class=\"box\"><div class=\"row\"><span>充值数量</span><span id=\"coins\">%1个Zelvo币</span></div>"
        "<div class=\"row\"><span>支付金额</span><span id=\"price\">%2元</span></div>"
        "<div class=\"row\"><span>充值账号</span><span id=\"account\">%3</span></div>"
        "<div class=\"row\"><span>支付方式</span><span id=\"type\">%4</span></div></div>"
        "<form class=\"box\" method=\"post\" action=\"pay\"><input type=\"hidden\" name=\"order\" value=\"%5\">"
        "<button type=\"submit\">确认支付</button></form>")
                             .arg(QString::number(*coins), yuan(*coins), esc(username),
                                 esc(type == QLatin1String("zhifubao") ? QStringLiteral("支付宝") : type), order);
    return page(QStringLiteral("确认订单"), body);
}

ServiceReply WalletApi::confirmOrder(const ServiceRequest &request)
{
    const QString order = request.param(QStringLiteral("order"));
    qint64 uid = 0;
    qint64 coins = 0;
    {
        ServiceTransaction tx(m_ctx.db);
        if (!tx.isActive())
            return errorPage(QStringLiteral("服务器繁忙，请稍后再试"), 500);
        {
            // The inner block ends the life of the SELECT before the UPDATE runs; uid and coins
            // are copied out for use after it.
            auto q = m_ctx.db.exec(
                QStringLiteral("SELECT uid, coins, paid_time, create_time FROM pay_orders WHERE order_id = ?"),
                { order });
            if (!q || !q->next())
                return errorPage(QStringLiteral("订单不存在"), 404);
            // Tested before the age, so an old order that was paid is reported as paid rather than
            // expired.
            if (!q->value(2).isNull())
                return errorPage(QStringLiteral("该订单已支付，不能重复支付"), 409);
            // An expired order gets 410 only while its row exists. Once showOrder has cleared it,
            // the lookup above finds nothing and answers 404.
            if (q->value(3).toLongLong() < m_ctx.clock.nowMs() - OrderLifetimeMs)
                return errorPage(QStringLiteral("订单已过期，请重新下单"), 410);
            uid = q->value(0).toLongLong();
            coins = q->value(1).toLongLong();
        }
        // The guard on paid_time makes the order single-use even against a racing confirm.
        auto paid = m_ctx.db.exec(
            QStringLiteral("UPDATE pay_orders SET paid_time = ? WHERE order_id = ? AND paid_time IS NULL"),
            { m_ctx.clock.nowMs(), order });
        if (!paid || paid->numRowsAffected() != 1)
            return errorPage(QStringLiteral("该订单已支付，不能重复支付"), 409);
        // The credit comes before the commit, so when it fails the paid mark is not committed
        // either. The order id goes to the ledger as the reference of the entry.
        if (!m_ledger.credit(uid, coins, QStringLiteral("pay"), order) || !tx.commit())
            return errorPage(QStringLiteral("服务器繁忙，请稍后再试"), 500);
    }
    // Queued only after the commit has succeeded, so no notice announces coins that were not
    // credited.
    m_ctx.notices.queue(uid, QStringLiteral("您已成功充值%1个Zelvo币").arg(coins));
    const QString body = QStringLiteral("<div class=\"box\"><p id=\"result\">支付成功，%1个Zelvo币已充入您的账户。</p>"
                                        "<p>请返回钱包查看余额。</p></div>")
                             .arg(coins);
    return page(QStringLiteral("支付成功"), body);
}

ServiceReply WalletApi::devCoins(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    const auto uid = Authorizer::parseId(request.param(QStringLiteral("uid")));
    const auto coins = AppointmentBook::wholeCoins(request.param(QStringLiteral("coins")));
    // The limit here is 1,000,000,000 coins instead of MaxOrderCoins, and unlike in showOrder a
    // zero passes.
    if (!uid || !coins || *coins > 1000000000 || !m_ctx.users.exists(*uid))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    if (!m_ledger.topUp(*uid, *coins, QStringLiteral("dev")))
        return Envelope::serverError();
    // The balance is read again after the top-up, so the reply holds the new total and not the
    // amount added.
    return Envelope::ok(QJsonObject { { QStringLiteral("coins"), m_ledger.userBalance(*uid) } });
}

ServiceReply WalletApi::devPrice(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    const auto uid = Authorizer::parseId(request.param(QStringLiteral("uid")));
    if (!uid || !m_ctx.users.exists(*uid))
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
    // The price is stored as the text received, without being parsed as a number.
    const auto q = m_ctx.db.exec(QStringLiteral("UPDATE profiles SET price_option = ? WHERE uid = ?"),
        { request.param(QStringLiteral("price")), *uid });
    if (!q)
        return Envelope::serverError();
    return Envelope::ok();
}
