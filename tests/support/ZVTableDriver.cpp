/*
 * Plays user gestures on a Platform::TableView: taps, pulls, sideways drags and wheel scrolls. The
 * row gestures first bring the row into view through rowCentre(), then send events to a widget at
 * that point; the whole-table ones set the content offset directly. Each ends by spinning the
 * event loop, so posted reactions have run before the test checks them.
 */
#include "ZVTableDriver.h"

#include "TableView.h"
#include "TableViewCell.h"

#include <QCoreApplication>
#include <QTest>
#include <QWheelEvent>

namespace ZVTest {

namespace {
// The point in the table's widget coordinates at the middle of the row, after bringing it in.
QPoint rowCentre(Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    table->scrollToRowAtIndexPath(indexPath, Platform::TableView::ScrollPosition::None, false);
    QCoreApplication::processEvents();
    // Row rectangles are in content coordinates, so the offset is taken away: a row at y 300, 60
    // high, with the table scrolled to 200 has its middle at y 130.
    const QRectF rect = table->rectForRowAtIndexPath(indexPath).translated(-table->contentOffset());
    return rect.center().toPoint();
}

// QTest delivers an event to exactly the widget it is given, so the deepest child under the point
// is chosen, as the window system would do.
QWidget *widgetAt(Platform::TableView *table, const QPoint &point)
{
    QWidget *child = table->childAt(point);
    return child ? child : table;
}
} // namespace

Platform::TableViewCell *tapRow(Platform::TableView *table, const Platform::IndexPath &indexPath)
{
    const QPoint centre = rowCentre(table, indexPath);
    // Looked up before the click, so the caller gets the cell that was tapped even if the tap
    // changes the table.
    Platform::TableViewCell *cell = table->cellForRowAtIndexPath(indexPath);
    QWidget *target = widgetAt(table, centre);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(table, centre));
    QCoreApplication::processEvents();
    return cell;
}

// A negative offset shows space above the first row; a distance of 60 sets y to -60. The offset is
// set between beginDragging() and endDragging() so that it counts as part of a drag.
void pullToRefresh(Platform::TableView *table, double distance)
{
    table->beginDragging();
    table->setContentOffset(QPointF(0, -distance));
    table->endDragging();
    QCoreApplication::processEvents();
}

void scrollToBottom(Platform::TableView *table)
{
    table->setContentOffset(QPointF(0, table->maximumContentOffset().y()));
    QCoreApplication::processEvents();
}

// The pointer moves in eight equal steps measured from the start: a dx of -80 visits -10, -20 and
// so on to -80, and the release comes at that last point. All events go to the widget pressed
// first, even when the pointer leaves it.
void dragRow(Platform::TableView *table, const Platform::IndexPath &indexPath, double dx)
{
    const QPoint start = rowCentre(table, indexPath);
    QWidget *target = widgetAt(table, start);
    const QPoint local = target->mapFrom(table, start);
    QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, local);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(target, local + QPoint(qRound(dx * i / steps), 0));
    QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, local + QPoint(qRound(dx), 0));
    QCoreApplication::processEvents();
}

void scrollRowSideways(Platform::TableView *table, const Platform::IndexPath &indexPath, double dx)
{
    const QPoint centre = rowCentre(table, indexPath);
    // Qt passes a synthesised wheel event to no parent, so it goes straight to the row's cell,
    // where the window system's event would end up once the labels above it had ignored it.
    Platform::TableViewCell *cell = table->cellForRowAtIndexPath(indexPath);
    if (!cell)
        return;
    const QPointF local = cell->mapFrom(table, centre);
    const int steps = 6;
    for (int i = 0; i < steps; ++i) {
        // Each step is rounded on its own, so the total can differ slightly from dx: 60 gives six
        // steps of 10, but 100 gives six of 17, or 102.
        const QPoint pixels(qRound(dx / steps), 0);
        QWheelEvent event(local, cell->mapToGlobal(local), pixels, pixels * 2, Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false, Qt::MouseEventSynthesizedByApplication);
        QCoreApplication::sendEvent(cell, &event);
    }
    QCoreApplication::processEvents();
}

} // namespace ZVTest
