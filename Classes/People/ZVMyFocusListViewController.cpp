/*
 * Lists the followed people and lets a row be swiped open to unfollow. A reply becomes row items,
 * which recycled cells show. The cells report back to this screen as their delegate: a cell about
 * to reveal its button first makes the others close, and a press on that button sends the delete
 * request. The row leaves the list only after that request has succeeded.
 */
#include "ZVMyFocusListViewController.h"

#include "NavigationController.h"
#include "ZVBaseNavigationController.h"
#include "ZVMyFocusListTableViewCell.h"
#include "ZVNavigator.h"
#include "ZVPeopleApi.h"

ZVMyFocusListViewController::ZVMyFocusListViewController(QObject *parent)
    : ZVScreen(parent)
{
    // The whole list comes in one reply.
    addsLoadMoreRow = false;
}

void ZVMyFocusListViewController::viewDidLoad()
{
    ZVBasePullTableViewController::viewDidLoad();
    loadData();
}

ZVApiCall ZVMyFocusListViewController::pageCall(quint32, quint32)
{
    return ZVPeopleApi::friendList();
}

QList<ZVTableRow> ZVMyFocusListViewController::rowsFromPage(const ZVReply &reply)
{
    QList<ZVTableRow> rows;
    for (const ZVPerson &person : ZVPeopleApi::peopleFromFriendList(reply))
        rows << ZVMyFocusListRowItem::itemWithPerson(person);
    return rows;
}

Platform::TableViewCell *ZVMyFocusListViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (!row.itemAs<ZVMyFocusListRowItem>())
        return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
    // The static_cast does no check at run time, so it relies on this identifier being given only
    // to ZVMyFocusListTableViewCell.
    auto *cell = static_cast<ZVMyFocusListTableViewCell *>(
        table->dequeueReusableCellWithIdentifier(ZVMyFocusListTableViewCell::kReuseIdentifier));
    if (!cell) {
        cell = new ZVMyFocusListTableViewCell();
        // Delegate and gesture rule are set once per cell, as a recycled cell keeps them.
        cell->setDelegate(this);
        // A sideways drag on a row is the row's swipe, not the stack's back gesture.
        if (auto *nav = qobject_cast<ZVBaseNavigationController *>(navigationController()); nav && nav->panGesture())
            nav->panGesture()->requireGestureRecognizerToFail(cell->swipeGesture());
    }
    // Needed for recycled cells too: it replaces the former person and hides a delete button left
    // open.
    cell->setRowItem(row);
    return cell;
}

void ZVMyFocusListViewController::hideAllDelButtons()
{
    for (Platform::TableViewCell *visible : tableView()->visibleCells()) {
        if (auto *cell = qobject_cast<ZVMyFocusListTableViewCell *>(visible); cell && cell->didShowDelButton())
            cell->hideDelButton();
    }
}

void ZVMyFocusListViewController::tableViewDidSelectRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    ZVBasePullTableViewController::tableViewDidSelectRowAtIndexPath(table, indexPath);
    const auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVMyFocusListRowItem>();
    if (!item)
        return;
    auto *cell = qobject_cast<ZVMyFocusListTableViewCell *>(table->cellForRowAtIndexPath(indexPath));
    // A tap on an open row only closes it. With another row open, the tap closes that one and
    // still opens the profile.
    if (cell && cell->didShowDelButton()) {
        cell->hideDelButton();
        return;
    }
    hideAllDelButtons();
    pushScreen(profileViewControllerForPerson(item->person));
}

Platform::ViewController *ZVMyFocusListViewController::profileViewControllerForPerson(const ZVPerson &person)
{
    return ZVNavigator::shared().profileScreen(person, false);
}

void ZVMyFocusListViewController::myFocusListTableViewCellWillShowDelButton(ZVMyFocusListTableViewCell *)
{
    // This must run before the calling cell marks its button as shown; called afterwards, it would
    // close that cell along with the others.
    hideAllDelButtons();
}

void ZVMyFocusListViewController::myFocusListTableViewCellDidPressDelete(ZVMyFocusListTableViewCell *cell)
{
    // The reply handler captures this shared pointer, so the item lives on and still identifies
    // the row even if the cell has been recycled for another person.
    const std::shared_ptr<ZVMyFocusListRowItem> item = cell ? cell->item() : nullptr;
    if (!item)
        return;
    m_deletingIndexPath = tableView()->indexPathForCell(cell);
    ZVSendOptions options;
    options.kind = QStringLiteral("delete");
    options.loadingText = QStringLiteral("正在删除关注");
    options.onFailure
        = failureWithoutRetry(QStringLiteral("网络请求失败"), [this] { m_deletingIndexPath = Platform::IndexPath(); });
    send(
        ZVPeopleApi::friendDel(item->person.personId),
        [this, item](const ZVReply &) {
            removeUnfollowedRow(item);
            m_deletingIndexPath = Platform::IndexPath();
        },
        std::move(options));
}

void ZVMyFocusListViewController::removeUnfollowedRow(const std::shared_ptr<ZVMyFocusListRowItem> &item)
{
    // Found by its item, not only by place: a reload may have moved or dropped the row meanwhile.
    for (int s = 0; s < items.size(); ++s) {
        const auto &section = items.at(s);
        if (!section)
            continue;
        for (int r = 0; r < section->items.size(); ++r) {
            // Compares pointers, not the people they hold; when no row has this very item, nothing
            // is removed.
            if (section->items.at(r).item() != item)
                continue;
            // The data goes before the table is told, so the row count already matches the
            // deletion. Removing r = 2 from five rows in section 0 leaves four items and animates
            // IndexPath(2, 0).
            section->items.removeAt(r);
            tableView()->deleteRowsAtIndexPaths({ Platform::IndexPath(r, s) }, Platform::TableView::RowAnimation::Left);
            // When the section's last row goes, the list is asked for afresh from the first page.
            if (section->items.isEmpty()) {
                page = 1;
                loadData();
            }
            return;
        }
    }
}
