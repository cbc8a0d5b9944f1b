/*
 * Pairs the user's message with its row height, which is measured only at creation, so a later
 * change to the text needs a new measurement.
 */
#pragma once

#include "ZVTalkListRowItem.h"

#include <memory>

// A message the user wrote.
class ZVTalkToListRowItem : public ZVTalkListRowItem {
public:
    static std::shared_ptr<ZVTalkToListRowItem> itemWithTalk(const ZVTalk &talk)
    {
        auto item = std::make_shared<ZVTalkToListRowItem>();
        item->talk = talk;
        item->rowHeight = float(rowHeightForMessage(talk.message));
        return item;
    }
};
