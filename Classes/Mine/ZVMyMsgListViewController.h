#pragma once

#include "ZVBasePullTableViewController.h"
#include "ui_ZVMyMsgListViewController.h"

// The user's notices, newest first: the first page only (no load-more row), reloaded by a pull.
class ZVMyMsgListViewController : public ZVScreen<Ui::ZVMyMsgListViewController, ZVBasePullTableViewController> {
    Q_OBJECT
public:
    explicit ZVMyMsgListViewController(QObject *parent = nullptr);

    // Loads page 1 once the table defaults are set.
    void viewDidLoad() override;

    // Shows a reply of Api/get_message as the first page.
    void showNotices(const ZVReply &reply)
    {
        page = 1;
        showPage(reply);
    }

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

protected:
    ZVApiCall pageCall(quint32 page, quint32 limit) override;
    QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override;
    QString emptyText() const override { return QStringLiteral("暂无消息"); }
};
