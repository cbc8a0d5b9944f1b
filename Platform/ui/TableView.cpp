/*
 * Keeps a scrolling list's row geometry as running offsets and gives live cells only to the rows
 * in view. Reloads and row deletions first rebuild the geometry from the data source and delegate,
 * then set the content size, then run the pass that pools cells gone out of sight and obtains
 * cells for new rows. Scrolling only repeats that last pass. Delegate and data source calls can
 * re-enter the table or destroy it, so a generation counter marks layouts as outdated and guarded
 * pointers are checked after callbacks. Deletions can animate by blending each surviving cell from
 * its old frame to its new one.
 */
#include "TableView.h"

#include "Animation.h"

#include <QGraphicsOpacityEffect>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <set>

namespace Platform {

namespace {
// One key for both starting and stopping the row animation, so a stop finds the animation that a
// deletion began.
const QString kRowAnimationKey = QStringLiteral("TableViewRows");

// Heights from a delegate are taken only when they make sense.
double sane(double h)
{
    // NaN, infinite, zero and negative heights all become 0, so -5 gives 0. Offsets therefore
    // never decrease down the list, which the binary searches over sections and rows depend on.
    return std::isfinite(h) && h > 0 ? h : 0.0;
}

QRectF lerpRect(const QRectF &a, const QRectF &b, double t)
{
    return QRectF(Animation::lerp(a.x(), b.x(), t), Animation::lerp(a.y(), b.y(), t),
        Animation::lerp(a.width(), b.width(), t), Animation::lerp(a.height(), b.height(), t));
}
} // namespace

TableView::TableView(QWidget *parent)
    : ScrollView(parent)
{
    setAlwaysBounceVertical(true);
    setBackgroundColor(Qt::white);
}

TableView::~TableView()
{
    // Header and footer views belong to whoever made them: hand them back instead of deleting.
    releaseSupplementaryViews();
}

// The pointer is stored twice: here for the row calls and in the base class for the scroll calls.
// Both must be set together or the two kinds of call would go to different objects.
void TableView::setDelegate(TableViewDelegate *delegate)
{
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

// A section out of range counts as having no rows, which is what lets isValidRow test the section
// and the row in one comparison.
int TableView::numberOfRowsInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return 0;
    return int(m_sections[size_t(section)].rowTops.size());
}

bool TableView::isValidRow(const IndexPath &indexPath) const
{
    return indexPath.isValid() && indexPath.row() < numberOfRowsInSection(indexPath.section());
}

// The rectangle is in content coordinates and comes from the stored layout, so it also works for
// rows that have no cell. An invalid path gives a null rectangle, which scrollToRowAtIndexPath
// uses as its sign to do nothing.
QRectF TableView::rectForRowAtIndexPath(const IndexPath &indexPath) const
{
    if (!isValidRow(indexPath))
        return QRectF();
    const Section &s = m_sections[size_t(indexPath.section())];
    return QRectF(0, s.rowTops[size_t(indexPath.row())], width(), s.rowHeights[size_t(indexPath.row())]);
}

QRectF TableView::rectForHeaderInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return QRectF();
    const Section &s = m_sections[size_t(section)];
    return QRectF(0, s.top, width(), s.headerHeight);
}

QRectF TableView::rectForFooterInSection(int section) const
{
    if (section < 0 || section >= numberOfSections())
        return QRectF();
    const Section &s = m_sections[size_t(section)];
    return QRectF(0, s.footerTop(), width(), s.footerHeight);
}

