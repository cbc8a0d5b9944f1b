/*
 * Draws a wheel of text rows as a drum seen from the side and brings a turned column to rest on a
 * whole row. Rows are copied from the delegate at reload, so painting and hit testing work on the
 * copies. Each column keeps a fractional offset, which painting reads, and a selected row, which
 * is the target. Key, wheel, click and drag input all end in settle(), as do the programmatic
 * selections; it clamps the row, moves the offset there and, for user turns, reports the row.
 * Nothing is loaded until a reload method is called.
 */
#include "PickerWheel.h"

#include "Animation.h"
#include "Clock.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// The drum's radius is half the wheel's height, so a row spans this angle.
double rowAngle(int height)
{
    // In radians, as arc length over radius: at the default height of 216 a row spans 36 / 108 =
    // 1/3.
    return double(PickerWheel::kRowHeight) / (height / 2.0);
}
QString settleKey(int component)
{
    // A key per column lets one column settle or be stopped without touching the others.
    return QStringLiteral("settle%1").arg(component);
}
} // namespace

PickerWheel::PickerWheel(QWidget *parent)
    : QWidget(parent)
{
    // StrongFocus lets a click or Tab give the wheel the keyboard, which keyPressEvent() needs.
    resize(kDefaultWidth, kDefaultHeight);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PickerWheel::setShowsSelectionIndicator(bool shows)
{
    m_showsSelectionIndicator = shows;
    update();
}

void PickerWheel::reloadAllComponents()
{
    // No delegate, or a negative count from it, leaves the wheel with no columns.
    const int count = m_delegate ? std::max(0, m_delegate->numberOfComponentsInPickerView(this)) : 0;
    while (m_columns.size() > count) {
        // The key is built from the column's index, so the animation is stopped while that index
        // still belongs to the column about to go.
        Animation::stopAnimation(this, settleKey(int(m_columns.size()) - 1));
        m_columns.removeLast();
    }
    while (m_columns.size() < count)
        m_columns.append(Column());
    for (int c = 0; c < count; ++c)
        loadColumn(c);
    update();
}

void PickerWheel::reloadComponent(int component)
{
    if (component < 0 || component >= m_columns.size())
        return;
    loadColumn(component);
    update();
}

// Refills one column from the delegate and puts it at rest without reporting a row, even if it was
// settling. The caller must pass a valid index and repaint afterwards.
void PickerWheel::loadColumn(int component)
{
    Animation::stopAnimation(this, settleKey(component));
    Column &col = m_columns[component];
    col.titles.clear();
    const int rows = m_delegate ? std::max(0, m_delegate->numberOfRowsInComponent(this, component)) : 0;
    col.titles.reserve(rows);
    for (int r = 0; r < rows; ++r)
        col.titles.append(m_delegate ? m_delegate->titleForRow(this, r, component) : QString());
    // A new column starts at -1 and so lands on row 0; a column on row 7 that now has 5 rows moves
    // to row 4. An empty column goes back to -1.
    col.selected = rows == 0 ? -1 : std::clamp(col.selected, 0, rows - 1);
    // The offset stays at 0 for an empty column, although its selected row is -1.
    col.offset = std::max(0, col.selected);
    col.spinning = false;
}

int PickerWheel::numberOfRowsInComponent(int component) const
{
    return component >= 0 && component < m_columns.size() ? int(m_columns[component].titles.size()) : 0;
}

QString PickerWheel::titleForRow(int row, int component) const
{
    if (component < 0 || component >= m_columns.size())
        return {};
    const QStringList &titles = m_columns[component].titles;
    return row >= 0 && row < titles.size() ? titles[row] : QString();
}

void PickerWheel::selectRow(int row, int component, bool animated)
{
    settle(component, row, animated, false);
}

int PickerWheel::selectedRowInComponent(int component) const
{
    return component >= 0 && component < m_columns.size() ? m_columns[component].selected : -1;
}

void PickerWheel::userSelectRow(int row, int component, bool animated)
{
    settle(component, row, animated, true);
}

bool PickerWheel::isSpinning(int component) const
{
    return component >= 0 && component < m_columns.size() && m_columns[component].spinning;
}

// Shared end of every selection. An unknown component or an empty column is passed over without a
// report; a row out of range goes to the nearest end, which lets callers add or subtract steps
// freely.
void PickerWheel::settle(int component, int row, bool animated, bool notify)
{
    if (component < 0 || component >= m_columns.size())
        return;
    const int rows = int(m_columns[component].titles.size());
    if (rows == 0)
        return;
    row = std::clamp(row, 0, rows - 1);
    // The target counts as selected from the start of the spin, not its end. Two quick presses of
    // Down from row 3 therefore aim at 4 and then 5, even while the drum is still turning.
    m_columns[component].selected = row;
    auto finished = [this, component, row, notify] {
        // Cleared before the delegate is called, so isSpinning() is already false inside
        // didSelectRow().
        m_columns[component].spinning = false;
        if (notify && m_delegate)
            m_delegate->didSelectRow(this, row, component);
    };
    // The 1.0 is added to both sides because qFuzzyCompare() compares relatively and is of no use
    // against 0, the offset of the first row. A column already on the row takes this path too, and
    // a user's turn is then still reported.
    if (!animated || qFuzzyCompare(m_columns[component].offset + 1.0, row + 1.0)) {
        Animation::stopAnimation(this, settleKey(component));
        m_columns[component].offset = row;
        update();
        finished();
        return;
    }
    // Starting from the present offset, not from the old row, keeps a column that is caught
    // between two rows from jumping.
    const double from = m_columns[component].offset;
    m_columns[component].spinning = true;
    Animation::animate(
        this, settleKey(component), kSettleDuration, AnimationCurve::EaseOut,
        [this, component, from, row](double t) {
            // A reload may have removed the column since the animation began.
            if (component < m_columns.size()) {
                m_columns[component].offset = Animation::lerp(from, row, t);
                update();
            }
        },
        [this, component, finished](bool done) {
            if (component >= m_columns.size())
                return;
            // A settle that is cut short clears the flag but does not report its row.
            if (done)
                finished();
            else
                m_columns[component].spinning = false;
        });
}

// Splits the width evenly, with 8 pixels free at both sides when there are several columns. Three
// columns in 320 pixels get (320 - 16) / 3 = 101 each and start at 8, 109 and 210. Counting at
// least one column avoids a division by zero.
QRect PickerWheel::columnRect(int component) const
{
    const int n = std::max<int>(1, int(m_columns.size()));
    const int inset = n > 1 ? 8 : 0;
    const int w = (width() - 2 * inset) / n;
    return QRect(inset + component * w, 0, w, height());
}

// Returns -1 for the side margins, for the pixels lost to rounding and for a wheel without
// columns.
int PickerWheel::componentAt(const QPoint &pos) const
{
    for (int c = 0; c < m_columns.size(); ++c)
        if (columnRect(c).contains(pos))
            return c;
    return -1;
}

// Paints in layers: the tint, the rows, the fades over them, and the bar's two lines last.
void PickerWheel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double mid = height() / 2.0;
    const QRectF bar(0, mid - kRowHeight / 2.0, width(), kRowHeight);
    if (m_showsSelectionIndicator) {
        // A faint wash of the theme colour, the palette's highlight.
        QColor tint = palette().color(QPalette::Highlight);
        tint.setAlpha(18);
        p.fillRect(bar, tint);
    }
    for (int c = 0; c < m_columns.size(); ++c)
        drawColumn(p, c);
    // The drum curves away at the top and bottom.
    const QColor base = palette().color(QPalette::Window);
    // Fading to the same colour with zero alpha changes the opacity alone; another transparent
    // colour could tint the rows on the way.
    QColor clear = base;
    clear.setAlpha(0);
    QLinearGradient top(0, 0, 0, mid - kRowHeight / 2.0);
    top.setColorAt(0, base);
    top.setColorAt(1, clear);
    p.fillRect(QRectF(0, 0, width(), bar.top()), top);
    QLinearGradient bottom(0, bar.bottom(), 0, height());
    bottom.setColorAt(0, clear);
    bottom.setColorAt(1, base);
    p.fillRect(QRectF(0, bar.bottom(), width(), height() - bar.bottom()), bottom);
    if (m_showsSelectionIndicator) {
        p.setPen(QPen(QColor(196, 196, 196), 1.0));
        // Half a pixel centres the one-pixel pen on a pixel row, so antialiasing does not smear
        // the line over two.
        p.drawLine(QPointF(0, bar.top() + 0.5), QPointF(width(), bar.top() + 0.5));
        p.drawLine(QPointF(0, bar.bottom() - 0.5), QPointF(width(), bar.bottom() - 0.5));
    }
}

