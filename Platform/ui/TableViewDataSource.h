#pragma once

#include "IndexPath.h"

namespace Platform {

class TableView;
class TableViewCell;

// Where a table gets its rows from.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;

    virtual int numberOfSectionsInTableView(TableView *tableView)
    {
        (void)tableView;
        return 1;
    }
    virtual int tableViewNumberOfRowsInSection(TableView *tableView, int section) = 0;
    // The cell for a row about to show, reused with dequeueReusableCellWithIdentifier() where
    // possible. The table takes ownership; a null answer shows a blank row.
    virtual TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) = 0;
};

} // namespace Platform
