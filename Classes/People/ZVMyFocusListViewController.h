#pragma once

#include "IndexPath.h"
#include "ZVBasePullTableViewController.h"
#include "ZVMyFocusListRowItem.h"
#include "ZVMyFocusListTableViewCellDelegate.h"
#include "ui_ZVMyFocusListViewController.h"

class ZVMyFocusListTableViewCell;

// The people the user follows, the whole list in one reply (also on a pull). A left swipe on
// a row reveals its delete button, which unfollows the person without asking.
class ZVMyFocusListViewController : public ZVScreen<Ui::ZVMyFocusListViewController, ZVBasePullTableViewController>,
                                    public ZVMyFocusListTableViewCellDelegate {
    Q_OBJECT
public:
    explicit ZVMyFocusListViewController(QObject *parent = nullptr);

    // The row being unfollowed; invalid otherwise.
    Platform::IndexPath deletingIndexPath() const { return m_deletingIndexPath; }

    void viewDidLoad() override;

    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    void tableViewDidSelectRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

    void myFocusListTableViewCellWillShowDelButton(ZVMyFocusListTableViewCell *cell) override;
    void myFocusListTableViewCellDidPressDelete(ZVMyFocusListTableViewCell *cell) override;

    // The profile page a row opens (my account's page of any user).
    virtual Platform::ViewController *profileViewControllerForPerson(const ZVPerson &person);

protected:
    ZVApiCall pageCall(quint32 page, quint32 limit) override;
    QList<ZVTableRow> rowsFromPage(const ZVReply &reply) override;
    QString emptyText() const override { return QStringLiteral("您暂无关注的对象，快去关注吧"); }

private:
    void hideAllDelButtons();
    void removeUnfollowedRow(const std::shared_ptr<ZVMyFocusListRowItem> &item);

    Platform::IndexPath m_deletingIndexPath;
};
