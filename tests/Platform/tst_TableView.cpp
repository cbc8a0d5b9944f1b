// The platform table view and its scroll view: virtualised rows with reused cells, geometry,
// insets, mouse dragging with the rubber band, taps, wheel, and animated row removal. All
// motion runs on the virtual clock.
#include "TableView.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>

#include <functional>

using Platform::IndexPath;
using Platform::ScrollView;
using Platform::TableView;
using Platform::TableViewCell;

namespace {

// A data source and delegate that records what the table asks and tells.
class Source : public QObject, public Platform::TableViewDataSource, public Platform::TableViewDelegate {
public:
    std::vector<int> rows { 0 };
    std::function<double(const IndexPath &)> height = [](const IndexPath &) { return 44.0; };
    double headerHeight = 0;
    QList<QWidget *> headerViews;
    int cellsMade = 0;
    QList<IndexPath> displayed;
    QList<IndexPath> selected;
    QList<IndexPath> deselected;
    std::function<void(const IndexPath &)> onWillDisplay;
    int didScroll = 0;
    int willBeginDragging = 0;
    QList<bool> endDragging;
    QList<double> offsetAtEndDragging;
    int endDecelerating = 0;
    int endScrollingAnimation = 0;

    int numberOfSectionsInTableView(TableView *) override { return int(rows.size()); }
    int tableViewNumberOfRowsInSection(TableView *, int section) override { return rows.at(size_t(section)); }
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *table, const IndexPath &p) override
    {
        TableViewCell *cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("Row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("Row"));
            ++cellsMade;
        }
        cell->setProperty("path", QVariant::fromValue(p));
        cell->textLabel()->setText(QStringLiteral("%1-%2").arg(p.section()).arg(p.row()));
        return cell;
    }
    double tableViewHeightForRowAtIndexPath(TableView *, const IndexPath &p) override { return height(p); }
    double tableViewHeightForHeaderInSection(TableView *, int) override { return headerHeight; }
    QWidget *tableViewViewForHeaderInSection(TableView *, int section) override
    {
        return section < headerViews.size() ? headerViews.at(section) : nullptr;
    }
    void tableViewWillDisplayCellForRowAtIndexPath(TableView *, TableViewCell *, const IndexPath &p) override
    {
        displayed.append(p);
        if (onWillDisplay)
            onWillDisplay(p);
    }
    void tableViewDidSelectRowAtIndexPath(TableView *, const IndexPath &p) override { selected.append(p); }
    void tableViewDidDeselectRowAtIndexPath(TableView *, const IndexPath &p) override { deselected.append(p); }
    void scrollViewDidScroll(ScrollView *) override { ++didScroll; }
    void scrollViewWillBeginDragging(ScrollView *) override { ++willBeginDragging; }
    void scrollViewDidEndDragging(ScrollView *sv, bool willDecelerate) override
    {
        endDragging.append(willDecelerate);
        offsetAtEndDragging.append(sv->contentOffset().y());
    }
    void scrollViewDidEndDecelerating(ScrollView *) override { ++endDecelerating; }
    void scrollViewDidEndScrollingAnimation(ScrollView *) override { ++endScrollingAnimation; }
};

IndexPath pathOf(const TableViewCell *cell)
{
    return cell->property("path").value<IndexPath>();
}

// A mouse event delivered as the window system would: to the widget under the point, from
// where it travels up to the table when nothing on the way takes it.
qint64 g_time = 1000;
void mouse(QWidget *table, QEvent::Type type, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton,
    qint64 advanceMs = 16)
{
    g_time += advanceMs;
    QWidget *target = table->childAt(pos);
    if (!target)
        target = table;
    const QPointF local = target->mapFrom(table, QPointF(pos));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, local, target->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button, held,
        Qt::NoModifier);
    event.setTimestamp(quint64(g_time));
    QApplication::sendEvent(target, &event);
}

