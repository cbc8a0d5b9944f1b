#pragma once

#include "ZVTalkListRowItem.h"

#include <memory>

// A message the other party wrote, shown with their picture.
class ZVTalkFromListRowItem : public ZVTalkListRowItem {
public:
    static std::shared_ptr<ZVTalkFromListRowItem> itemWithTalk(const ZVTalk &talk, const ZVPerson &person)
    {
        auto item = std::make_shared<ZVTalkFromListRowItem>();
        item->talk = talk;
        item->person = person;
        item->rowHeight = float(rowHeightForMessage(talk.message));
        return item;
    }

    ZVPerson person;
};
