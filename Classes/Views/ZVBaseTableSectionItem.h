#pragma once

#include "ZVBaseTableSectionView.h"
#include "ZVTableRow.h"

#include <QList>
#include <QPointer>
#include <QVariant>

#include <memory>

// One section of a table screen: its rows in order and, rarely, a header and a footer view.
// The section owns its header and footer views (the table only shows them).
class ZVBaseTableSectionItem {
public:
    static std::shared_ptr<ZVBaseTableSectionItem> sectionItem() { return std::make_shared<ZVBaseTableSectionItem>(); }

    ZVBaseTableSectionItem() = default;
    ~ZVBaseTableSectionItem();
    ZVBaseTableSectionItem(const ZVBaseTableSectionItem &) = delete;
    ZVBaseTableSectionItem &operator=(const ZVBaseTableSectionItem &) = delete;

    QList<ZVTableRow> items;
    QPointer<ZVBaseTableSectionView> sectionHeaderView;
    QPointer<ZVBaseTableSectionView> sectionFooterView;
    QVariant data;
};

using ZVTableSections = QList<std::shared_ptr<ZVBaseTableSectionItem>>;
