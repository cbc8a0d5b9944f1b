/*
 * Shows the user's appointments in a paged table with two sub-tabs. Selecting one through
 * setCurrentTab empties the table and starts again at page 1; pageCall then supplies the request
 * for the paging base, and rowsFromPage turns the reply into rows. The current tab number picks
 * both the request and the text for an empty list. Live events change the records behind the rows
 * in place, and a tapped row hands its shared record to the detail screen, so both screens work on
 * one object.
 */
#include "ZVAppointmentsListViewController.h"

#include "TableView.h"
#include "ZVAppointmentsApi.h"
#include "ZVAppointmentsDetailViewController.h"
#include "ZVLiveEvents.h"
#include "ZVMyAppointmentsListTableViewCell.h"
#include "ZVSettings.h"

#include <QJsonArray>

namespace {
const QString kCellIdentifier = QStringLiteral("ZVMyAppointmentsListTableViewCell");
} // namespace

ZVAppointmentsListViewController::ZVAppointmentsListViewController(
    ZVHomeNavigation *homeViewControllerDelegate, QObject *parent)
    : ZVScreen(parent)
    , m_homeViewControllerDelegate(homeViewControllerDelegate)
{
}

void ZVAppointmentsListViewController::viewDidLoad()
{
    ZVScreen::viewDidLoad();
    // Returning false leaves the event unclaimed, where the chat screen returns true for a message
    // it shows itself.
    ZVLiveEvents::shared()->subscribe(this, [this](const ZVLiveEvent &event) {
        updateRow(event);
        return false;
    });
}

void ZVAppointmentsListViewController::updateRow(const ZVLiveEvent &event)
{
    // The row of that appointment takes the new state; the rest of the list stays as it is.
    QList<Platform::IndexPath> changed;
    // The search goes on after a hit, so the same appointment standing in two rows is tried in
    // both. An index path takes the row first and the section second.
    for (qsizetype section = 0; section < items.size(); ++section) {
        const QList<ZVTableRow> &rows = items.at(section)->items;
        for (qsizetype row = 0; row < rows.size(); ++row) {
            auto item = rows.at(row).itemAs<ZVMyAppointmentsListRowItem>();
            if (item && item->appointments && event.applyTo(*item->appointments))
                changed.append(Platform::IndexPath(int(row), int(section)));
        }
    }
    if (!changed.isEmpty())
        tableView()->reloadRowsAtIndexPaths(changed);
}

void ZVAppointmentsListViewController::viewWillAppear(bool animated)
{
    ZVScreen::viewWillAppear(animated);
    // Back from details or from asking: always the first sub-tab, fetched again.
    setCurrentTab(0);
}

// The selected button is disabled so that a second tap can neither uncheck it nor fetch the list
// again. A value other than 0 or 1 leaves both buttons as they are, and pageCall then loads the
// same list as for 0.
void ZVAppointmentsListViewController::setCurrentTab(qint32 tab)
{
    m_currentTab = tab;
    if (tab == 0 || tab == 1) {
        ui.myDatingButton->setChecked(tab == 0);
        ui.myDatingButton->setEnabled(tab != 0);
        ui.datingMeButton->setChecked(tab == 1);
        ui.datingMeButton->setEnabled(tab != 1);
    }
    // The old rows go before the request is sent, so they never stand under the other sub-tab's
    // button while it runs. The page and status must be reset before loadData.
    items.clear();
    tableView()->reloadData();
    page = 1;
    tableRequestStatus = StatusIdle;
    loadData();
}

void ZVAppointmentsListViewController::doSwitchTab(QObject *sender)
{
    if (sender == ui.myDatingButton)
        setCurrentTab(0);
    else if (sender == ui.datingMeButton)
        setCurrentTab(1);
}

ZVApiCall ZVAppointmentsListViewController::pageCall(quint32 page, quint32 limit)
{
    const QString uid = ZVSettings::uid();
    return m_currentTab == 1 ? ZVAppointmentsApi::userDatingMe(uid, page, limit)
                             : ZVAppointmentsApi::userMyDating(uid, page, limit);
}

QList<ZVTableRow> ZVAppointmentsListViewController::rowsFromPage(const ZVReply &reply)
{
    QList<ZVTableRow> rows;
    for (const std::shared_ptr<ZVAppointments> &appointment : ZVAppointmentsApi::appointmentsFromPage(reply))
        rows.append(ZVMyAppointmentsListRowItem::itemWithPerson(appointment));
    return rows;
}

// Tests the tab in the same way as pageCall, so the text fits the list that was asked for.
QString ZVAppointmentsListViewController::emptyText() const
{
    return m_currentTab == 1 ? QStringLiteral("暂无约我的约会") : QStringLiteral("您暂未发起过约会");
}

// A failure on a later page also removes the pages already loaded.
void ZVAppointmentsListViewController::requestDidFailed(ZVHTTPRequest *request)
{
    ZVScreen::requestDidFailed(request);
    // Whatever failed, the list shows nothing rather than a part of it.
    items.clear();
    tableView()->reloadData();
}

Platform::TableViewCell *ZVAppointmentsListViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (row.itemAs<ZVMyAppointmentsListRowItem>()) {
        auto *cell = static_cast<ZVMyAppointmentsListTableViewCell *>(
            table->dequeueReusableCellWithIdentifier(kCellIdentifier));
        // Nothing to reuse yet: a new cell is made under the same identifier, which this class
        // uses for one cell type, as the cast above requires.
        if (!cell)
            cell = new ZVMyAppointmentsListTableViewCell(kCellIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    return ZVScreen::tableViewCellForRowAtIndexPath(table, indexPath);
}

double ZVAppointmentsListViewController::tableViewHeightForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    if (auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVMyAppointmentsListRowItem>())
        return item->rowHeight;
    return ZVScreen::tableViewHeightForRowAtIndexPath(table, indexPath);
}

void ZVAppointmentsListViewController::tableViewDidSelectRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    ZVScreen::tableViewDidSelectRowAtIndexPath(table, indexPath);
    // The item is null for a row that is not an appointment, and the home navigation is held
    // weakly and may be gone; either way the tap opens nothing.
    auto item = tableViewRowItemForRowAtIndexPath(table, indexPath).itemAs<ZVMyAppointmentsListRowItem>();
    ZVHomeNavigation *home = homeViewControllerDelegate();
    if (!item || !item->appointments || !home)
        return;
    home->pushViewController(new ZVAppointmentsDetailViewController(item->appointments), true);
}