// Two binary searches, first for the section and then for the row. Points on a header, on a
// footer, beside the list or past its end give an invalid path.
IndexPath TableView::indexPathForRowAtPoint(const QPointF &p) const
{
    if (p.x() < 0 || p.x() >= width())
        return IndexPath();
    const double y = p.y();
    // Finds the first section whose bottom lies below y. A section's bottom edge belongs to the
    // next section, so two neighbours never both claim a point.
    auto sit
        = std::partition_point(m_sections.begin(), m_sections.end(), [y](const Section &s) { return s.bottom() <= y; });
    if (sit == m_sections.end() || y < sit->top)
        return IndexPath();
    const auto &tops = sit->rowTops;
    // Finds the first row that starts after y; the row before it is the candidate. With tops 0,
    // 44, 88 and y = 50 this points at 88, so the row is 1.
    auto rit = std::upper_bound(tops.begin(), tops.end(), y);
    if (rit == tops.begin())
        return IndexPath();
    const size_t r = size_t(rit - tops.begin()) - 1;
    // The last row has no successor to bound it, so its height must be checked, or a point on the
    // footer would count as that row.
    if (y >= tops[r] + sit->rowHeights[r])
        return IndexPath();
    return IndexPath(int(r), int(sit - m_sections.begin()));
}

TableViewCell *TableView::cellForRowAtIndexPath(const IndexPath &indexPath) const
{
    auto it = m_visible.find(indexPath);
    return it == m_visible.end() ? nullptr : it->second;
}

// Searches linearly, which is cheap because the map holds only the rows in view. A cell that is
// pooled or sliding out after a deletion is not in the map and gives an invalid path.
IndexPath TableView::indexPathForCell(const TableViewCell *cell) const
{
    for (const auto &[path, c] : m_visible)
        if (c == cell)
            return path;
    return IndexPath();
}

QList<TableViewCell *> TableView::visibleCells() const
{
    QList<TableViewCell *> cells;
    cells.reserve(qsizetype(m_visible.size()));
    for (const auto &entry : m_visible)
        cells.append(entry.second);
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const
{
    QList<IndexPath> paths;
    paths.reserve(qsizetype(m_visible.size()));
    for (const auto &entry : m_visible)
        paths.append(entry.first);
    return paths;
}

int TableView::reusableCellCount() const
{
    int n = 0;
    for (const auto &cells : m_pool)
        n += int(cells.size());
    return n;
}

// Takes the most recently pooled cell and resets it through prepareForReuse. Null means the data
// source has to make a new cell. The cell leaves the pool here, so two rows cannot be given the
// same one.
TableViewCell *TableView::dequeueReusableCellWithIdentifier(const QString &identifier)
{
    auto it = m_pool.find(identifier);
    if (it == m_pool.end() || it->empty())
        return nullptr;
    TableViewCell *cell = it->back();
    it->pop_back();
    cell->prepareForReuse();
    return cell;
}

// Only the cells in view are changed here; the others pick up the style in configureCell when
// their row is next shown.
void TableView::setSeparatorStyle(SeparatorStyle style)
{
    m_separatorStyle = style;
    for (const auto &entry : m_visible)
        entry.second->setSeparatorVisible(style == SeparatorStyle::SingleLine);
}

// Asks for all counts and heights again and stacks them from y = 0. With a header of 30, two rows
// of 44 and a footer of 10, the rows start at 30 and 74, the footer at 118, and the next section
// at 128. Cells are not touched, so callers must run updateVisibleCells afterwards.
void TableView::rebuildLayout()
{
    m_sections.clear();
    TableViewDataSource *ds = dataSource();
    if (!ds) {
        m_headers.resize(0);
        m_footers.resize(0);
        return;
    }
    TableViewDelegate *dg = delegate();
    const int sectionCount = std::max(0, ds->numberOfSectionsInTableView(this));
    m_sections.reserve(size_t(sectionCount));
    double y = 0;
    for (int s = 0; s < sectionCount; ++s) {
        Section sec;
        sec.top = y;
        sec.headerHeight = dg ? sane(dg->tableViewHeightForHeaderInSection(this, s)) : 0.0;
        sec.footerHeight = dg ? sane(dg->tableViewHeightForFooterInSection(this, s)) : 0.0;
        const int rows = std::max(0, ds->tableViewNumberOfRowsInSection(this, s));
        sec.rowTops.reserve(size_t(rows));
        sec.rowHeights.reserve(size_t(rows));
        double ry = sec.rowsTop();
        for (int r = 0; r < rows; ++r) {
            const double h = dg ? sane(dg->tableViewHeightForRowAtIndexPath(this, IndexPath(r, s))) : sane(m_rowHeight);
            sec.rowTops.push_back(ry);
            sec.rowHeights.push_back(h);
            ry += h;
        }
        y = sec.bottom();
        m_sections.push_back(std::move(sec));
    }
    // Header and footer views are stored by section number. While the number of sections stays the
    // same they are kept; when it changes they are handed back before the lists are resized, since
    // the old slots no longer match.
    if (m_headers.size() != m_sections.size()) {
        releaseSupplementaryViews();
        m_headers.resize(m_sections.size());
        m_footers.resize(m_sections.size());
    }
}

void TableView::updateContentSize()
{
    const double total = m_sections.empty() ? 0.0 : m_sections.back().bottom();
    setContentSize(QSizeF(width(), total));
}

void TableView::reloadData()
{
    // Raised first, so that an updateVisibleCells pass already running further up the stack sees
    // that its row list is outdated and starts over.
    ++m_generation;
    stopRowAnimation();
    setHighlightedRow(IndexPath());
    m_selected = IndexPath();
    // The map is emptied before any cell is pooled or any delegate called, so a callback that asks
    // for visible cells does not find ones already given back.
    auto shown = std::move(m_visible);
    m_visible.clear();
    for (const auto &[path, cell] : shown)
        enqueueCell(cell);
    // Cells without a reuse identifier were scheduled for deletion just above, but deleteLater
    // waits for the event loop, so the pointers can still be passed to the delegate.
    for (const auto &[path, cell] : shown)
        endDisplaying(cell, path);
    releaseSupplementaryViews();
    rebuildLayout();
    updateContentSize();
    updateVisibleCells();
    positionSubviews();
}

void TableView::reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths)
{
    const int sectionsBefore = numberOfSections();
    TableViewDataSource *ds = dataSource();
    // Without a data source, or with a different number of sections, the given paths cannot be
    // matched to the stored layout, so everything is reloaded.
    if (!ds || ds->numberOfSectionsInTableView(this) != sectionsBefore) {
        reloadData();
        return;
    }
    stopRowAnimation();
    ++m_generation;
    for (const IndexPath &path : indexPaths) {
        // Rows out of view have no cell to replace and are skipped, as is a path listed twice,
        // since its cell has gone from the map by then. updateVisibleCells later sees the removed
        // rows as missing and asks for fresh cells.
        auto it = m_visible.find(path);
        if (it == m_visible.end())
            continue;
        TableViewCell *cell = it->second;
        m_visible.erase(it);
        enqueueCell(cell);
        endDisplaying(cell, path);
    }
    rebuildLayout();
    updateContentSize();
    updateVisibleCells();
    positionSubviews();
}

