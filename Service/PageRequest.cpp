#include "PageRequest.h"

#include "Authorizer.h"
#include "ServiceRequest.h"

std::optional<PageRequest> PageRequest::from(
    const ServiceRequest &request, int defaultLimit, int maxLimit, AboveMax aboveMax)
{
    PageRequest paging;
    paging.limit = defaultLimit;
    const QString page = request.param(QStringLiteral("page")).trimmed();
    const QString limit = request.param(QStringLiteral("limit")).trimmed();
    if (!page.isEmpty()) {
        const auto value = Authorizer::parseId(page);
        if (!value || *value > MaxPage)
            return std::nullopt;
        paging.page = int(*value);
    }
    if (!limit.isEmpty()) {
        const auto value = Authorizer::parseId(limit);
        if (!value || (aboveMax == AboveMax::Refuse && *value > maxLimit))
            return std::nullopt;
        paging.limit = int(std::min<qint64>(*value, maxLimit));
    }
    return paging;
}
