#pragma once

#include "ServiceReply.h"

#include <QString>

class Ledger;
struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The wallet: the caller's balance, and "Api/pay", the page standing in for the payment
// provider. Showing the page opens an order under a random single-use id; confirming it
// (a plain form post, no script needed) credits the coins through the ledger once.
class WalletApi {
public:
    static constexpr qint64 MaxOrderCoins = 100000;
    static constexpr int CoinsPerYuan = 10;
    static constexpr qint64 OrderLifetimeMs = 30 * 60 * 1000;
    // Open orders kept per account: showing the page needs no login, so a flood of pages
    // lapses the account's oldest orders instead of growing the store.
    static constexpr int MaxOpenOrders = 20;

    WalletApi(ServiceContext &ctx, Ledger &ledger);
    void registerRoutes(ServiceRouter &router);
    // --dev only: credit coins to a user and set a user's price, for tests.
    void registerDevRoutes(ServiceRouter &router);

    ServiceReply coinsByUid(qint64 caller, const ServiceRequest &request);
    ServiceReply pay(const ServiceRequest &request);
    ServiceReply devCoins(const ServiceRequest &request);
    ServiceReply devPrice(const ServiceRequest &request);

private:
    ServiceReply showOrder(const ServiceRequest &request);
    ServiceReply confirmOrder(const ServiceRequest &request);
    static ServiceReply page(const QString &title, const QString &body, int httpStatus = 200);
    static ServiceReply errorPage(const QString &message, int httpStatus = 400);

    ServiceContext &m_ctx;
    Ledger &m_ledger;
};