void TableView::layoutSubviews()
{
    updateVisibleCells();
    positionSubviews();
}

void TableView::resizeEvent(QResizeEvent *event)
{
    // Row heights do not depend on the table's width, so a new width changes only the content size
    // and not the stored offsets.
    if (event->size().width() != event->oldSize().width())
        updateContentSize();
    ScrollView::resizeEvent(event);
}

// During a deletion the frame lies between the cell's recorded start and its row's place in the
// new layout: from y = 132 to y = 88, progress 0.5 gives 110. Cells with no recorded start go
// straight to their target.
QRectF TableView::cellFrame(TableViewCell *cell, const IndexPath &indexPath) const
{
    const QRectF target = rectForRowAtIndexPath(indexPath);
    if (m_rowsAnimating) {
        auto it = m_animatedFrom.find(cell);
        if (it != m_animatedFrom.end())
            return lerpRect(it->second, target, m_rowProgress);
    }
    return target;
}

void TableView::configureCell(TableViewCell *cell, const IndexPath &indexPath)
{
    cell->setSeparatorVisible(m_separatorStyle == SeparatorStyle::SingleLine);
    cell->setSelected(indexPath == m_selected);
}

// Always returns a cell, making a plain one if the data source gives none. The cell is also taken
// out of the visible map, the pool and the leaving list, so that it has one role at a time; left
// in the pool, it could be handed to a second row while on screen.
TableViewCell *TableView::obtainCell(const IndexPath &indexPath)
{
    TableViewCell *cell = nullptr;
    if (TableViewDataSource *ds = dataSource())
        cell = ds->tableViewCellForRowAtIndexPath(this, indexPath);
    if (!cell)
        cell = new TableViewCell(QString());
    // A data source that hands out a cell still in use elsewhere loses it there.
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
        if (it->second == cell) {
            m_visible.erase(it);
            break;
        }
    }
    auto pooled = m_pool.find(cell->reuseIdentifier());
    if (pooled != m_pool.end())
        std::erase(*pooled, cell);
    std::erase_if(m_leaving, [cell](const LeavingCell &l) { return l.cell == cell; });
    return cell;
}

