#pragma once

#include "IndexPath.h"
#include "ScrollViewDelegate.h"

class QWidget;

namespace Platform {

class TableView;
class TableViewCell;

// What a table asks about its look and tells about the user's actions; every call is optional.
// Negative heights count as 0.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // The table's rowHeight() when not answered.
    virtual double tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual double tableViewHeightForHeaderInSection(TableView *tableView, int section);
    virtual double tableViewHeightForFooterInSection(TableView *tableView, int section);
    // Asked only for sections whose header (footer) is higher than 0. The table shows the view
    // but does not own it: whoever made it keeps it (the table hands it back, hidden and without
    // a parent, when it is destroyed).
    virtual QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section);
    virtual QWidget *tableViewViewForFooterInSection(TableView *tableView, int section);

    virtual void tableViewWillDisplayCellForRowAtIndexPath(
        TableView *tableView, TableViewCell *cell, const IndexPath &indexPath);
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(
        TableView *tableView, TableViewCell *cell, const IndexPath &indexPath);
    virtual void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
    virtual void tableViewDidDeselectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath);
};

} // namespace Platform
