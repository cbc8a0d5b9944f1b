#pragma once

#include "ZVBaseTableRowItem.h"
#include "ZVNotice.h"

#include <memory>

// A notice row: the notice and the height its text needs, worked out once when it is made.
class ZVNoticeListRowItem : public ZVBaseTableRowItem {
public:
    static constexpr int kTextWidth = 290;
    static constexpr int kFontPixelSize = 14;
    static constexpr float kExtraHeight = 35.0f;
    static constexpr float kMinimumHeight = 65.0f;

    static std::shared_ptr<ZVNoticeListRowItem> itemWithNotice(const ZVNotice &notice);
    // The wrapped height of `text` in the content width and font.
    static int textHeight(const QString &text);

    ZVNotice notice;
};