// Clears what the cell carried from its last use: highlight, fade effect and animation start.
// Setting a null effect makes Qt delete the old one, so a faded cell does not come back
// transparent. A pooled cell stays a hidden subview.
void TableView::enqueueCell(TableViewCell *cell)
{
    cell->hide();
    cell->setHighlighted(false);
    cell->setGraphicsEffect(nullptr);
    m_animatedFrom.erase(cell);
    if (cell->reuseIdentifier().isEmpty()) {
        // Nobody can ask for it again.
        removeSubview(cell);
        cell->deleteLater();
        return;
    }
    m_pool[cell->reuseIdentifier()].push_back(cell);
}

// Callers take the cell out of the visible map before calling this, so a delegate that looks the
// row up no longer gets the departing cell.
void TableView::endDisplaying(TableViewCell *cell, const IndexPath &indexPath)
{
    if (TableViewDelegate *dg = delegate())
        dg->tableViewDidEndDisplayingCellForRowAtIndexPath(this, cell, indexPath);
}

// Matches the live cells to the visible part of the content: work out the rows wanted, pool the
// rest, fetch what is missing, then place headers and footers. Callbacks run in the middle of
// this, so each stage checks whether the table still exists or its layout has changed.
void TableView::updateVisibleCells()
{
    // A nested call, for example from a delegate that reloads, only leaves a request. The outer
    // pass then runs again, so the map is not changed under its loops.
    if (m_updatingCells) {
        m_updateAgain = true;
        return;
    }
    m_updatingCells = true;
    QPointer<TableView> self(this);
    // Limits the loop to eight passes, so callbacks that change the layout every time cannot keep
    // it running forever.
    int passes = 0;
    do {
        m_updateAgain = false;
        const quint64 generation = m_generation;
        const QRectF visible = visibleContentRect();
        const double top = visible.top();
        const double bottom = visible.bottom();

        // The rows in sight, in order.
        std::vector<IndexPath> wanted;
        if (height() > 0) {
            auto sit = std::partition_point(
                m_sections.begin(), m_sections.end(), [top](const Section &s) { return s.bottom() <= top; });
            for (; sit != m_sections.end() && sit->top < bottom; ++sit) {
                const auto &tops = sit->rowTops;
                auto rit = std::upper_bound(tops.begin(), tops.end(), top);
                // Starts at the row containing the top edge: with tops 0, 44, 88 and top = 50 that
                // is row 1. If the edge lies above the section's first row, it starts at row 0.
                size_t r = rit == tops.begin() ? 0 : size_t(rit - tops.begin()) - 1;
                for (; r < tops.size() && tops[r] < bottom; ++r) {
                    // Rows of zero height get no cell, and a row that only touches the top edge is
                    // not counted as visible.
                    if (sit->rowHeights[r] > 0 && tops[r] + sit->rowHeights[r] > top)
                        wanted.emplace_back(int(r), int(sit - m_sections.begin()));
                }
            }
        }

        // Rows gone out of sight give their cells back.
        std::vector<std::pair<IndexPath, TableViewCell *>> removed;
        for (auto it = m_visible.begin(); it != m_visible.end();) {
            // Works because wanted was filled section by section and row by row, so it is already
            // sorted.
            if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
                removed.emplace_back(it->first, it->second);
                it = m_visible.erase(it);
            } else {
                ++it;
            }
        }
        // All cells are pooled before the first delegate call, so a callback sees the removal
        // complete. The callback may delete the table, hence the check after each one.
        for (const auto &entry : removed)
            enqueueCell(entry.second);
        for (const auto &entry : removed) {
            endDisplaying(entry.second, entry.first);
            if (!self)
                return;
        }
        // A callback has replaced the layout, so wanted no longer describes it. The continue jumps
        // to the loop condition, which starts a new pass.
        if (generation != m_generation) {
            m_updateAgain = true;
            continue;
        }

        // Rows come into sight get theirs.
        std::vector<std::pair<IndexPath, TableViewCell *>> shown;
        for (const IndexPath &path : wanted) {
            auto it = m_visible.find(path);
            if (it != m_visible.end()) {
                setSubviewFrame(it->second, cellFrame(it->second, path));
                continue;
            }
            TableViewCell *cell = obtainCell(path);
            if (!self)
                return;
            // The data source reloaded the table while supplying this cell. Its path belongs to
            // the old layout, so the cell goes to the pool instead of the map.
            if (generation != m_generation) {
                enqueueCell(cell);
                m_updateAgain = true;
                break;
            }
            configureCell(cell, path);
            if (m_rowsAnimating) {
                // A row pulled into sight by the rows closing up comes from where it was.
                int oldRow = path.row();
                // Turns the new row number back into the old one by stepping over each deleted row
                // at or before it. With rows 1 and 2 deleted, new row 1 becomes 2 and then 3, so
                // the cell starts where old row 3 was. The deleted rows must be in ascending order
                // for this to work.
                auto deleted = m_deletedRows.find(path.section());
                if (deleted != m_deletedRows.end())
                    for (int d : deleted->second)
                        if (d <= oldRow)
                            ++oldRow;
                const size_t s = size_t(path.section());
                if (s < m_oldSections.size() && size_t(oldRow) < m_oldSections[s].rowTops.size())
                    m_animatedFrom[cell] = QRectF(0, m_oldSections[s].rowTops[size_t(oldRow)], width(),
                        m_oldSections[s].rowHeights[size_t(oldRow)]);
            }
            m_visible[path] = cell;
            addSubview(cell, cellFrame(cell, path));
            cell->show();
            shown.emplace_back(path, cell);
        }
        if (m_updateAgain)
            continue;
        // Delegates are told only after the loop has placed its cells, so a callback can look up
        // other rows. An earlier callback may have given a row another cell; such entries are
        // skipped.
        for (const auto &[path, cell] : shown) {
            if (generation != m_generation) {
                m_updateAgain = true;
                break;
            }
            if (cellForRowAtIndexPath(path) != cell)
                continue;
            if (TableViewDelegate *dg = delegate())
                dg->tableViewWillDisplayCellForRowAtIndexPath(this, cell, path);
            if (!self)
                return;
        }
        if (!m_updateAgain)
            updateSupplementaryViews(visible);
    } while (m_updateAgain && ++passes < 8);
    m_updatingCells = false;
}

