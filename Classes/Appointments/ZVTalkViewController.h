#pragma once

#include "ZVAppointments.h"
#include "ZVBasePullTableViewController.h"
#include "ui_ZVTalkViewController.h"

#include <memory>

// The chat of one appointment: newest message at the bottom, older pages pulled in from the
// top (each page its own section, stacked above), one line to send.
class ZVTalkViewController : public ZVScreen<Ui::ZVTalkViewController, ZVBasePullTableViewController> {
    Q_OBJECT
public:
    explicit ZVTalkViewController(std::shared_ptr<ZVAppointments> appointments, QObject *parent = nullptr);

    const std::shared_ptr<ZVAppointments> &appointments() const { return m_appointments; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    // One page of history: page 1, or the next older one for a pull.
    void loadData() override;
    void reloadTableViewDataSource() override;

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

public Q_SLOTS:
    void doSendMsg();
    void doSend();

protected:
    // One page of history in place: page 1 alone, a later page above those shown.
    void showHistory(const ZVReply &reply, quint32 page);

private:
    std::shared_ptr<ZVAppointments> m_appointments;
};
