#pragma once

#include <optional>

class ServiceRequest;

// The `page` (from 1) and `limit` of a paged list. Missing values take the defaults, a limit
// above the maximum is cut to it, anything that is not a positive number is refused.
struct PageRequest {
    static constexpr int MaxPage = 100000;

    int page = 1;
    int limit = 20;
    int offset() const { return (page - 1) * limit; }

    static std::optional<PageRequest> from(const ServiceRequest &request, int defaultLimit, int maxLimit);
};
