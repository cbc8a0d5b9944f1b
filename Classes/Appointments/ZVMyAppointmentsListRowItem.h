#pragma once

#include "ZVAppointments.h"
#include "ZVBaseTableRowItem.h"

#include <memory>

// One appointment in the lists; its record is shared with the detail screen opened from it.
class ZVMyAppointmentsListRowItem : public ZVBaseTableRowItem {
public:
    static constexpr float kRowHeight = 110.0f;

    static std::shared_ptr<ZVMyAppointmentsListRowItem> itemWithPerson(std::shared_ptr<ZVAppointments> appointments)
    {
        auto item = std::make_shared<ZVMyAppointmentsListRowItem>();
        item->appointments = std::move(appointments);
        item->rowHeight = kRowHeight;
        return item;
    }

    std::shared_ptr<ZVAppointments> appointments;
};
