#include "Ledger.h"

#include "ServiceClock.h"
#include "ServiceDatabase.h"
#include "ServiceTransaction.h"

const QString Ledger::FeeAccount = QStringLiteral("fee");

QString Ledger::userAccount(qint64 uid)
{
    return QStringLiteral("user:%1").arg(uid);
}

QString Ledger::escrowAccount(qint64 eid)
{
    return QStringLiteral("escrow:%1").arg(eid);
}

qint64 Ledger::receiverShare(qint64 coins)
{
    // coins x 0.85 rounded as the screens print it ("%.0f": an exact half to the even number),
    // in whole numbers.
    const qint64 hundredths = coins * ReceiverPercent;
    const qint64 whole = hundredths / 100;
    const qint64 part = hundredths % 100;
    return whole + ((part > 50 || (part == 50 && whole % 2 == 1)) ? 1 : 0);
}

Ledger::Split Ledger::split(qint64 price, qint64 refund)
{
    Split s;
    s.back = qBound<qint64>(0, refund, price);
    const qint64 rest = price - s.back;
    s.recv = receiverShare(rest);
    s.fee = rest - s.recv;
    return s;
}

Ledger::Ledger(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

bool Ledger::add(const QString &account, qint64 coins)
{
    // Every settlement pays the fee account. Its row is credited as the transaction commits,
    // so settlements on other threads and instances wait for that row only during a COMMIT,
    // not for the whole of each other's transaction.
    if (account == FeeAccount)
        return m_db.atCommit([this, coins] { return addNow(FeeAccount, coins); });
    return addNow(account, coins);
}

bool Ledger::addNow(const QString &account, qint64 coins)
{
    return m_db
        .exec(QStringLiteral("INSERT INTO coin_accounts (account, balance) VALUES (?, ?) "
                             "ON CONFLICT(account) DO UPDATE SET balance = coin_accounts.balance + excluded.balance"),
            { account, coins })
        .has_value();
}

bool Ledger::record(
    const QString &kind, const QString &from, const QString &to, qint64 coins, qint64 eid, const QString &ref)
{
    return m_db.insert(QStringLiteral("INSERT INTO ledger (create_time, kind, from_account, to_account, amount, eid, "
                                      "ref) VALUES (?, ?, ?, ?, ?, ?, ?)"),
               { m_clock.nowMs(), kind, from.isEmpty() ? QVariant() : QVariant(from), to, coins,
                   eid > 0 ? QVariant(eid) : QVariant(), ref.isNull() ? QStringLiteral("") : ref })
        >= 0;
}

bool Ledger::credit(qint64 uid, qint64 coins, const QString &kind, const QString &ref)
{
    if (coins < 0)
        return false;
    if (coins == 0)
        return true;
    const QString account = userAccount(uid);
    return add(account, coins) && record(kind, {}, account, coins, 0, ref);
}

bool Ledger::move(const QString &from, const QString &to, qint64 coins, const QString &kind, qint64 eid)
{
    if (coins < 0 || from == to)
        return false;
    // A zero share is a success without a row, so settle still completes after a full refund,
    // where recv and fee are both 0.
    if (coins == 0)
        return true;
    // The guard in the WHERE clause is what keeps a balance from going below zero.
    auto taken
        = m_db.exec(QStringLiteral("UPDATE coin_accounts SET balance = balance - ? WHERE account = ? AND balance >= ?"),
            { coins, from, coins });
    // The statement also succeeds when it matches no row, so the row count is what reveals a
    // missing account or too small a balance.
    if (!taken || taken->numRowsAffected() != 1)
        return false;
    return add(to, coins) && record(kind, from, to, coins, eid, {});
}

bool Ledger::settle(qint64 eid, qint64 asker, qint64 receiver, const Split &split, const QString &kind)
{
    const QString escrow = escrowAccount(eid);
    // The fee account is not locked here: it is credited last, at the commit (add()).
    if (!lockAccounts({ escrow, userAccount(asker), userAccount(receiver) }))
        return false;
    return move(escrow, userAccount(asker), split.back, kind + QStringLiteral(":refund"), eid)
        && move(escrow, userAccount(receiver), split.recv, kind + QStringLiteral(":pay"), eid)
        && move(escrow, FeeAccount, split.fee, kind + QStringLiteral(":fee"), eid);
}

bool Ledger::lockAccounts(QStringList accounts)
{
    // One order for everyone: two settlements sharing accounts (each one's asker the other's
    // receiver) then wait for each other instead of deadlocking. SQLite has one writer anyway.
    if (!m_db.isPostgres())
        return true;
    accounts.sort();
    accounts.removeDuplicates();
    for (const QString &account : std::as_const(accounts)) {
        if (!m_db.exec(
                QStringLiteral("INSERT INTO coin_accounts (account, balance) VALUES (?, 0) ON CONFLICT (account) "
                               "DO UPDATE SET balance = coin_accounts.balance"),
                { account }))
            return false;
    }
    return true;
}

qint64 Ledger::balance(const QString &account)
{
    return m_db.scalar(QStringLiteral("SELECT balance FROM coin_accounts WHERE account = ?"), { account }).toLongLong();
}

bool Ledger::topUp(qint64 uid, qint64 coins, const QString &kind, const QString &ref)
{
    ServiceTransaction tx(m_db);
    return tx.isActive() && credit(uid, coins, kind, ref) && tx.commit();
}
