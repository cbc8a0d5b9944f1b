#pragma once

#include "ZVApiCall.h"
#include "ZVReply.h"

#include <functional>

// A call together with the reader of its accepted reply: the API class that builds the call
// also reads what comes back into a record (ZVPerson, ZVAppointments...), so a screen's handler
// gets the record and never names a reply key. It is still a ZVApiCall (its endpoint,
// parameters and picture read as before) and goes through the base screen's one send().
template <typename Result> class ZVTypedCall : public ZVApiCall {
public:
    using Reader = std::function<Result(const ZVReply &)>;

    ZVTypedCall(ZVApiCall call, Reader reader)
        : ZVApiCall(std::move(call))
        , m_reader(reader)
    {
    }

    const Reader &reader() const { return m_reader; }
    Result read(const ZVReply &reply) const { return m_reader(reply); }

private:
    Reader m_reader;
};
