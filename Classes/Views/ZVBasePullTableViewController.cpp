/*
 * Turns paged requests into table sections, with one status number deciding how each load is
 * shown. A pull, or the display of the load-more cell, sets status and page, and loadData() then
 * sends the request. Its reply goes to showPage(), which rebuilds the sections and reloads the
 * table. Finished, failed and cancelled requests all pass through requestDidEnd(), which puts the
 * status back to idle. Status and page must be set before loadData() runs, since it reads both.
 */
#include "ZVBasePullTableViewController.h"

#include "Clock.h"

#include "ZVHTTPRequest.h"

namespace {
const QString kLoadMoreCellIdentifier = QStringLiteral("ZVLoadMoreTableViewCell");
const QString kPageKind = QStringLiteral("page");
} // namespace

ZVBasePullTableViewController::ZVBasePullTableViewController(QObject *parent)
    : ZVBaseTableViewController(parent)
{
}

ZVBasePullTableViewController::~ZVBasePullTableViewController()
{
    // The header is a subview of the table and can outlive this object, so its pointer back here
    // is cleared. The QPointer is empty if the header has already gone.
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
}

void ZVBasePullTableViewController::viewDidLoad()
{
    // The base finds or makes the table and settles its layout, so it has to run before the table
    // is measured below.
    ZVBaseTableViewController::viewDidLoad();
    page = 1;
    pageSize = 20;
    tableRequestStatus = StatusIdle;
    Platform::TableView *table = tableView();
    // Just above the first row, as big as the table, so a long pull never shows past its top.
    const QSize size(table->width(), table->height());
    auto *header = new ZVRefreshTableHeaderView(size);
    header->setDelegate(this);
    // A 320 by 480 table gets its header at y -480 with height 480, so the header's lower edge
    // meets the first row at 0.
    table->addSubview(header, QRectF(0, -size.height(), size.width(), size.height()));
    m_refreshHeaderView = header;
}

void ZVBasePullTableViewController::loadData()
{
    ZVBaseTableViewController::loadData();
    const ZVApiCall call = pageCall(page, pageSize);
    if (!call.isValid())
        return;
    ZVSendOptions options;
    // requestDidEnd() finds the page request again under this kind.
    options.kind = kPageKind;
    // A pull shows itself in the header and a load-more in its row; both fail silently.
    options.panels = tableRequestStatus == StatusIdle;
    send(
        call, [this](const ZVReply &reply) { showPage(reply); }, std::move(options));
}

ZVApiCall ZVBasePullTableViewController::pageCall(quint32, quint32)
{
    return {};
}

QList<ZVTableRow> ZVBasePullTableViewController::rowsFromPage(const ZVReply &)
{
    return {};
}

void ZVBasePullTableViewController::showPage(const ZVReply &reply)
{
    const QList<ZVTableRow> rows = rowsFromPage(reply);
    // Page 1 starts from nothing; later pages keep the earlier sections. With 20 rows on each of
    // pages 1 and 2 the list is 20 rows, 20 rows, load-more. An empty page 3 then adds an empty
    // section and no load-more row, which ends the paging.
    ZVTableSections sections = page < 2 ? ZVTableSections() : itemsWithoutLoadMoreItem();
    auto section = ZVBaseTableSectionItem::sectionItem();
    section->items = rows;
    if (rows.isEmpty() && sections.isEmpty()) {
        if (const QString text = emptyText(); !text.isEmpty())
            section->items.append(text);
    }
    sections.append(section);
    // The empty-state text counts as a row: page 2 is asked for once more.
    setItems(sections, addsLoadMoreRow && !section->items.isEmpty());
    tableView()->reloadData();
    pageDidLoad(reply);
}

void ZVBasePullTableViewController::reloadTableViewDataSource()
{
    // Set before loadData(), which reads the status to turn the panels off. Page 1 makes
    // showPage() replace the old rows.
    tableRequestStatus = StatusRefreshing;
    page = 1;
    loadData();
}

void ZVBasePullTableViewController::doneLoadingTableViewData(Platform::TableView *table)
{
    tableRequestStatus = StatusIdle;
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(table);
}

void ZVBasePullTableViewController::refreshTableHeaderDidTriggerRefresh(ZVRefreshTableHeaderView *)
{
    reloadTableViewDataSource();
}

bool ZVBasePullTableViewController::refreshTableHeaderDataSourceIsLoading(ZVRefreshTableHeaderView *)
{
    return tableRequestStatus == StatusRefreshing;
}