// Draws the rows on the front half of the drum, those within a quarter turn of the bar. The row's
// angle gives its height on screen by the sine and its flattening by the cosine. An empty column
// gives a last row of -1, and the loop does not run.
void PickerWheel::drawColumn(QPainter &p, int component) const
{
    const Column &col = m_columns[component];
    const QRect rect = columnRect(component);
    const double mid = height() / 2.0;
    const double radius = height() / 2.0;
    const double step = rowAngle(height());
    // At the default height a quarter turn is about 4.7 rows. With the offset at 10 the range is 5
    // to 15, rounded outwards; the angle test in the loop then drops 5 and 15, which lie just over
    // the rim.
    const int first = std::max(0, int(std::floor(col.offset - M_PI_2 / step)));
    const int last = std::min<int>(int(col.titles.size()) - 1, int(std::ceil(col.offset + M_PI_2 / step)));
    // Taken from the offset, not from the selected row, so the dark row changes as rows pass under
    // the bar.
    const int nearest = int(std::lround(col.offset));
    const double basePixels = m_columns.size() > 1 ? 18 : 20;
    p.save();
    p.setClipRect(rect);
    for (int r = first; r <= last; ++r) {
        const double angle = (r - col.offset) * step;
        if (std::abs(angle) >= M_PI_2)
            continue;
        const double squash = std::cos(angle);
        // Rows crowd together towards the rim: at the default height the first row below the bar
        // is about 35 pixels from the middle and the second about 67.
        const double y = mid + radius * std::sin(angle);
        QFont f = font();
        f.setPixelSize(int(basePixels));
        // Long names shrink to fit their column rather than lose characters.
        QFontMetricsF fm(f);
        const double room = rect.width() - 12.0;
        const double textWidth = fm.horizontalAdvance(col.titles[r]);
        if (textWidth > room)
            f.setPixelSize(std::max(11, int(basePixels * room / textWidth)));
        p.setFont(f);
        const bool selectedRow = r == nearest;
        QColor ink = selectedRow ? QColor(20, 20, 20) : QColor(110, 110, 110);
        // Other rows fade from 0.85 near the bar towards 0.25 at the rim.
        ink.setAlphaF(float(selectedRow ? 1.0 : 0.25 + 0.6 * squash * squash));
        p.setPen(ink);
        p.save();
        // Moving the origin to the row's middle before scaling makes the row shrink about its own
        // centre line and not slide.
        p.translate(rect.left(), y);
        p.scale(1.0, squash);
        p.drawText(QRectF(0, -kRowHeight / 2.0, rect.width(), kRowHeight), Qt::AlignCenter, col.titles[r]);
        p.restore();
    }
    p.restore();
}

