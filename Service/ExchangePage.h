#pragma once

#include "ServiceReply.h"

struct ServiceContext;
class ServiceRequest;
class ServiceRouter;

// The coin exchange page under the web site ("duihuan/index.php?m=zelvo&act=exchage_list"):
// the goods coins can be exchanged for. It shows only for a login sent as a POST body of
// `uid` and `token`; a token in the address would end up in logs and the page history, so a
// GET, or a login carried in the query, gets the "please log in" page.
class ExchangePage {
public:
    struct Goods {
        const char *name;
        int coins;
    };

    explicit ExchangePage(ServiceContext &ctx);
    void registerRoutes(ServiceRouter &router);

    ServiceReply page(const ServiceRequest &request);

    static const QList<Goods> &goods();

private:
    ServiceContext &m_ctx;
};
