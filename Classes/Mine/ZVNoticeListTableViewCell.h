#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVNoticeListRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVNoticeListTableViewCell.h"

// One notice: its time as received and its text, wrapped to the row's height; the icon is the
// layout's.
class ZVNoticeListTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVNoticeListTableViewCell)
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ZVNoticeListTableViewCell");

    explicit ZVNoticeListTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    const std::shared_ptr<ZVNoticeListRowItem> &rowItem() const { return m_rowItem; }
    void setRowItem(const ZVTableRow &rowItem) override;

private:
    std::shared_ptr<ZVNoticeListRowItem> m_rowItem;
};
