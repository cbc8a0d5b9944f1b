/*
 * Turns a recorded store transaction into coins on the buyer's account, once. Both the route and
 * StoreApi::purchase() go through receive(), which looks the transaction up, claims it in
 * `store_credits`, credits the ledger and commits before it queues the notice.
 */
#include "StoreNotifications.h"

#include "Envelope.h"
#include "Ledger.h"
#include "NoticeQueue.h"
#include "ServiceClock.h"
#include "ServiceContext.h"
#include "ServiceDatabase.h"
#include "ServiceRequest.h"
#include "ServiceRouter.h"
#include "ServiceTransaction.h"

#include <QJsonObject>

StoreNotifications::StoreNotifications(ServiceContext &ctx, Ledger &ledger)
    : m_ctx(ctx)
    , m_ledger(ledger)
{
}

void StoreNotifications::registerRoutes(ServiceRouter &router)
{
    router.add(QStringLiteral("Api/appstore_notify"), [this](const ServiceRequest &r) { return notify(r); });
}

StoreNotifications::Outcome StoreNotifications::receive(const QString &transactionId)
{
    if (transactionId.isEmpty() || transactionId.size() > 64)
        return Outcome::Unknown;
    qint64 uid = 0;
    qint64 coins = 0;
    {
        ServiceTransaction tx(m_ctx.db);
        if (!tx.isActive())
            return Outcome::Failed;
        {
            auto q = m_ctx.db.exec(QStringLiteral("SELECT uid, coins FROM store_transactions WHERE transaction_id = ?"),
                { transactionId });
            if (!q)
                return Outcome::Failed;
            if (!q->next())
                return Outcome::Unknown;
            uid = q->value(0).toLongLong();
            coins = q->value(1).toLongLong();
        }
        // The primary key is what makes a transaction count once, even against a racing replay.
        auto credited = m_ctx.db.exec(QStringLiteral("INSERT INTO store_credits (transaction_id, uid, coins, "
                                                     "credit_time) VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
            { transactionId, uid, coins, m_ctx.clock.nowMs() });
        if (!credited)
            return Outcome::Failed;
        // No row inserted means the id was claimed before, so the ledger must not be touched.
        if (credited->numRowsAffected() != 1)
            return Outcome::AlreadyCredited;
        // The claim and the ledger entry share one commit, tried only when the credit succeeded. A
        // claim kept without its coins would turn later notifications away as already credited.
        if (!m_ledger.credit(uid, coins, QStringLiteral("appstore"), transactionId) || !tx.commit())
            return Outcome::Failed;
    }
    // Queued after the commit, so the user is not told of coins that failed to arrive.
    m_ctx.notices.queue(uid, QStringLiteral("您已成功充值%1个Zelvo币").arg(coins));
    return Outcome::Credited;
}

ServiceReply StoreNotifications::notify(const ServiceRequest &request)
{
    if (request.method() != ServiceRequest::Method::Post)
        return Envelope::methodNotAllowed();
    switch (receive(request.param(QStringLiteral("transaction_id")))) {
    case Outcome::Credited:
        return Envelope::ok();
    // A replay is refused here, although purchase() takes the same outcome as success.
    case Outcome::AlreadyCredited:
        return Envelope::fail(Envelope::Refused, QStringLiteral("该交易已入账"));
    case Outcome::Unknown:
        return Envelope::fail(Envelope::NotFound, QStringLiteral("交易不存在"));
    case Outcome::Failed:
        break;
    }
    return Envelope::serverError();
}