// Takes hold of the column under the pointer, stopping a settle where it is. The drag is measured
// from this offset and position.
void PickerWheel::mousePressEvent(QMouseEvent *event)
{
    m_dragComponent = componentAt(event->position().toPoint());
    if (m_dragComponent < 0)
        return;
    Animation::stopAnimation(this, settleKey(m_dragComponent));
    m_dragStartY = event->position().y();
    m_dragStartOffset = m_columns[m_dragComponent].offset;
    m_lastMoveY = m_dragStartY;
    m_lastMoveTime = Clock::instance().elapsed();
    m_velocity = 0;
    m_dragged = false;
    // Set after the stop, because the completion of an interrupted settle clears the flag.
    m_columns[m_dragComponent].spinning = true;
}

void PickerWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragComponent < 0)
        return;
    Column &col = m_columns[m_dragComponent];
    const double y = event->position().y();
    // Up to 3 pixels of jitter still count as a click.
    if (std::abs(y - m_dragStartY) > 3)
        m_dragged = true;
    const double maxOffset = std::max<double>(0, col.titles.size() - 1);
    // Rows follow the pointer: dragging down by 72 pixels lowers the offset by 2.
    double offset = m_dragStartOffset - (y - m_dragStartY) / kRowHeight;
    // Past either end the wheel follows at a third of the finger's pace.
    if (offset < 0)
        offset /= 3.0;
    else if (offset > maxOffset)
        offset = maxOffset + (offset - maxOffset) / 3.0;
    col.offset = offset;
    const double now = Clock::instance().elapsed();
    // Skipping moves that come within a millisecond of the last measured one avoids dividing by
    // almost nothing; their distance goes into the next measurement.
    if (now - m_lastMoveTime > 1e-3) {
        // The sign is turned as for the offset, so an upward drag gives a positive speed.
        m_velocity = -(y - m_lastMoveY) / kRowHeight / (now - m_lastMoveTime);
        m_lastMoveY = y;
        m_lastMoveTime = now;
    }
    update();
}