// Visits the sections in view plus those of the previous pass that have left it. If the last pass
// covered sections 2 to 4 and this one covers 4 to 6, sections 2 and 3 are visited once more so
// that their views get hidden.
void TableView::updateSupplementaryViews(const QRectF &visible)
{
    const size_t n = std::min({ m_sections.size(), m_headers.size(), m_footers.size() });
    // Only the sections in sight may show their views, and only those of the last pass may have
    // views to hide: a long list of sections costs what one screen of them costs.
    const double top = visible.top();
    const double bottom = visible.bottom();
    const auto begin = m_sections.begin();
    const size_t first = size_t(std::partition_point(begin, begin + qsizetype(n), [top](const Section &s) {
        return s.bottom() <= top;
    }) - begin);
    size_t last = first;
    while (last < n && m_sections[last].top < bottom)
        ++last;
    const auto place = [&](size_t s) {
        const Section &sec = m_sections[s];
        placeSupplementary(m_headers, int(s), true, QRectF(0, sec.top, width(), sec.headerHeight), visible);
        placeSupplementary(m_footers, int(s), false, QRectF(0, sec.footerTop(), width(), sec.footerHeight), visible);
    };
    for (size_t s = m_supplementaryFirst; s < std::min(m_supplementaryLast, n); ++s)
        if (s < first || s >= last)
            place(s);
    for (size_t s = first; s < last; ++s)
        place(s);
    m_supplementaryFirst = first;
    m_supplementaryLast = last;
}

