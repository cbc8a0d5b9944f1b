#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVMyAppointmentsListRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVMyAppointmentsListTableViewCell.h"

// A row of the appointment lists: the other party, the state, content, day and hours, place.
class ZVMyAppointmentsListTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVMyAppointmentsListTableViewCell)
public:
    explicit ZVMyAppointmentsListTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    std::shared_ptr<ZVMyAppointmentsListRowItem> rowItem() const { return m_rowItem; }
    void setRowItem(const ZVTableRow &rowItem) override;

private:
    std::shared_ptr<ZVMyAppointmentsListRowItem> m_rowItem;
};
