/*
 * Finds or creates the screen's table, sizes it, and then answers its questions from `items`. The
 * count, row, header and footer methods go through sectionAt(), so a bad index or an empty section
 * entry yields zero rows, no view or a blank cell instead of a crash. A hand-placed table is kept
 * in shape by an event filter on its parent, which reapplies margins measured once in
 * viewDidLoad(). Nothing here reloads the table, so code that changes `items` has to do that
 * itself.
 */
#include "ZVBaseTableViewController.h"

#include "ZVSimpleStringTableViewCell.h"

#include <QEvent>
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
        // `items` is destroyed after this body, and sections delete their header and footer views
        // as they go, so the table must stop asking before that.
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

void ZVBaseTableViewController::viewDidLoad()
{
    QWidget *root = view();
    m_tableView = root->findChild<Platform::TableView *>(QStringLiteral("tableView"));
    // A table placed by hand keeps the layout's margins to its area whatever size the area
    // takes (under the status bar, above the tab bar), so its last row can always be reached.
    // They are read before the base moves the title bar and the content area.
    if (m_tableView && m_tableView->parentWidget() && !m_tableView->parentWidget()->layout()) {
        QWidget *area = m_tableView->parentWidget();
        const QRect frame = m_tableView->geometry();
        // QRect::right() and bottom() name the last pixel inside, hence the extra -1. In an area
        // 480 high, a table at y 44 and 387 high has bottom 430, giving margins of 44 and 49; if
        // the area grows to 568, the table becomes 475 high.
        m_tableMargins = QMargins(
            frame.left(), frame.top(), area->width() - frame.right() - 1, area->height() - frame.bottom() - 1);
        area->installEventFilter(this);
    }
    ZVBaseViewController::viewDidLoad();
    // Fitted directly as well, because Qt holds back resize events for a hidden widget until it is
    // shown.
    if (m_tableView && m_tableView->parentWidget() && !m_tableView->parentWidget()->layout())
        fitTableToArea();
    if (!m_tableView) {
        QWidget *host = contentView() ? contentView() : root;
        m_tableView = new Platform::TableView(host);
        m_tableView->setObjectName(QStringLiteral("tableView"));
        if (!host->layout()) {
            auto *layout = new QVBoxLayout(host);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        host->layout()->addWidget(m_tableView);
    }
    // Settle the layouts now, outermost first, so the table has its real size from here on.
    QList<QWidget *> chain;
    // Prepending while walking upwards puts `root` first and the table's parent last. An outer
    // layout must run before an inner one, since it decides the size the inner one divides.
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

void ZVBaseTableViewController::fitTableToArea()
{
    if (QWidget *area = m_tableView ? m_tableView->parentWidget() : nullptr)
        m_tableView->setGeometry(area->rect().marginsRemoved(m_tableMargins));
}

bool ZVBaseTableViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base filter. Comparing with the current
    // parent ignores resizes of other watched objects.
    if (event->type() == QEvent::Resize && m_tableView && watched == m_tableView->parentWidget())
        fitTableToArea();
    return ZVBaseViewController::eventFilter(watched, event);
}

std::shared_ptr<ZVBaseTableSectionItem> ZVBaseTableViewController::sectionAt(int section) const
{
    // The entry itself may also be null, so callers test the result even for a valid index.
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
        // The cast gives null both when no cell is waiting for reuse and when the waiting one has
        // another type; either way a new cell is made.
        auto *cell = tableView ? qobject_cast<ZVSimpleStringTableViewCell *>(
                         tableView->dequeueReusableCellWithIdentifier(kSimpleStringCellIdentifier))
                               : nullptr;
        if (!cell)
            cell = new ZVSimpleStringTableViewCell(kSimpleStringCellIdentifier);
        cell->setRowItem(row);
        return cell;
    }
    // Reached for an item row that no subclass handled and for a row that doesn't exist; the table
    // still gets a cell, just an empty one.
    Platform::TableViewCell *cell
        = tableView ? tableView->dequeueReusableCellWithIdentifier(kBlankCellIdentifier) : nullptr;
    return cell ? cell : new Platform::TableViewCell(kBlankCellIdentifier);
}

double ZVBaseTableViewController::tableViewHeightForRowAtIndexPath(
    Platform::TableView *tableView, const Platform::IndexPath &indexPath)
{
    const ZVTableRow row = tableViewRowItemForRowAtIndexPath(tableView, indexPath);
    // Text rows are measured from their text, item rows carry their own height, and a missing row
    // gets 40, so this order matches the cell choice above.
    if (row.isText())
        return ZVSimpleStringTableViewCell::heightForText(row.text());
    if (row.isItem())
        return row.item()->rowHeight;
    return kDefaultRowHeight;
}

QWidget *ZVBaseTableViewController::tableViewViewForHeaderInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    // The section keeps ownership; once the view has been deleted elsewhere, the QPointer reads as
    // null and the section simply has no header.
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
    // Taken from the view's current height, so a header must have its final size before the table
    // asks. Without a view the height is 0.
    return s && s->sectionHeaderView ? s->sectionHeaderView->height() : 0.0;
}

double ZVBaseTableViewController::tableViewHeightForFooterInSection(Platform::TableView *, int section)
{
    const auto s = sectionAt(section);
    return s && s->sectionFooterView ? s->sectionFooterView->height() : 0.0;
}

void ZVBaseTableViewController::tableViewDidSelectRowAtIndexPath(Platform::TableView *, const Platform::IndexPath &) { }
