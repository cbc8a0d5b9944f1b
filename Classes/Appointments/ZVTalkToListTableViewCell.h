#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVTalkToListRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVTalkToListTableViewCell.h"

// The user's own message: on the right, a bubble in the theme colour, no downloaded picture.
class ZVTalkToListTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVTalkToListTableViewCell)
public:
    explicit ZVTalkToListTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);
    void setRowItem(const ZVTableRow &rowItem) override;
};
