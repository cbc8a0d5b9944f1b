#pragma once

#include "ServiceReply.h"

#include <QString>

#include <optional>

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;
class StoreNotifications;

// Stand-in of the App Store's side of an in-app purchase, under its own folder beside the
// social stand-ins:
//   appstore/purchase   POST `product_id` (and `quantity`, 1 by default), `purchase_id` (the
//                       client's id of this one payment) with the buyer's `usertoken`: records
//                       the transaction under an id it makes, then notifies the service server
//                       to server, as the store does; answers `transaction_id`, `product_id`,
//                       `quantity` and `coins`. The same purchase id again answers the same
//                       transaction and buys nothing more.
// What a product is worth comes from the catalogue here, never from the caller.
class StoreApi {
public:
    static constexpr int MaxQuantity = 10;

    // The coins of one pack of `productId`; none for a product not on sale.
    static std::optional<qint64> packCoins(const QString &productId);

    StoreApi(ServiceContext &ctx, StoreNotifications &notifications);
    void registerRoutes(ServiceRouter &router);

    ServiceReply purchase(qint64 caller, const ServiceRequest &request);

private:
    ServiceContext &m_ctx;
    StoreNotifications &m_notifications;
};
