#pragma once

#include "TableViewCell.h"
#include "ZVTableRow.h"

#include <QPointer>

// The cell of a table screen's row. Its look is the layout named after the class (see
// ZVViewLayout.h): the constructor of each subclass calls loadCellView(), which makes that
// layout's top-level view `cellView`, the cell's content, and gives the cell its size. Only
// `highlightView` (grey, behind the content) marks a touched row.
class ZVBaseTableViewCell : public Platform::TableViewCell {
    Q_OBJECT
public:
    explicit ZVBaseTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    QWidget *cellView() const { return m_cellView; }
    QWidget *highlightView() const { return m_highlightView; }

    void setHighlighted(bool highlighted, bool animated = false) override;

    // Stores the row's item and fills the cell from it; every concrete cell implements it.
    virtual void setRowItem(const ZVTableRow &rowItem) { (void)rowItem; }

protected:
    void loadCellView();
    // Fills `root` from the class's layout; ZV_VIEW_LAYOUT provides it. False: no layout.
    virtual bool setupViewUi(QWidget *root)
    {
        (void)root;
        return false;
    }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_cellView;
    QPointer<QWidget> m_highlightView;
};
