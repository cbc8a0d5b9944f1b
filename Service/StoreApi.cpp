/*
 * Takes purchase requests, records one transaction per buyer and purchase id, then hands its id to
 * StoreNotifications, which does the crediting. The row in `store_transactions` has to exist
 * before that call, because receive() reads the buyer and the coins from it. No coins are added
 * here, so a request resent after a failed credit finds its row and tries the crediting again.
 */
#include "StoreApi.h"

#include "Authorizer.h"
#include "Envelope.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "StoreNotifications.h"

#include <QJsonObject>
#include <QRegularExpression>

std::optional<qint64> StoreApi::packCoins(const QString &productId)
{
    // The one coin pack the client sells.
    if (productId == QLatin1String("60ZLB"))
        return 60;
    return std::nullopt;
}

StoreApi::StoreApi(ServiceContext &ctx, StoreNotifications &notifications)
    : m_ctx(ctx)
    , m_notifications(notifications)
{
}

void StoreApi::registerRoutes(ServiceRouter &router)
{
    const auto buy = ServiceRouter::authedHandler(
        m_ctx.auth, [this](qint64 caller, const ServiceRequest &r) { return purchase(caller, r); });
    // Only a POST is a purchase: any other method is refused before the caller is asked for.
    router.add(QStringLiteral("appstore/purchase"), [buy](const ServiceRequest &r) {
        if (r.method() != ServiceRequest::Method::Post)
            return Envelope::methodNotAllowed();
        return buy(r);
    });
}

ServiceReply StoreApi::purchase(qint64 caller, const ServiceRequest &request)
{
    const QString product = request.param(QStringLiteral("product_id"));
    const auto coins = packCoins(product);
    if (!coins)
        return Envelope::fail(Envelope::BadInput, QStringLiteral("无效的商品"));
    // A missing quantity means 1. Text that fails the pattern becomes 0, so "abc", "100", "0" and
    // "11" all end in the same refusal, while "07" passes as 7.
    int quantity = 1;
    if (request.has(QStringLiteral("quantity"))) {
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,2}$"));
        const QString text = request.param(QStringLiteral("quantity"));
        quantity = digits.match(text).hasMatch() ? text.toInt() : 0;
        if (quantity < 1 || quantity > MaxQuantity)
            return Envelope::fail(Envelope::BadInput, QStringLiteral("购买数量不正确"));
    }
    static const QRegularExpression purchaseShape(QStringLiteral("^[0-9A-Za-z-]{16,64}$"));
    const QString purchaseId = request.param(QStringLiteral("purchase_id"));
    if (!purchaseShape.match(purchaseId).hasMatch())
        return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));

    // A purchase sent again (same buyer, same purchase id) is the one already made.
    auto known = m_ctx.db.exec(QStringLiteral("SELECT transaction_id, product_id, quantity, coins FROM "
                                              "store_transactions WHERE uid = ? AND purchase_id = ?"),
        { caller, purchaseId });
    if (!known)
        return Envelope::serverError();
    QString transaction;
    qint64 total = 0;
    if (known->next()) {
        transaction = known->value(0).toString();
        // An id reused for another product or quantity is refused, not answered with a purchase
        // the caller did not ask for.
        if (known->value(1).toString() != product || known->value(2).toInt() != quantity)
            return Envelope::fail(Envelope::BadInput, QStringLiteral("参数不正确"));
        // The recorded coins are answered, so the reply agrees with the row that receive() credits
        // from.
        total = known->value(3).toLongLong();
    } else {
        // Three packs of 60 coins give 180, fixed in the row from here on.
        total = *coins * quantity;
        // 16 random bytes become 32 hex characters, within the 64 that receive() accepts.
        transaction = QString::fromLatin1(ServiceCrypto::randomBytes(16).toHex());
        if (m_ctx.db.insert(QStringLiteral("INSERT INTO store_transactions (transaction_id, uid, purchase_id, "
                                           "product_id, quantity, coins, purchase_time) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                { transaction, caller, purchaseId, product, quantity, total, m_ctx.clock.nowMs() })
            < 0)
            return Envelope::serverError();
    }
    // Lets go of the SELECT before receive() opens its own transaction.
    known.reset();
    // Then the store notifies the service, server to server. The purchase stands once recorded;
    // a notification about it counts once however often it comes.
    const auto outcome = m_notifications.receive(transaction);
    // AlreadyCredited counts as success: it is the usual outcome for a resent purchase whose first
    // reply was lost.
    if (outcome != StoreNotifications::Outcome::Credited && outcome != StoreNotifications::Outcome::AlreadyCredited)
        return Envelope::serverError();
    return Envelope::ok(
        QJsonObject { { QStringLiteral("transaction_id"), transaction }, { QStringLiteral("product_id"), product },
            { QStringLiteral("quantity"), quantity }, { QStringLiteral("coins"), total } });
}
