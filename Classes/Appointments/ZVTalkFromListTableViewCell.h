#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVTalkFromListRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVTalkFromListTableViewCell.h"

// A message of the other party: their picture (white-rimmed) on the left, a light bubble.
class ZVTalkFromListTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVTalkFromListTableViewCell)
public:
    explicit ZVTalkFromListTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);
    void setRowItem(const ZVTableRow &rowItem) override;
};
