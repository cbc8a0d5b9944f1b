#pragma once

#include "ZVBaseTableViewCell.h"
#include "ZVViewLayout.h"
#include "ui_ZVSimpleStringTableViewCell.h"

// A plain text used as a row (the lists' empty-state line). The row grows with its text.
class ZVSimpleStringTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVSimpleStringTableViewCell)
public:
    static constexpr int kFontPixelSize = 14;

    explicit ZVSimpleStringTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    QWidget *subContentView() const { return ui.subContentView; }
    QLabel *simpleStringLabel() const { return ui.simpleStringLabel; }
    QString item() const { return m_item; }

    void setRowItem(const ZVTableRow &rowItem) override;
    // Fits the label to the text and the cell to the label.
    void setViews();

    // The height a row showing `text` needs.
    static double heightForText(const QString &text);

private:
    QString m_item;
};