void PickerWheel::mouseReleaseEvent(QMouseEvent *event)
{
    const int component = m_dragComponent;
    // The drag is over before settle() runs, since settle() can call the delegate.
    m_dragComponent = -1;
    if (component < 0 || component >= m_columns.size())
        return;
    const Column &col = m_columns[component];
    int target;
    if (m_dragged) {
        // The speed carries the wheel on by 0.15 of a second's travel, at most 4.5 rows. Let go at
        // 3.2 with 10 rows per second, it aims at 4.7 and settles on row 5.
        target = int(std::lround(col.offset + std::clamp(m_velocity, -30.0, 30.0) * 0.15));
    } else {
        // A click picks the row drawn under the pointer.
        const double s = std::clamp((event->position().y() - height() / 2.0) / (height() / 2.0), -0.99, 0.99);
        // Reverses the sine in drawColumn(). At the default height, 35 pixels below the middle
        // gives asin(0.324) * 3, about 0.99, which is the next row. The clamp keeps positions at
        // or beyond the rim within the range of asin().
        target = int(std::lround(col.offset + std::asin(s) / rowAngle(height())));
    }
    settle(component, target, true, true);
}

void PickerWheel::wheelEvent(QWheelEvent *event)
{
    const int component = componentAt(event->position().toPoint());
    if (component < 0 || m_columns[component].titles.isEmpty())
        return;
    // One notch is 120 units, and the division drops any part of a notch.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // Counts from the target row, so notches turned during a settle add up. Turning the wheel away
    // from the user gives positive steps and goes to lower rows.
    settle(component, m_columns[component].selected - steps, true, true);
    event->accept();
}

void PickerWheel::keyPressEvent(QKeyEvent *event)
{
    if (m_columns.isEmpty())
        return QWidget::keyPressEvent(event);
    // The arrow keys turn the first column, however many there are.
    const int component = 0;
    switch (event->key()) {
    case Qt::Key_Up:
        settle(component, m_columns[component].selected - 1, true, true);
        break;
    case Qt::Key_Down:
        settle(component, m_columns[component].selected + 1, true, true);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

} // namespace Platform