void ZVBasePullTableViewController::scrollViewDidScroll(Platform::ScrollView *scrollView)
{
    // Calls from a scroll view other than the table are ignored. An override has to call this one,
    // or the header no longer follows the pull.
    if (scrollView && scrollView == tableView() && m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void ZVBasePullTableViewController::scrollViewDidEndDragging(Platform::ScrollView *scrollView, bool)
{
    if (scrollView && scrollView == tableView() && m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

Platform::TableViewCell *ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (auto item = row.itemAs<ZVLoadMoreRowItem>())
        return loadMoreTableViewCellWithRowItem(item);
    return ZVBaseTableViewController::tableViewCellForRowAtIndexPath(table, indexPath);
}

double ZVBasePullTableViewController::tableViewHeightForRowAtIndexPath(
    Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(table, indexPath);
    if (auto item = row.itemAs<ZVLoadMoreRowItem>())
        return item->rowHeight;
    return ZVBaseTableViewController::tableViewHeightForRowAtIndexPath(table, indexPath);
}

void ZVBasePullTableViewController::tableViewWillDisplayCellForRowAtIndexPath(
    Platform::TableView *, Platform::TableViewCell *cell, const Platform::IndexPath &)
{
    // The pointer alone identifies the load-more cell, as the screen keeps just one. The idle test
    // stops a second display of it from raising page again while a refresh or load-more is under
    // way.
    if (!cell || cell != m_loadMoreTableViewCell || tableRequestStatus != StatusIdle)
        return;
    page += 1;
    tableRequestStatus = StatusLoadingMore;
    // loadData() reads page and status when the delay runs out, so both are set before scheduling.
    Platform::Clock::instance().schedule(
        kLoadMoreDelay, [this] { loadData(); }, this);
}

void ZVBasePullTableViewController::tableViewDidSelectRowAtIndexPath(Platform::TableView *, const Platform::IndexPath &)
{
}

ZVLoadMoreTableViewCell *ZVBasePullTableViewController::loadMoreTableViewCellWithRowItem(
    const std::shared_ptr<ZVLoadMoreRowItem> &rowItem)
{
    // The cell is kept here rather than taken from the table's reuse queue, so its spinner can be
    // reached while a request runs. Its item is set once, at creation. If the cell is deleted, the
    // QPointer empties and the next call makes a new one.
    if (!m_loadMoreTableViewCell) {
        m_loadMoreTableViewCell = new ZVLoadMoreTableViewCell(kLoadMoreCellIdentifier);
        m_loadMoreTableViewCell->setRowItem(rowItem);
    }
    return m_loadMoreTableViewCell;
}

void ZVBasePullTableViewController::moreDataLoadDidStarted()
{
    if (m_loadMoreTableViewCell)
        m_loadMoreTableViewCell->startActivityIndicator();
}

void ZVBasePullTableViewController::moreDataLoadDidStoped()
{
    if (m_loadMoreTableViewCell)
        m_loadMoreTableViewCell->stopActivityIndicator();
}

ZVTableSections ZVBasePullTableViewController::itemsWithoutLoadMoreItem() const
{
    // Works on a copy, so removing the last entry leaves `items` as it was until setItems() stores
    // a new list.
    ZVTableSections sections = items;
    if (!sections.isEmpty()) {
        const auto &last = sections.last();
        if (last && !last->items.isEmpty() && last->items.last().itemAs<ZVLoadMoreRowItem>())
            sections.removeLast();
    }
    return sections;
}

void ZVBasePullTableViewController::setItems(const ZVTableSections &sections, bool needLoadMoreItem)
{
    ZVTableSections list = sections;
    if (needLoadMoreItem) {
        auto section = ZVBaseTableSectionItem::sectionItem();
        section->items.append(ZVLoadMoreRowItem::item());
        list.append(section);
    }
    items = list;
}

void ZVBasePullTableViewController::requestDidStarted(ZVHTTPRequest *request)
{
    switch (tableRequestStatus) {
    case StatusRefreshing:
        dataLoadDidFinished();
        break;
    case StatusLoadingMore:
        dataLoadDidFinished();
        moreDataLoadDidStarted();
        break;
    default:
        ZVBaseTableViewController::requestDidStarted(request);
        break;
    }
}

// The three endings differ only in the base method to call, which comes in as a lambda and runs
// last, after the header and spinner are dealt with.
template <typename BaseCall> void ZVBasePullTableViewController::requestDidEnd(ZVHTTPRequest *request, BaseCall base)
{
    // Read before doneLoadingTableViewData() resets it; the last test needs the status the request
    // ended under.
    const qint32 status = tableRequestStatus;
    switch (status) {
    case StatusRefreshing:
        dataLoadDidFinished();
        // A refresh may have replaced a load-more in flight; its spinner has nothing left to show.
        moreDataLoadDidStoped();
        break;
    case StatusLoadingMore:
        dataLoadDidFinished();
        moreDataLoadDidStoped();
        break;
    default:
        break;
    }
    doneLoadingTableViewData(tableView());
    // A page sent by the base decided its panels when it went out; its reply reaches its rows
    // with the status back at 0. Other requests keep the panels of a first load only.
    if (status == StatusIdle || (request && request == sentRequest(kPageKind)))
        base();
}

void ZVBasePullTableViewController::requestDidFinished(ZVHTTPRequest *request)
{
    requestDidEnd(request, [&] { ZVBaseTableViewController::requestDidFinished(request); });
}

void ZVBasePullTableViewController::requestDidFailed(ZVHTTPRequest *request)
{
    requestDidEnd(request, [&] { ZVBaseTableViewController::requestDidFailed(request); });
}

void ZVBasePullTableViewController::requestDidCanceled(ZVHTTPRequest *request)
{
    requestDidEnd(request, [&] { ZVBaseTableViewController::requestDidCanceled(request); });
}
