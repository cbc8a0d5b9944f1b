/*
 * Wraps a copy of a person in a shared, fixed-height row item.
 */
#include "ZVPersonListRowItem.h"

std::shared_ptr<ZVPersonListRowItem> ZVPersonListRowItem::itemWithPerson(const ZVPerson &person)
{
    auto item = std::make_shared<ZVPersonListRowItem>();
    item->person = person;
    item->rowHeight = kRowHeight;
    return item;
}
