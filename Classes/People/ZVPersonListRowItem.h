/*
 * Pairs a person with a fixed row height, so a table can hold the person as a row.
 */
#pragma once

#include "ZVBaseTableRowItem.h"
#include "ZVPerson.h"

#include <memory>

// One person of the nearby list.
class ZVPersonListRowItem : public ZVBaseTableRowItem {
public:
    static constexpr float kRowHeight = 110.0f;

    static std::shared_ptr<ZVPersonListRowItem> itemWithPerson(const ZVPerson &person);

    ZVPerson person;
};
