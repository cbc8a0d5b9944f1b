#pragma once

#include <optional>

class ServiceRequest;

// The `page` (from 1, at most MaxPage) and `limit` of a paged list. Missing or blank values
// take the defaults, surrounding spaces are ignored, anything else that is not a positive
// number is refused; a limit above the list's maximum is cut to it or refused, as the list says.
struct PageRequest {
    static constexpr int MaxPage = 100000;
    enum class AboveMax { Cut, Refuse };

    int page = 1;
    int limit = 20;
    int offset() const { return (page - 1) * limit; }

    static std::optional<PageRequest> from(
        const ServiceRequest &request, int defaultLimit, int maxLimit, AboveMax aboveMax = AboveMax::Cut);
};
