#pragma once

#include "ZVBaseTableRowItem.h"
#include "ZVPerson.h"
#include "ZVTalk.h"

// What both kinds of chat row share: the message and its height, measured once.
class ZVTalkListRowItem : public ZVBaseTableRowItem {
public:
    static constexpr double kTextWidth = 180.0;
    static constexpr double kFontSize = 14.0;
    static constexpr double kTextMargin = 35.0;
    static constexpr double kMinRowHeight = 65.0;

    // The message wrapped at 180 points in the 14-point font, plus 35; at least 65.
    static double rowHeightForMessage(const QString &message);

    ZVTalk talk;
};