void TableView::placeSupplementary(
    std::vector<SupplementaryView> &views, int section, bool header, const QRectF &rect, const QRectF &visible)
{
    SupplementaryView &sv = views[size_t(section)];
    // Tested for each header and footer separately, because a section can be in view while its
    // header has scrolled away.
    if (!(rect.height() > 0 && rect.intersects(visible))) {
        if (sv.view && !sv.view->isHidden())
            sv.view->hide();
        return;
    }
    // Asked once, when the view first comes into sight, and a null answer is remembered too. The
    // flag is cleared when the views are released, so a reload asks again.
    if (!sv.asked) {
        sv.asked = true;
        if (TableViewDelegate *dg = delegate())
            sv.view = header ? dg->tableViewViewForHeaderInSection(this, section)
                             : dg->tableViewViewForFooterInSection(this, section);
    }
    if (!sv.view)
        return;
    addSubview(sv.view, rect);
    sv.view->show();
}

void TableView::releaseSupplementaryViews()
{
    m_supplementaryFirst = m_supplementaryLast = 0;
    for (auto *list : { &m_headers, &m_footers }) {
        for (SupplementaryView &sv : *list) {
            // A view that has been deleted or moved to another parent is left alone; only views
            // still held by this table are hidden and detached.
            if (sv.view && sv.view->parentWidget() == this) {
                removeSubview(sv.view);
                sv.view->hide();
                sv.view->setParent(nullptr);
            }
            sv = SupplementaryView();
        }
    }
}

void TableView::deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation)
{
    if (indexPaths.isEmpty())
        return;
    // The set drops duplicate paths, which would otherwise spoil the row counts below, and puts
    // the rest in ascending order.
    const std::set<IndexPath> deleted(indexPaths.begin(), indexPaths.end());
    TableViewDataSource *ds = dataSource();
    bool consistent = ds != nullptr;
    for (const IndexPath &p : deleted)
        consistent = consistent && isValidRow(p);
    if (consistent && ds->numberOfSectionsInTableView(this) != numberOfSections())
        consistent = false;
    for (int s = 0; consistent && s < numberOfSections(); ++s) {
        const auto gone
            = std::count_if(deleted.begin(), deleted.end(), [s](const IndexPath &p) { return p.section() == s; });
        // The data source must already have removed the rows: with 10 rows here and 2 of them
        // deleted, it has to report 8.
        consistent = ds->tableViewNumberOfRowsInSection(this, s) == numberOfRowsInSection(s) - int(gone);
    }
    if (!consistent) {
        reloadData();
        return;
    }

    // Completes any earlier removal first, because both would use the same leaving cells, start
    // frames and old layout.
    stopRowAnimation();
    ++m_generation;
    setHighlightedRow(IndexPath());
    m_deletedRows.clear();
    for (const IndexPath &p : deleted)
        m_deletedRows[p.section()].push_back(p.row()); // ascending: the set is ordered
    // Gives a surviving row its new number by subtracting the deleted rows before it: with 1 and 2
    // deleted, old row 3 becomes 1. Not meant for deleted rows, which callers sort out first.
    auto shifted = [this](const IndexPath &p) {
        const auto &rows = m_deletedRows[p.section()];
        const auto before = std::lower_bound(rows.begin(), rows.end(), p.row()) - rows.begin();
        return IndexPath(p.row() - int(before), p.section());
    };
    if (m_selected.isValid())
        m_selected = deleted.count(m_selected) ? IndexPath() : shifted(m_selected);

    const bool animate = animation != RowAnimation::None;
    m_rowAnimation = animation == RowAnimation::Automatic ? RowAnimation::Fade : animation;
    std::map<IndexPath, TableViewCell *> kept;
    std::vector<std::pair<IndexPath, TableViewCell *>> gone;
    // Surviving cells are kept under their new paths, so they are not requested again. Their
    // current frames become the starting points of the animation.
    for (const auto &[path, cell] : m_visible) {
        if (deleted.count(path)) {
            gone.emplace_back(path, cell);
        } else {
            kept[shifted(path)] = cell;
            if (animate)
                m_animatedFrom[cell] = subviewFrame(cell);
        }
    }
    m_visible = std::move(kept);
    // Must be copied before rebuildLayout replaces it; rows pulled into view during the animation
    // take their starting positions from this copy.
    m_oldSections = m_sections;
    m_rowsAnimating = animate;
    m_rowProgress = animate ? 0.0 : 1.0;
    for (const auto &[path, cell] : gone) {
        if (animate) {
            // A leaving cell is no longer in the visible map but stays on screen, below the
            // others, until finishRowAnimation pools it.
            m_leaving.push_back({ cell, subviewFrame(cell) });
            cell->lower();
        } else {
            enqueueCell(cell);
        }
    }

    rebuildLayout();
    updateContentSize();
    QPointer<TableView> self(this);
    for (const auto &[path, cell] : gone) {
        endDisplaying(cell, path);
        if (!self)
            return;
    }
    if (!animate) {
        m_oldSections.clear();
        m_deletedRows.clear();
        updateVisibleCells();
        positionSubviews();
        return;
    }
    // Run before the first step, so that rows entering from below already have their cells and
    // start frames when everything is put in its position for t = 0.
    updateVisibleCells();
    rowAnimationStep(0.0);
    Animation::animate(
        this, kRowAnimationKey, kRowAnimationDuration, AnimationCurve::EaseInEaseOut,
        [this](double t) { rowAnimationStep(t); }, [this](bool) { finishRowAnimation(); });
}

