/*
 * Declares a cell that holds its row item and a spinner, with separate calls to set the item and
 * to turn the spinner.
 */
#pragma once

#include "ActivityIndicatorView.h"
#include "ZVBaseTableViewCell.h"
#include "ZVLoadMoreRowItem.h"
#include "ZVViewLayout.h"
#include "ui_ZVLoadMoreTableViewCell.h"

// The load-more row's cell: a spinner that turns while the next page loads.
class ZVLoadMoreTableViewCell : public ZVBaseTableViewCell {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVLoadMoreTableViewCell)
public:
    explicit ZVLoadMoreTableViewCell(const QString &reuseIdentifier, QWidget *parent = nullptr);

    std::shared_ptr<ZVLoadMoreRowItem> item() const { return m_item; }
    Platform::ActivityIndicatorView *activityIndicatorView() const { return m_activityIndicatorView; }

    void setRowItem(const ZVTableRow &rowItem) override;
    void startActivityIndicator();
    void stopActivityIndicator();

private:
    // Shared with the row, so the item lives at least as long as the cell refers to it.
    std::shared_ptr<ZVLoadMoreRowItem> m_item;
    // Created in the constructor as a child of the layout's placeholder.
    Platform::ActivityIndicatorView *m_activityIndicatorView = nullptr;
};
