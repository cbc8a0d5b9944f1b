#pragma once

#include "ZVBaseTableRowItem.h"

#include <memory>

// The paging row at the end of a list: while it is in sight, the next page is asked for.
class ZVLoadMoreRowItem : public ZVBaseTableRowItem {
public:
    static std::shared_ptr<ZVLoadMoreRowItem> item() { return std::make_shared<ZVLoadMoreRowItem>(); }

    ZVLoadMoreRowItem() { rowHeight = 40.0f; }
};