// Moves the surviving cells towards their new rows and the deleted ones out, for t from 0 to 1.
// Does nothing once the animation has ended.
void TableView::rowAnimationStep(double t)
{
    if (!m_rowsAnimating)
        return;
    m_rowProgress = t;
    for (const auto &[path, cell] : m_visible)
        setSubviewFrame(cell, cellFrame(cell, path));
    for (const LeavingCell &l : m_leaving) {
        QRectF f = l.frame;
        switch (m_rowAnimation) {
        case RowAnimation::Left:
            // Moves by a share of the cell's own width: at t = 0.25 a cell 320 wide is 80 to the
            // left.
            f.translate(-f.width() * t, 0);
            break;
        case RowAnimation::Right:
            f.translate(f.width() * t, 0);
            break;
        case RowAnimation::Top:
        case RowAnimation::Bottom:
        case RowAnimation::Middle:
            // The top edge stays fixed and the height shrinks, so 44 becomes 22 at t = 0.5. Top,
            // Bottom and Middle look the same.
            f.setHeight(f.height() * (1.0 - t));
            break;
        default: {
            // Handles Fade, which Automatic was turned into earlier. The effect is created on the
            // first step and reused after that; enqueueCell removes it.
            auto *effect = qobject_cast<QGraphicsOpacityEffect *>(l.cell->graphicsEffect());
            if (!effect) {
                effect = new QGraphicsOpacityEffect(l.cell);
                l.cell->setGraphicsEffect(effect);
            }
            effect->setOpacity(1.0 - t);
            break;
        }
        }
        setSubviewFrame(l.cell, f);
    }
}

// Can be called twice, since the flag makes the second call return at once. The flag is cleared
// before the final pass so that cellFrame gives the final positions and not blended ones.
void TableView::finishRowAnimation()
{
    if (!m_rowsAnimating)
        return;
    m_rowsAnimating = false;
    m_rowProgress = 1.0;
    const auto leaving = std::move(m_leaving);
    m_leaving.clear();
    for (const LeavingCell &l : leaving)
        enqueueCell(l.cell);
    m_animatedFrom.clear();
    m_oldSections.clear();
    m_deletedRows.clear();
    updateVisibleCells();
    positionSubviews();
}

