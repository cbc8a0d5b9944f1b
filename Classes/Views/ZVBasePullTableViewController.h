#pragma once

#include "ZVBaseTableViewController.h"
#include "ZVLoadMoreRowItem.h"
#include "ZVLoadMoreTableViewCell.h"
#include "ZVRefreshTableHeaderView.h"

#include <QPointer>

// The list screen for lists the service hands out in pages: pull-to-refresh above the first
// row, a load-more row after the last, and page bookkeeping. A paging screen:
//
//  1. loadData() calls the base and sends its list request with "page" = page and
//     "limit" = pageSize, stored in its request property;
//  2. requestDidFinished() calls the base first (the status is 0 again when it reads the
//     reply), checks the request is its current one and parses the rows;
//  3. starts from no sections when page < 2, else from itemsWithoutLoadMoreItem();
//  4. appends one section with the new rows (or, when there are none and there were no
//     sections before, the screen's empty-state text);
//  5. calls setItems(sections, <that section has a row>) and reloads the table.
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

private:
    // Shared ending of finished, failed and cancelled requests; `base` is the base screen's way.
    template <typename BaseCall> void requestDidEnd(BaseCall base);

    QPointer<ZVRefreshTableHeaderView> m_refreshHeaderView;
    QPointer<ZVLoadMoreTableViewCell> m_loadMoreTableViewCell;
};
