#pragma once

#include "ZVApiCall.h"
#include "ZVBaseTableViewController.h"
#include "ZVLoadMoreRowItem.h"
#include "ZVLoadMoreTableViewCell.h"
#include "ZVRefreshTableHeaderView.h"
#include "ZVReply.h"

#include <QPointer>

// The list screen for lists the service hands out in pages: pull-to-refresh above the first
// row, a load-more row after the last, and page bookkeeping. A paging screen gives two things,
// the request for page N and the rows made from a page's reply:
//
//     ZVApiCall pageCall(quint32 page, quint32 limit) override
//     { return ZVPeopleApi::userNear(..., page, limit); }
//     QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override { ... }
//
// and the base sends it from loadData(), starts again from page 1 or appends after the rows it
// has, shows emptyText() when the first page is empty, and adds the load-more row while pages
// come back with rows (a screen without load-more sets addsLoadMoreRow false). A filter change
// sets page to 1 and calls loadData().
//
// How progress and failure show depends on tableRequestStatus: 0 (a first load or a plain
// reload) uses the base screen's panels; 1 (a pull) only the header; 2 (loading more) only the
// load-more row's spinner. Refreshes and load-mores fail silently.
class ZVBasePullTableViewController : public ZVBaseTableViewController, public ZVRefreshTableHeaderDelegate {
    Q_OBJECT
public:
    enum TableRequestStatus { StatusIdle = 0, StatusRefreshing = 1, StatusLoadingMore = 2 };
    static constexpr double kLoadMoreDelay = 0.1;

    explicit ZVBasePullTableViewController(QObject *parent = nullptr);
    ~ZVBasePullTableViewController() override;

    ZVRefreshTableHeaderView *refreshHeaderView() const { return m_refreshHeaderView; }
    ZVLoadMoreTableViewCell *loadMoreTableViewCell() const { return m_loadMoreTableViewCell; }

    // The page to ask for (from 1), rows per page, and what the running request is for.
    quint32 page = 1;
    quint32 pageSize = 20;
    qint32 tableRequestStatus = StatusIdle;

    void viewDidLoad() override;
    // Sends pageCall(page, pageSize), when the screen gives one.
    void loadData() override;

    // A pull let go past the threshold: page 1 again, shown only in the header. Hook.
    virtual void reloadTableViewDataSource();
    // The running load ended: back to idle, header closed.
    void doneLoadingTableViewData(Platform::TableView *tableView);

    void refreshTableHeaderDidTriggerRefresh(ZVRefreshTableHeaderView *view) override;
    bool refreshTableHeaderDataSourceIsLoading(ZVRefreshTableHeaderView *view) override;

    void scrollViewDidScroll(Platform::ScrollView *scrollView) override;
    void scrollViewDidEndDragging(Platform::ScrollView *scrollView, bool willDecelerate) override;

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    // The load-more trigger.
    void tableViewWillDisplayCellForRowAtIndexPath(
        Platform::TableView *tableView, Platform::TableViewCell *cell, const Platform::IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

    // The screen's one load-more cell, made on first use.
    ZVLoadMoreTableViewCell *loadMoreTableViewCellWithRowItem(const std::shared_ptr<ZVLoadMoreRowItem> &rowItem);
    void moreDataLoadDidStarted();
    void moreDataLoadDidStoped();

    // The sections without the trailing load-more section, if there is one.
    ZVTableSections itemsWithoutLoadMoreItem() const;
    // `items` becomes `sections`, with a load-more section after them when asked.
    void setItems(const ZVTableSections &sections, bool needLoadMoreItem);

    void requestDidStarted(ZVHTTPRequest *request) override;
    void requestDidFinished(ZVHTTPRequest *request) override;
    void requestDidFailed(ZVHTTPRequest *request) override;
    void requestDidCanceled(ZVHTTPRequest *request) override;

protected:
    // The request for one page; an invalid call (the default) leaves loading to the screen.
    virtual ZVApiCall pageCall(quint32 page, quint32 limit);
    // The rows of one page's reply.
    virtual QList<ZVTableRow> rowsFromPage(const ZVReply &reply);
    // The row shown alone when the first page has no rows; none when empty.
    virtual QString emptyText() const { return {}; }
    // After a page's rows are in the table.
    virtual void pageDidLoad(const ZVReply &reply) { (void)reply; }
    // Whether more pages are asked for with the load-more row.
    bool addsLoadMoreRow = true;

    // Lays a page's rows out as the paging recipe says.
    void showPage(const ZVReply &reply);

private:
    // Shared ending of finished, failed and cancelled requests; `base` is the base screen's way.
    template <typename BaseCall> void requestDidEnd(ZVHTTPRequest *request, BaseCall base);

    QPointer<ZVRefreshTableHeaderView> m_refreshHeaderView;
    QPointer<ZVLoadMoreTableViewCell> m_loadMoreTableViewCell;
};
