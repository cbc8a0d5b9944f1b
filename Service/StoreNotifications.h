#pragma once

#include "ServiceReply.h"

#include <QString>

class Ledger;
struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The back end's side of an in-app purchase: where the store's server notifications arrive.
// A notification names a transaction; the service checks it with the store (a real store signs
// its notifications, the stand-in's own record of the transaction is the proof here) and
// credits the coins through the ledger with a notice, once per transaction id. A replayed
// notification or one naming a transaction the store never made credits nothing.
class StoreNotifications {
public:
    enum class Outcome { Credited, AlreadyCredited, Unknown, Failed };

    StoreNotifications(ServiceContext &ctx, Ledger &ledger);
    void registerRoutes(ServiceRouter &router);

    // A notification about `transactionId`, as the store sends it right after a purchase.
    Outcome receive(const QString &transactionId);

    // "Api/appstore_notify" (POST `transaction_id`).
    ServiceReply notify(const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
    Ledger &m_ledger;
};
