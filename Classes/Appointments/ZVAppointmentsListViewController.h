#pragma once

#include "WeakRef.h"
#include "ZVBasePullTableViewController.h"
#include "ZVHomeNavigation.h"
#include "ZVLiveEvent.h"
#include "ui_ZVAppointmentsListViewController.h"

// The second home tab: the appointments the user asked for (sub-tab 0) and those asked of the
// user (sub-tab 1), fetched afresh on the first sub-tab every time the screen is shown.
class ZVAppointmentsListViewController
    : public ZVScreen<Ui::ZVAppointmentsListViewController, ZVBasePullTableViewController> {
    Q_OBJECT
public:
    explicit ZVAppointmentsListViewController(ZVHomeNavigation *homeViewControllerDelegate, QObject *parent = nullptr);

    ZVHomeNavigation *homeViewControllerDelegate() const { return m_homeViewControllerDelegate.get(); }
    qint32 currentTab() const { return m_currentTab; }
    // Selects a sub-tab and loads its first page.
    void setCurrentTab(qint32 tab);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // A live appointment event: the row of that appointment redraws with its new state.
    void updateRow(const ZVLiveEvent &event);

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    void requestDidFailed(ZVHTTPRequest *request) override;

public Q_SLOTS:
    void doSwitchTab(QObject *sender);

protected:
    ZVApiCall pageCall(quint32 page, quint32 limit) override;
    QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override;
    QString emptyText() const override;

private:
    Platform::WeakRef<ZVHomeNavigation> m_homeViewControllerDelegate;
    qint32 m_currentTab = 0;
};
