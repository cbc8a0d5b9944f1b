#pragma once

#include <QString>
#include <QStringList>

class ServiceClock;
class ServiceDatabase;

// The coins: whole-number balances of accounts ("user:ID", "escrow:EID", "fee") and one ledger
// row for every movement. Movements run inside the caller's transaction, so a state change and
// the coins it moves are stored together or not at all. No balance ever goes below zero.
class Ledger {
public:
    // Where the coins of a settled appointment go: `back` to the asker, `recv` to the
    // receiver and `fee` to the service.
    struct Split {
        qint64 back = 0;
        qint64 recv = 0;
        qint64 fee = 0;
    };

    static constexpr int ReceiverPercent = 85;
    static const QString FeeAccount;

    static QString userAccount(qint64 uid);
    static QString escrowAccount(qint64 eid);
    // What the receiver gets of `coins` not refunded: coins × 0.85 rounded half to even, the
    // very number the receiver's screen shows (C's "%.0f" of coins × 0.85).
    static qint64 receiverShare(qint64 coins);
    // The receiver gets receiverShare() of what is not refunded, the service the remainder.
    static Split split(qint64 price, qint64 refund);

    Ledger(ServiceDatabase &db, const ServiceClock &clock);

    // Coins from outside (a payment, the welcome coins): `kind` and `ref` say where from.
    bool credit(qint64 uid, qint64 coins, const QString &kind, const QString &ref = {});
    // Moves `coins` between accounts; false (nothing moved) when `from` holds fewer.
    bool move(const QString &from, const QString &to, qint64 coins, const QString &kind, qint64 eid = 0);
    // Pays the escrow of `eid` out by `split`: back to the asker, to the receiver and to the fee.
    bool settle(qint64 eid, qint64 asker, qint64 receiver, const Split &split, const QString &kind);

    qint64 balance(const QString &account);
    qint64 userBalance(qint64 uid) { return balance(userAccount(uid)); }

    // A top-up in a transaction of its own.
    bool topUp(qint64 uid, qint64 coins, const QString &kind, const QString &ref = {});

private:
    bool lockAccounts(QStringList accounts);
    bool add(const QString &account, qint64 coins);
    bool addNow(const QString &account, qint64 coins);
    bool record(
        const QString &kind, const QString &from, const QString &to, qint64 coins, qint64 eid, const QString &ref);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};