// Drags by `dy` in small steps (a slow drag: no flick).
void drag(QWidget *table, QPoint from, int dy, int steps = 10, qint64 stepMs = 40)
{
    mouse(table, QEvent::MouseButtonPress, from);
    QPoint p = from;
    for (int i = 1; i <= steps; ++i) {
        p = from + QPoint(0, dy * i / steps);
        mouse(table, QEvent::MouseMove, p, Qt::LeftButton, stepMs);
    }
}

} // namespace

class tst_TableView : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TableView> table;
    std::unique_ptr<Source> source;

    void make(std::vector<int> rows, int height = 480)
    {
        source = std::make_unique<Source>();
        source->rows = std::move(rows);
        table = std::make_unique<TableView>();
        table->resize(320, height);
        table->setDataSource(source.get());
        table->setDelegate(source.get());
        table->show();
        table->reloadData();
    }

private Q_SLOTS:
    void initTestCase() { ZVTest::useFreshEnvironment(); }
    void cleanup()
    {
        table.reset();
        source.reset();
    }

    // Only rows in sight have cells, whatever the length of the list; rows scrolled away give
    // their cells to the rows coming in, and every row is announced once on the way down.
    void onlyVisibleRowsHaveCells()
    {
        make({ 2000 });
        QCOMPARE(table->contentSize().height(), 2000 * 44.0);
        QCOMPARE(table->visibleCells().size(), 11); // 480 / 44 = 10.9
        for (TableViewCell *cell : table->visibleCells())
            QCOMPARE(pathOf(cell), table->indexPathForCell(cell));

        for (double y = 0; y <= table->maximumContentOffset().y(); y += 100) {
            table->setContentOffset(QPointF(0, y));
            for (TableViewCell *cell : table->visibleCells()) {
                QCOMPARE(pathOf(cell), table->indexPathForCell(cell));
                QCOMPARE(cell->geometry().top(), qRound(table->rectForRowAtIndexPath(pathOf(cell)).top() - y));
                QVERIFY(cell->isVisible());
            }
        }
        QVERIFY2(source->cellsMade <= 13, qPrintable(QString::number(source->cellsMade)));
        QCOMPARE(source->displayed.size(), 2000);
        for (int r = 0; r < 2000; ++r)
            QCOMPARE(source->displayed.at(r), IndexPath(r, 0));
        QVERIFY(table->reusableCellCount() <= 2);
    }

    // Sections stack with their headers; variable heights; points find their rows.
    void sectionsAndGeometry()
    {
        make({ 3, 0, 2 });
        source->headerHeight = 10;
        source->height = [](const IndexPath &p) { return p.row() == 1 ? 100.0 : (p.row() == 2 ? -5.0 : 40.0); };
        table->reloadData();
        QCOMPARE(table->numberOfSections(), 3);
        QCOMPARE(table->numberOfRowsInSection(1), 0);
        QCOMPARE(table->numberOfRowsInSection(7), 0);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)), QRectF(0, 10, 320, 40));
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(1, 0)), QRectF(0, 50, 320, 100));
        // A nonsense height counts as 0: the row takes no room and gets no cell.
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(2, 0)).height(), 0.0);
        QCOMPARE(table->rectForHeaderInSection(1), QRectF(0, 150, 320, 10));
        QCOMPARE(table->rectForHeaderInSection(2), QRectF(0, 160, 320, 10));
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(1, 2)), QRectF(0, 210, 320, 100));
        QCOMPARE(table->contentSize().height(), 310.0);
        QVERIFY(table->rectForRowAtIndexPath(IndexPath(5, 0)).isNull());
        QVERIFY(table->rectForRowAtIndexPath(IndexPath()).isNull());

        QCOMPARE(table->indexPathForRowAtPoint(QPointF(5, 55)), IndexPath(1, 0));
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(5, 5)), IndexPath()); // a header
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(5, 309)), IndexPath(1, 2));
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(-1, 55)), IndexPath());
        QCOMPARE(table->indexPathForRowAtPoint(QPointF(5, 400)), IndexPath());
        QCOMPARE(table->indexPathsForVisibleRows(),
            (QList<IndexPath> { IndexPath(0, 0), IndexPath(1, 0), IndexPath(0, 2), IndexPath(1, 2) }));
    }

    // Header views are shown where their sections begin but stay their maker's: the table
    // hands them back when it goes.
    void headerViewsAreShownNotOwned()
    {
        make({ 2, 2 });
        auto header0 = std::make_unique<QWidget>();
        auto header1 = std::make_unique<QWidget>();
        source->headerViews = { header0.get(), header1.get() };
        source->headerHeight = 30;
        table->reloadData();
        QCOMPARE(header0->parentWidget(), table.get());
        QCOMPARE(header1->geometry(), QRect(0, 30 + 88, 320, 30));
        QVERIFY(header1->isVisible());
        table.reset();
        QPointer<QWidget> alive = header1.get();
        QVERIFY(alive);
        QVERIFY(!header1->parentWidget());
        QVERIFY(header1->isHidden());
    }

    // Over many sections only the headers in sight show: those scrolled away hide, also after a
    // jump over many sections, and a header is asked for only once it comes into sight.
    void headerViewsFollowTheScroll()
    {
        make(std::vector<int>(40, 3)); // sections of 30 + 3 * 44 = 162 points
        std::vector<std::unique_ptr<QWidget>> headers;
        for (int s = 0; s < 40; ++s) {
            headers.push_back(std::make_unique<QWidget>());
            source->headerViews.append(headers.back().get());
        }
        source->headerHeight = 30;
        table->reloadData();
        const auto shown = [&] {
            QList<int> sections;
            for (int s = 0; s < 40; ++s)
                if (headers[size_t(s)]->parentWidget() == table.get() && headers[size_t(s)]->isVisible())
                    sections << s;
            return sections;
        };
        QCOMPARE(shown(), (QList<int> { 0, 1, 2 }));
        QVERIFY(!headers[3]->parentWidget());
        table->setContentOffset(QPointF(0, 162 * 20 - 10));
        QCOMPARE(shown(), (QList<int> { 20, 21, 22 }));
        QCOMPARE(headers[20]->geometry(), QRect(0, 10, 320, 30));
        table->setContentOffset(QPointF(0, 170));
        QCOMPARE(shown(), (QList<int> { 1, 2, 3, 4 }));
        QVERIFY(!headers[0]->isVisible());
    }

    // Insets widen the scrolling range; content resting outside a new range moves inside it,
    // over the time given.
    void insetsAndOffsets()
    {
        make({ 5 }); // 220 points of content in a 480-point view: it rests at the top
        QCOMPARE(table->maximumContentOffset().y(), 0.0);
        table->setContentInset(QMarginsF(0, 60, 0, 0));
        QCOMPARE(table->contentOffset().y(), -60.0); // the inset shows above the content
        table->setContentInset(QMarginsF(0, 0, 0, 0));
        QCOMPARE(table->contentOffset().y(), 0.0);

        source->rows = { 20 };
        table->reloadData();
        table->setContentInset(QMarginsF(0, 60, 0, 0));
        QCOMPARE(table->minimumContentOffset().y(), -60.0);
        QCOMPARE(table->contentOffset().y(), 0.0); // inside the range: untouched

        table->setContentOffset(QPointF(0, -60));
        table->setContentInset(QMarginsF(0, 0, 0, 0), 0.3);
        QCOMPARE(table->contentInset().top(), 0.0); // in force at once
        QCOMPARE(table->contentOffset().y(), -60.0);
        ZVTest::advance(0.15);
        QVERIFY(table->contentOffset().y() > -60.0 && table->contentOffset().y() < 0.0);
        ZVTest::advance(0.2);
        QCOMPARE(table->contentOffset().y(), 0.0);

        // Shrinking content pulls a resting view back in range.
        source->rows = { 100 };
        table->reloadData();
        table->setContentOffset(QPointF(0, 4000));
        source->rows = { 20 };
        table->reloadData();
        QCOMPARE(table->contentOffset().y(), 20 * 44.0 - 480);
    }

    void scrollToRowsAndRects()
    {
        make({ 100 });
        table->scrollToRowAtIndexPath(IndexPath(50, 0), TableView::ScrollPosition::Top, false);
        QCOMPARE(table->contentOffset().y(), 50 * 44.0);
        table->scrollToRowAtIndexPath(IndexPath(99, 0), TableView::ScrollPosition::Top, false);
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y()); // clamped
        table->scrollToRowAtIndexPath(IndexPath(10, 0), TableView::ScrollPosition::Bottom, false);
        QCOMPARE(table->contentOffset().y(), 11 * 44.0 - 480);

        table->setContentOffset(QPointF(0, 0));
        table->scrollRectToVisible(QRectF(0, table->contentSize().height() - 10, 10, 10), true);
        QCOMPARE(table->contentOffset().y(), 0.0);
        ZVTest::advance(0.35);
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y());
        QCOMPARE(source->endScrollingAnimation, 1);
        table->scrollRectToVisible(QRectF(0, 100, 10, 10), false);
        QCOMPARE(table->contentOffset().y(), 100.0);
    }

    // A bar laid over the table's top (44) and bottom (49): the first and last rows can still
    // be brought out from under them, and "in sight" means in the part nothing covers.
    void safeAreaBringsEdgeRowsOutFromUnderBars()
    {
        make({ 100 });
        const double max = table->maximumContentOffset().y();
        // A list resting at its top slides down with the bar that opens over it.
        table->setSafeAreaInsets(QMarginsF(0, 44, 0, 0), 0.3);
        QCOMPARE(table->minimumContentOffset().y(), -44.0);
        ZVTest::advance(0.35);
        QCOMPARE(table->contentOffset().y(), -44.0);
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(0, 0)).top() - table->contentOffset().y(), 44.0);
        QCOMPARE(table->contentInset(), QMarginsF()); // the list's own insets are its own
        table->setSafeAreaInsets(QMarginsF(0, 44, 0, 49));
        QCOMPARE(table->maximumContentOffset().y(), max + 49);
        QCOMPARE(table->unobscuredContentRect().height(), 480.0 - 44 - 49);

        table->scrollToRowAtIndexPath(IndexPath(50, 0), TableView::ScrollPosition::Top, false);
        QCOMPARE(table->contentOffset().y(), 50 * 44.0 - 44);
        table->scrollToRowAtIndexPath(IndexPath(99, 0), TableView::ScrollPosition::Bottom, false);
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y());
        QCOMPARE(table->rectForRowAtIndexPath(IndexPath(99, 0)).bottom() - table->contentOffset().y(), 480.0 - 49);
        // A row under the top bar is out of sight: it comes down below the bar.
        table->setContentOffset(QPointF(0, 1000));
        table->scrollRectToVisible(table->rectForRowAtIndexPath(IndexPath(23, 0)), false);
        QCOMPARE(table->contentOffset().y(), 23 * 44.0 - 44);
        table->scrollRectToVisible(table->rectForRowAtIndexPath(IndexPath(32, 0)), false);
        QCOMPARE(table->contentOffset().y(), 33 * 44.0 - 480 + 49);

        // Elsewhere than at an edge the content stays put when a bar goes.
        table->setContentOffset(QPointF(0, 500));
        table->setSafeAreaInsets(QMarginsF());
        QCOMPARE(table->contentOffset().y(), 500.0);
        // At the top it follows the edge back up.
        table->setSafeAreaInsets(QMarginsF(0, 44, 0, 0));
        table->setContentOffset(QPointF(0, -44));
        table->setSafeAreaInsets(QMarginsF());
        QCOMPARE(table->contentOffset().y(), 0.0);
    }

    // Pulling down past the top stretches less than the hand moves; letting go springs back.
    void mouseDragRubberBandsAndSpringsBack()
    {
        make({ 30 });
        drag(table.get(), QPoint(100, 100), 200);
        QVERIFY(table->isDragging());
        QCOMPARE(source->willBeginDragging, 1);
        const double pulled = table->contentOffset().y();
        QVERIFY2(pulled < -60 && pulled > -150, qPrintable(QString::number(pulled)));
        // Cells follow the content.
        QCOMPARE(table->cellForRowAtIndexPath(IndexPath(0, 0))->geometry().top(), qRound(-pulled));

        mouse(table.get(), QEvent::MouseButtonRelease, QPoint(100, 300), Qt::LeftButton, 200);
        QVERIFY(!table->isDragging());
        QCOMPARE(source->endDragging, QList<bool> { true });
        QCOMPARE(source->offsetAtEndDragging.first(), pulled);
        QVERIFY(table->isDecelerating());
        ZVTest::advance(1.0);
        QVERIFY(!table->isDecelerating());
        QCOMPARE(table->contentOffset().y(), 0.0);
        QCOMPARE(source->endDecelerating, 1);
    }

    // A drag inside the list moves it one to one; a quick flick coasts on, then stops at an edge.
    void mouseDragScrollsAndFlickCoasts()
    {
        make({ 200 });
        drag(table.get(), QPoint(100, 400), -300);
        // The first 8 points only decide that this is a drag.
        QVERIFY(std::abs(table->contentOffset().y() - 292) <= 8.0);
        mouse(table.get(), QEvent::MouseButtonRelease, QPoint(100, 100), Qt::LeftButton, 300);
        QCOMPARE(source->endDragging, QList<bool> { false }); // held still before letting go
        QVERIFY(!table->isDecelerating());

        const double before = table->contentOffset().y();
        drag(table.get(), QPoint(100, 400), -200, 4, 10);
        mouse(table.get(), QEvent::MouseButtonRelease, QPoint(100, 200), Qt::LeftButton, 5);
        QCOMPARE(source->endDragging.last(), true);
        const double released = table->contentOffset().y();
        QVERIFY(released > before);
        ZVTest::advance(0.5);
        QVERIFY(table->contentOffset().y() > released + 50);
        ZVTest::advance(10.0);
        QVERIFY(!table->isDecelerating());
        QVERIFY(table->contentOffset().y() <= table->maximumContentOffset().y());
        QVERIFY(table->contentOffset().y() >= 0);
    }

    // A touch highlights its row while it rests; releasing on the row selects it. A drag
    // takes the highlight away and selects nothing.
    void tapHighlightsAndSelects()
    {
        make({ 20 });
        const QPoint onRow3(100, 3 * 44 + 20);
        mouse(table.get(), QEvent::MouseButtonPress, onRow3);
        TableViewCell *cell = table->cellForRowAtIndexPath(IndexPath(3, 0));
        QVERIFY(cell->isHighlighted());
        mouse(table.get(), QEvent::MouseButtonRelease, onRow3);
        QVERIFY(!cell->isHighlighted());
        QVERIFY(cell->isSelected());
        QCOMPARE(source->selected, QList<IndexPath> { IndexPath(3, 0) });
        QCOMPARE(table->indexPathForSelectedRow(), IndexPath(3, 0));

        const QPoint onRow5(100, 5 * 44 + 20);
        mouse(table.get(), QEvent::MouseButtonPress, onRow5);
        mouse(table.get(), QEvent::MouseButtonRelease, onRow5);
        QCOMPARE(source->deselected, QList<IndexPath> { IndexPath(3, 0) });
        QVERIFY(!cell->isSelected());
        QCOMPARE(table->indexPathForSelectedRow(), IndexPath(5, 0));

        drag(table.get(), QPoint(100, 200), -60, 3);
        for (TableViewCell *c : table->visibleCells())
            QVERIFY(!c->isHighlighted());
        mouse(table.get(), QEvent::MouseButtonRelease, QPoint(100, 140));
        QCOMPARE(source->selected.size(), 2);

        table->setAllowsSelection(false);
        mouse(table.get(), QEvent::MouseButtonPress, onRow3);
        QVERIFY(!table->cellForRowAtIndexPath(IndexPath(3, 0))->isHighlighted());
        mouse(table.get(), QEvent::MouseButtonRelease, onRow3);
        QCOMPARE(source->selected.size(), 2);
    }

    void wheelScrollsWithinRange()
    {
        make({ 100 });
        auto wheel = [this](int angle) {
            QWheelEvent e(QPointF(100, 100), table->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, angle),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(table.get(), &e);
        };
        wheel(-120);
        QCOMPARE(table->contentOffset().y(), 48.0);
        wheel(240);
        QCOMPARE(table->contentOffset().y(), 0.0); // never past the top
        for (int i = 0; i < 200; ++i)
            wheel(-120);
        QCOMPARE(table->contentOffset().y(), table->maximumContentOffset().y());
        QVERIFY(source->didScroll > 0);
    }

    // Removed rows slide out over 0.3 s while the rows under them close up; the cells then go
    // back to the pool. A data source whose counts do not fit is simply reloaded.
    void deletedRowsSlideOut()
    {
        make({ 20 });
        TableViewCell *removed = table->cellForRowAtIndexPath(IndexPath(2, 0));
        TableViewCell *below = table->cellForRowAtIndexPath(IndexPath(3, 0));
        source->rows = { 19 };
        table->deleteRowsAtIndexPaths({ IndexPath(2, 0) }, TableView::RowAnimation::Left);
        QVERIFY(table->isAnimatingRows());
        QCOMPARE(table->indexPathForCell(below), IndexPath(2, 0));
        QCOMPARE(table->contentSize().height(), 19 * 44.0);
        ZVTest::advance(0.15);
        QVERIFY(removed->geometry().left() < 0 && removed->geometry().left() > -320);
        QVERIFY(below->geometry().top() < 3 * 44 && below->geometry().top() > 2 * 44);
        ZVTest::advance(0.2);
        QVERIFY(!table->isAnimatingRows());
        QVERIFY(removed->isHidden());
        QCOMPARE(below->geometry().top(), 2 * 44);
        QCOMPARE(table->visibleCells().size(), 11);
        for (TableViewCell *c : table->visibleCells())
            QCOMPARE(c->geometry().top(), qRound(table->rectForRowAtIndexPath(table->indexPathForCell(c)).top()));

        // Counts that do not add up: reloaded, no animation, nothing lost.
        source->rows = { 10 };
        table->deleteRowsAtIndexPaths({ IndexPath(0, 0) }, TableView::RowAnimation::Left);
        QVERIFY(!table->isAnimatingRows());
        QCOMPARE(table->numberOfRowsInSection(0), 10);
        // An index past the end is not a removal either.
        table->deleteRowsAtIndexPaths({ IndexPath(40, 0) }, TableView::RowAnimation::Left);
        QCOMPARE(table->numberOfRowsInSection(0), 10);
    }

    // A delegate that reloads the table from inside "will display" leaves a consistent table.
    void reloadFromInsideWillDisplay()
    {
        make({ 50 });
        int reloads = 0;
        source->onWillDisplay = [&](const IndexPath &p) {
            if (p.row() == 15 && reloads++ == 0) {
                source->rows = { 16 };
                table->reloadData();
            }
        };
        table->setContentOffset(QPointF(0, 300));
        QCOMPARE(table->numberOfRowsInSection(0), 16);
        for (TableViewCell *c : table->visibleCells()) {
            QVERIFY(table->indexPathForCell(c).row() < 16);
            QCOMPARE(pathOf(c), table->indexPathForCell(c));
        }
    }

    // A destroyed delegate and data source are never called; the table shows blank rows.
    void destroyedDelegateIsNotCalled()
    {
        make({ 10 });
        source.reset();
        table->reloadData();
        QCOMPARE(table->numberOfSections(), 0);
        table->setContentOffset(QPointF(0, -30));
        drag(table.get(), QPoint(100, 100), 100);
        mouse(table.get(), QEvent::MouseButtonRelease, QPoint(100, 200));
        ZVTest::advance(1.0);
        QCOMPARE(table->contentOffset().y(), 0.0);
    }
};

QTEST_MAIN(tst_TableView)
#include "tst_TableView.moc"
