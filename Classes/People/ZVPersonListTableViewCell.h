#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVPersonListRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVPersonListTableViewCell.h"

// A row of the nearby list: avatar, name and sex mark, age, height and weight, what the
// person offers, the charm stars and the price.
class ZVPersonListTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVPersonListTableViewCell)
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ZVPersonListTableViewCell");

    explicit ZVPersonListTableViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    std::shared_ptr<ZVPersonListRowItem> rowItem() const { return m_item; }
    void setRowItem(const ZVTableRow &rowItem) override;

    // The texts the rows show, shared with person details.
    static QString infoText(const ZVPerson &person);
    static QString priceText(const ZVProfile &profile);

private:
    std::shared_ptr<ZVPersonListRowItem> m_item;
};
