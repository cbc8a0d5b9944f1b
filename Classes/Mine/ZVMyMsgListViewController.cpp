/*
 * Lists the user's notices on top of the shared pull-to-refresh table. The base class drives the
 * loading: it takes the request from pageCall and turns the reply into rows through rowsFromPage,
 * and this class adds the cell for a notice row.
 */
#include "ZVMyMsgListViewController.h"

#include "ZVMineApi.h"
#include "ZVNoticeListTableViewCell.h"

#include <QJsonArray>

ZVMyMsgListViewController::ZVMyMsgListViewController(QObject *parent)
    : ZVScreen(parent)
{
    addsLoadMoreRow = false;
}

void ZVMyMsgListViewController::viewDidLoad()
{
    ZVBasePullTableViewController::viewDidLoad();
    loadData();
}

ZVApiCall ZVMyMsgListViewController::pageCall(quint32 page, quint32 limit)
{
    return ZVMineApi::getMessage(page, limit);
}

QList<ZVTableRow> ZVMyMsgListViewController::rowsFromPage(const ZVReply &reply)
{
    QList<ZVTableRow> rows;
    for (const ZVNotice &notice : ZVMineApi::noticesFromPage(reply))
        rows.append(ZVNoticeListRowItem::itemWithNotice(notice));
    return rows;
}

Platform::TableViewCell *ZVMyMsgListViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *tableView, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(tableView, indexPath);
    if (row.itemAs<ZVNoticeListRowItem>()) {
        // The cast relies on this reuse identifier being used for notice cells alone.
        auto *cell = static_cast<ZVNoticeListTableViewCell *>(
            tableView->dequeueReusableCellWithIdentifier(ZVNoticeListTableViewCell::kReuseIdentifier));
        // Nothing to reuse yet: make a cell under the same identifier, so that it can be found
        // again later.
        if (!cell)
            cell = new ZVNoticeListTableViewCell(ZVNoticeListTableViewCell::kReuseIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(tableView, indexPath);
}
