#pragma once

#include "TableView.h"
#include "ZVBaseTableSectionItem.h"
#include "ZVBaseViewController.h"
#include "ui_ZVBaseTableViewController.h"

#include <QPointer>

// The base of every list screen: a table (the layout's "tableView") driven by `items`, a list
// of sections of rows. A screen fills `items` and reloads the table; the base answers the
// table from that model. Each row-item class has its cell class, whose name is also the reuse
// identifier; a screen's cellForRow handles its own row items and leaves the rest to the base:
//
//     Platform::TableViewCell *ZVPersonListViewController::tableViewCellForRowAtIndexPath(
//         Platform::TableView *tableView, const Platform::IndexPath &indexPath)
//     {
//         const ZVTableRow row = tableViewRowItemForRowAtIndexPath(tableView, indexPath);
//         if (row.itemAs<ZVPersonListRowItem>()) {
//             auto *cell = static_cast<ZVPersonListTableViewCell *>(
//                 tableView->dequeueReusableCellWithIdentifier(QStringLiteral("ZVPersonListTableViewCell")));
//             if (!cell)
//                 cell = new ZVPersonListTableViewCell(QStringLiteral("ZVPersonListTableViewCell"));
//             cell->setRowItem(row);
//             return cell;
//         }
//         return ZVBasePullTableViewController::tableViewCellForRowAtIndexPath(tableView, indexPath);
//     }
//
// In a screen's layout the table is a widget named "tableView" promoted to Platform::TableView
// (customwidget: class Platform::TableView, extends QWidget, header TableView.h). A layout
// without one gets a table filling the content area (or the view); a screen with no layout of
// its own uses ZVBaseTableViewController.ui (title bar with titleLabel, table below). A table
// placed by hand keeps its layout margins to its area as the area is resized.
class ZVBaseTableViewController : public ZVBaseViewController,
                                  public Platform::TableViewDataSource,
                                  public Platform::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr double kDefaultRowHeight = 40.0;

    explicit ZVBaseTableViewController(QObject *parent = nullptr);
    ~ZVBaseTableViewController() override;

    Platform::TableView *tableView() const { return m_tableView; }

    // The sections in display order; a new screen has none.
    ZVTableSections items;

    void viewDidLoad() override;

    // The table's questions, answered from `items`.
    int numberOfSectionsInTableView(Platform::TableView *tableView) override;
    int tableViewNumberOfRowsInSection(Platform::TableView *tableView, int section) override;
    // The row at that place, or nothing when an index is out of range or the section is missing.
    ZVTableRow tableViewRowItemForRowAtIndexPath(Platform::TableView *tableView, const Platform::IndexPath &indexPath);
    Platform::TableViewCell *tableViewCellForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    double tableViewHeightForRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;
    QWidget *tableViewViewForHeaderInSection(Platform::TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(Platform::TableView *tableView, int section) override;
    double tableViewHeightForHeaderInSection(Platform::TableView *tableView, int section) override;
    double tableViewHeightForFooterInSection(Platform::TableView *tableView, int section) override;
    // Hook.
    void tableViewDidSelectRowAtIndexPath(
        Platform::TableView *tableView, const Platform::IndexPath &indexPath) override;

protected:
    // The table screen's own layout, for screens that bring none. Value-made, so a subclass
    // with a layout of its own finds these pointers empty rather than dangling.
    Ui::ZVBaseTableViewController baseTableUi {};
    void setupScreenUi(QWidget *root) override { baseTableUi.setupUi(root); }

    std::shared_ptr<ZVBaseTableSectionItem> sectionAt(int section) const;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTableToArea();

    QPointer<Platform::TableView> m_tableView;
    // The layout's margins around a table placed by hand in an area without a layout.
    QMargins m_tableMargins;
};
