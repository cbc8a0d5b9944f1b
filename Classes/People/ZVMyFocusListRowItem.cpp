/*
 * Wraps a copy of a person in a shared row item of fixed height.
 */
#include "ZVMyFocusListRowItem.h"

std::shared_ptr<ZVMyFocusListRowItem> ZVMyFocusListRowItem::itemWithPerson(const ZVPerson &person)
{
    auto item = std::make_shared<ZVMyFocusListRowItem>();
    item->person = person;
    item->rowHeight = kRowHeight;
    return item;
}
