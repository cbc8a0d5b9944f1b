#pragma once

#include "IndexPath.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "TableViewDataSource.h"
#include "TableViewDelegate.h"
#include "WeakDelegate.h"

#include <QHash>
#include <QList>
#include <QPointer>

#include <map>
#include <unordered_map>
#include <vector>

namespace Platform {

// A vertical list of sections of rows, as a phone's table view. Only the rows in sight have
// live cells: a row scrolling away gives its cell back to a pool by its reuse identifier, and
// the data source takes it out again for the next row (dequeueReusableCellWithIdentifier), so
// a list of thousands of rows costs what one screen of them costs.
//
// The row geometry is asked once per reloadData(); cells are asked for as their rows come into
// sight, and the delegate hears tableViewWillDisplayCellForRowAtIndexPath just before each
// shows. A touch highlights its row; a tap (press and release on the row without dragging)
// selects it and tells the delegate.
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class SeparatorStyle { None, SingleLine };
    enum class RowAnimation { None, Fade, Right, Left, Top, Bottom, Middle, Automatic };
    enum class ScrollPosition { None, Top, Middle, Bottom };

    static constexpr double kDefaultRowHeight = 44.0;
    static constexpr double kRowAnimationDuration = 0.3;

    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource *dataSource) { m_dataSource = dataSource; }
    TableViewDataSource *dataSource() const { return m_dataSource.get(); }
    // The delegate also hears the scroll view's calls.
    void setDelegate(TableViewDelegate *delegate);
    TableViewDelegate *delegate() const { return m_tableDelegate.get(); }

    // Asks the data source and delegate again for everything; visible cells go back to the pool.
    void reloadData();
    // Asks again for the given rows' cells (and every row's height).
    void reloadRowsAtIndexPaths(const QList<IndexPath> &indexPaths);
    // Removes rows the data source has already dropped; the rows slide out and the rest close
    // up over 0.3 s. A data source whose counts do not match is simply reloaded.
    void deleteRowsAtIndexPaths(const QList<IndexPath> &indexPaths, RowAnimation animation);
    bool isAnimatingRows() const { return m_rowsAnimating; }

    TableViewCell *dequeueReusableCellWithIdentifier(const QString &identifier);

    int numberOfSections() const { return int(m_sections.size()); }
    int numberOfRowsInSection(int section) const;
    QRectF rectForRowAtIndexPath(const IndexPath &indexPath) const;
    QRectF rectForHeaderInSection(int section) const;
    QRectF rectForFooterInSection(int section) const;
    IndexPath indexPathForRowAtPoint(const QPointF &contentPoint) const;

    // Only rows in sight have cells: the answer is null for any other row.
    TableViewCell *cellForRowAtIndexPath(const IndexPath &indexPath) const;
    IndexPath indexPathForCell(const TableViewCell *cell) const;
    QList<TableViewCell *> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // Cells waiting in the pool, for every identifier.
    int reusableCellCount() const;

    void scrollToRowAtIndexPath(const IndexPath &indexPath, ScrollPosition position, bool animated);

    IndexPath indexPathForSelectedRow() const { return m_selected; }
    void selectRowAtIndexPath(const IndexPath &indexPath, bool animated, ScrollPosition position);
    void deselectRowAtIndexPath(const IndexPath &indexPath, bool animated);
    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }

    // Used for rows the delegate gives no height.
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double height) { m_rowHeight = height; }
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);

protected:
    void layoutSubviews() override;
    void touchBegan(const QPointF &contentPoint) override;
    void touchCancelled() override;
    void touchEnded(const QPointF &contentPoint) override;
    void horizontalSwipe(const QPointF &contentPoint, double dx) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Section {
        double top = 0;
        double headerHeight = 0;
        double footerHeight = 0;
        std::vector<double> rowTops;
        std::vector<double> rowHeights;
        double rowsTop() const { return top + headerHeight; }
        double footerTop() const { return rowTops.empty() ? rowsTop() : rowTops.back() + rowHeights.back(); }
        double bottom() const { return footerTop() + footerHeight; }
    };
    struct SupplementaryView {
        QPointer<QWidget> view;
        bool asked = false;
    };
    struct LeavingCell {
        TableViewCell *cell;
        QRectF frame;
    };

    void rebuildLayout();
    void updateContentSize();
    void updateVisibleCells();
    void updateSupplementaryViews(const QRectF &visible);
    void placeSupplementary(
        std::vector<SupplementaryView> &views, int section, bool header, const QRectF &rect, const QRectF &visible);
    void releaseSupplementaryViews();
    TableViewCell *obtainCell(const IndexPath &indexPath);
    void enqueueCell(TableViewCell *cell);
    void endDisplaying(TableViewCell *cell, const IndexPath &indexPath);
    QRectF cellFrame(TableViewCell *cell, const IndexPath &indexPath) const;
    void configureCell(TableViewCell *cell, const IndexPath &indexPath);
    void stopRowAnimation();
    void rowAnimationStep(double t);
    void finishRowAnimation();
    void setHighlightedRow(const IndexPath &indexPath);
    bool isValidRow(const IndexPath &indexPath) const;

    WeakDelegate<TableViewDataSource> m_dataSource;
    WeakDelegate<TableViewDelegate> m_tableDelegate;
    std::vector<Section> m_sections;
    std::map<IndexPath, TableViewCell *> m_visible;
    QHash<QString, std::vector<TableViewCell *>> m_pool;
    std::vector<SupplementaryView> m_headers;
    std::vector<SupplementaryView> m_footers;
    // The sections the last pass over headers and footers looked at.
    size_t m_supplementaryFirst = 0;
    size_t m_supplementaryLast = 0;
    double m_rowHeight = kDefaultRowHeight;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    bool m_allowsSelection = true;
    IndexPath m_selected;
    IndexPath m_highlighted;
    // Bumped by every reload, so work begun for an older layout stops.
    quint64 m_generation = 0;
    bool m_updatingCells = false;
    bool m_updateAgain = false;

    // Row removal in progress.
    bool m_rowsAnimating = false;
    double m_rowProgress = 1.0;
    RowAnimation m_rowAnimation = RowAnimation::None;
    std::unordered_map<TableViewCell *, QRectF> m_animatedFrom;
    std::vector<LeavingCell> m_leaving;
    // For rows that come into sight while the others close up: old row of each new row.
    std::vector<Section> m_oldSections;
    std::map<int, std::vector<int>> m_deletedRows;
};

} // namespace Platform
