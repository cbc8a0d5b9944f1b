/*
 * Describes a table row that holds its person by value, so it doesn't depend on the reply.
 */
#pragma once

#include "ZVBaseTableRowItem.h"
#include "ZVPerson.h"

#include <memory>

// One followed person.
class ZVMyFocusListRowItem : public ZVBaseTableRowItem {
public:
    static constexpr float kRowHeight = 109.0f;

    static std::shared_ptr<ZVMyFocusListRowItem> itemWithPerson(const ZVPerson &person);

    ZVPerson person;
};
