#pragma once

// One row of a table screen's model. Each list has its own subclass carrying its record; the
// row's cell class shows it.
class ZVBaseTableRowItem {
public:
    static constexpr float kDefaultRowHeight = 40.0f;

    virtual ~ZVBaseTableRowItem() = default;

    float rowHeight = kDefaultRowHeight;
};