void TableView::stopRowAnimation()
{
    if (!m_rowsAnimating)
        return;
    Animation::stopAnimation(this, kRowAnimationKey);
    finishRowAnimation(); // in case the animation had already gone
}

void TableView::scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated)
{
    const QRectF rect = rectForRowAtIndexPath(indexPath);
    if (rect.isNull())
        return;
    double y = contentOffset().y();
    // Top, middle and bottom of the part of the list no bar lies over.
    const QMarginsF safe = safeAreaInsets();
    switch (position) {
    case ScrollPosition::None:
        scrollRectToVisible(rect, animated);
        return;
    case ScrollPosition::Top:
        y = rect.top() - safe.top();
        break;
    case ScrollPosition::Middle:
        // Lines the row's centre up with the centre of the uncovered area. With height 600, a top
        // inset of 100 and none at the bottom, that centre is 350, so a row centred at 1022 gives
        // an offset of 672.
        y = rect.center().y() - (safe.top() + (height() - safe.bottom())) / 2.0;
        break;
    case ScrollPosition::Bottom:
        // With a row ending at 1044, height 600 and a bottom inset of 50 the offset is 494, which
        // leaves the row's lower edge just above the bar.
        y = rect.bottom() - height() + safe.bottom();
        break;
    }
    // Rows near either end often cannot reach the requested position; the offset then stops at the
    // scroll limit.
    y = std::clamp(y, minimumContentOffset().y(), maximumContentOffset().y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Does not tell the delegate; touchEnded does that for taps. The old selection is removed before
// the new path is checked, so an invalid path simply clears the selection.
void TableView::selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position)
{
    if (m_selected.isValid() && m_selected != indexPath)
        deselectRowAtIndexPath(m_selected, animated);
    if (!isValidRow(indexPath))
        return;
    m_selected = indexPath;
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath &indexPath, bool animated)
{
    if (m_selected != indexPath)
        return;
    m_selected = IndexPath();
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// At most one row is highlighted. The path is kept even if the row has no cell, and an invalid
// path just removes the highlight.
void TableView::setHighlightedRow(const IndexPath &indexPath)
{
    if (m_highlighted == indexPath)
        return;
    if (TableViewCell *cell = cellForRowAtIndexPath(m_highlighted))
        cell->setHighlighted(false);
    m_highlighted = indexPath;
    if (TableViewCell *cell = cellForRowAtIndexPath(m_highlighted))
        cell->setHighlighted(true);
}

void TableView::touchBegan(const QPointF &contentPoint)
{
    if (m_allowsSelection)
        setHighlightedRow(indexPathForRowAtPoint(contentPoint));
}

void TableView::touchCancelled()
{
    setHighlightedRow(IndexPath());
}

void TableView::touchEnded(const QPointF &contentPoint)
{
    // Copied first, because clearing the highlight resets the member. The release counts as a tap
    // only if it lands on the row that was pressed.
    const IndexPath path = m_highlighted;
    setHighlightedRow(IndexPath());
    if (!m_allowsSelection || !path.isValid() || indexPathForRowAtPoint(contentPoint) != path)
        return;
    // The deselect callback may destroy the table, so this is checked before any member is used
    // again. Tapping the row already selected skips the deselection but still reports a selection.
    QPointer<TableView> self(this);
    if (m_selected.isValid() && m_selected != path) {
        const IndexPath previous = m_selected;
        deselectRowAtIndexPath(previous, false);
        if (TableViewDelegate *dg = delegate())
            dg->tableViewDidDeselectRowAtIndexPath(this, previous);
        if (!self)
            return;
    }
    selectRowAtIndexPath(path, false, ScrollPosition::None);
    if (TableViewDelegate *dg = delegate())
        dg->tableViewDidSelectRowAtIndexPath(this, path);
}

void TableView::horizontalSwipe(const QPointF &contentPoint, double dx)
{
    // A swipe over a header, a footer or empty space finds no cell and is ignored.
    if (TableViewCell *cell = cellForRowAtIndexPath(indexPathForRowAtPoint(contentPoint)))
        cell->didSwipe(dx);
}

} // namespace Platform
