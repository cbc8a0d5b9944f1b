/*
 * Answers the table's questions from `items`, the list of sections a screen fills before it
 * reloads the table. viewDidLoad() finds or creates the table, gives it its real size and only
 * then connects it to this object. Lookups go through sectionAt() and the row lookup built on it,
 * so a bad index gives an empty answer instead of a read past the end. Text rows get a string cell
 * and other rows a blank one, unless a subclass handles them first.
 */
#include "ZVBaseTableViewController.h"

#include "ZVSimpleStringTableViewCell.h"

#include <QLayout>
#include <QVBoxLayout>

namespace {
const QString kSimpleStringCellIdentifier = QStringLiteral("ZVSimpleStringTableViewCell");
const QString kBlankCellIdentifier = QStringLiteral("TableViewCell");
} // namespace

ZVBaseTableViewController::ZVBaseTableViewController(QObject *parent)
    : ZVBaseViewController(parent)
{
}

ZVBaseTableViewController::~ZVBaseTableViewController()
{
    // The view (and its table) outlives this part of the screen: nothing may call back into it.
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void ZVBaseTableViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    QWidget *root = view();
    // A table from the screen's layout is used as it is; one is made only when none has this name.
    m_tableView = root->findChild<Platform::TableView *>(QStringLiteral("tableView"));
    if (!m_tableView) {
        QWidget *host = contentView() ? contentView() : root;
        m_tableView = new Platform::TableView(host);
        m_tableView->setObjectName(QStringLiteral("tableView"));
        // A host that already has a layout keeps it, and the table is added to that layout.
        if (!host->layout()) {
            auto *layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        host->layout()->addWidget(m_tableView);
    }
    // Settle the layouts now, outermost first, so the table has its real size from here on.
    QList<QWidget *> chain;
    // Walks up from the table's parent to the screen's view. A table inside a content area gives
    // the list view, content area. An inner layout activated before its outer one would divide up
    // a size that is about to change.
    for (QWidget *w = m_tableView->parentWidget(); w; w = w->parentWidget()) {
        chain.prepend(w);
        if (w == root)
            break;
    }
    for (QWidget *w : chain)
        if (w->layout())
            w->layout()->activate();

    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(Platform::TableView::SeparatorStyle::None);
}

std::shared_ptr<ZVBaseTableSectionItem> ZVBaseTableViewController::sectionAt(int section) const
{
    // With 3 sections, 0 to 2 are valid. The list can also hold a null entry, so callers test the
    // result in either case.
    if (section < 0 || section >= items.size())
        return nullptr;
    return items.at(section);
}

int ZVBaseTableViewController::numberOfSectionsInTableView(Platform::TableView *)
{
    return int(items.size());
}

int ZVBaseTableViewController::tableViewNumberOfRowsInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    return s ? int(s->items.size()) : 0;
}

ZVTableRow ZVBaseTableViewController::tableViewRowItemForRowAtIndexPath(
    Platform::TableView *, const Platform::IndexPath &indexPath)
{
    // An empty row is neither text nor item: it gets a blank cell of the default height.
    const auto s = sectionAt(indexPath.section());
    if (!s || indexPath.row() < 0 || indexPath.row() >= s->items.size())
        return ZVTableRow();
    return s->items.at(indexPath.row());
}

Platform::TableViewCell *ZVBaseTableViewController::tableViewCellForRowAtIndexPath(
    Platform::TableView *tableView, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(tableView, indexPath);
    if (row.isText()) {
        auto *cell = tableView ? qobject_cast<ZVSimpleStringTableViewCell *>(
                         tableView->dequeueReusableCellWithIdentifier(kSimpleStringCellIdentifier))
                               : nullptr;
        // The reuse queue has nothing to give at first, and a null table has no queue, so a cell
        // is made here. setRowItem() follows in both cases, since a reused cell still shows its
        // former row.
        if (!cell)
            cell = new ZVSimpleStringTableViewCell(kSimpleStringCellIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    Platform::TableViewCell *cell
        = tableView ? tableView->dequeueReusableCellWithIdentifier(kBlankCellIdentifier) : nullptr;
    // Rows no subclass has handled still get a cell, so the table is not handed a null pointer.
    return cell ? cell : new Platform::TableViewCell(kBlankCellIdentifier);
}

double ZVBaseTableViewController::tableViewHeightForRowAtIndexPath(
    Platform::TableView *tableView, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(tableView, indexPath);
    // Text rows are measured from their string, so a long text can get a taller row; item rows
    // carry their own height.
    if (row.isText())
        return ZVSimpleStringTableViewCell::heightForText(row.text());
    if (row.isItem())
        return row.item()->rowHeight;
    return kDefaultRowHeight;
}

QWidget *ZVBaseTableViewController::tableViewViewForHeaderInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    return s ? s->sectionHeaderView.data() : nullptr;
}

QWidget *ZVBaseTableViewController::tableViewViewForFooterInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    return s ? s->sectionFooterView.data() : nullptr;
}

double ZVBaseTableViewController::tableViewHeightForHeaderInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    // The height is read from the view itself, so a section without a header view takes up no
    // space.
    return s && s->sectionHeaderView ? s->sectionHeaderView->height() : 0.0;
}

double ZVBaseTableViewController::tableViewHeightForFooterInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    return s && s->sectionFooterView ? s->sectionFooterView->height() : 0.0;
}

void ZVBaseTableViewController::tableViewDidSelectRowAtIndexPath(Platform::TableView *, const Platform::IndexPath &) { }
