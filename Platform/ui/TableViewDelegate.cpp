/*
 * Gives every optional delegate call a neutral answer, so a subclass overrides only what it needs.
 * A section header or footer takes two overrides, height and view, because the defaults are 0 and
 * null.
 */
#include "TableViewDelegate.h"

#include "TableView.h"

namespace Platform {

// Delegate defaults: the table's own row height, no headers or footers, nothing to hear.
double TableViewDelegate::tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &)
{
    // Read from the table on each call, so a changed row height is picked up; without a table the
    // constant stands in.
    return tableView ? tableView->rowHeight() : TableView::kDefaultRowHeight;
}
double TableViewDelegate::tableViewHeightForHeaderInSection(TableView *, int)
{
    return 0;
}
double TableViewDelegate::tableViewHeightForFooterInSection(TableView *, int)
{
    return 0;
}
QWidget *TableViewDelegate::tableViewViewForHeaderInSection(TableView *, int)
{
    return nullptr;
}
QWidget *TableViewDelegate::tableViewViewForFooterInSection(TableView *, int)
{
    return nullptr;
}
void TableViewDelegate::tableViewWillDisplayCellForRowAtIndexPath(TableView *, TableViewCell *, const IndexPath &) { }
void TableViewDelegate::tableViewDidEndDisplayingCellForRowAtIndexPath(TableView *, TableViewCell *, const IndexPath &)
{
}
void TableViewDelegate::tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &) { }
void TableViewDelegate::tableViewDidDeselectRowAtIndexPath(TableView *, const IndexPath &) { }

} // namespace Platform
