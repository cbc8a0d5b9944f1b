/*
 * Paints one table row and keeps its child widgets in place. Setters store a flag or colour and
 * ask for a repaint, paintEvent() turns that state into a single fill, and the content view, text
 * label and separator lie above it. Label and separator are created only when first needed, so the
 * layout code has to cope with either being absent.
 */
#include "TableViewCell.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace Platform {

namespace {
constexpr int kSeparatorInset = 15;
const QColor kSeparatorColor(200, 199, 204);
const QColor kSelectedColor(217, 217, 217);
} // namespace

TableViewCell::TableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : QWidget(parent)
    , m_reuseIdentifier(reuseIdentifier)
    , m_style(style)
    , m_contentView(new QWidget(this))
{
    resize(320, 44);
    m_contentView->setGeometry(rect());
}

QLabel *TableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = new QLabel(m_contentView);
        // Inset on both sides: a 320 wide cell gives a 290 wide label, and a 20 wide one gives 0
        // instead of -10.
        m_textLabel->setGeometry(kSeparatorInset, 0, std::max(0, width() - 2 * kSeparatorInset), height());
        m_textLabel->show();
    }
    return m_textLabel;
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

void TableViewCell::setHighlighted(bool highlighted, bool)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    // paintEvent() ignores both flags under None, so only the stored value changes.
    if (m_selectionStyle != SelectionStyle::None)
        update();
}

void TableViewCell::setSelected(bool selected, bool)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (m_selectionStyle != SelectionStyle::None)
        update();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void TableViewCell::setSeparatorVisible(bool visible)
{
    if (m_separatorVisible == visible)
        return;
    m_separatorVisible = visible;
    if (visible && !m_separator) {
        m_separator = new QWidget(this);
        // The line lies on top of the cell, so touches on it must pass through.
        m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_separator->setAutoFillBackground(true);
        QPalette pal = m_separator->palette();
        pal.setColor(QPalette::Window, kSeparatorColor);
        m_separator->setPalette(pal);
    }
    if (m_separator)
        m_separator->setVisible(visible);
    updateSeparator();
}

void TableViewCell::updateSeparator()
{
    // A hidden line keeps old geometry; showing it again comes through here and catches up.
    if (!m_separator || !m_separatorVisible)
        return;
    // Only the left side is inset: a 320 x 44 cell gets a line at x 15, y 43, 305 wide.
    m_separator->setGeometry(kSeparatorInset, height() - 1, std::max(0, width() - kSeparatorInset), 1);
    m_separator->raise();
}

void TableViewCell::paintEvent(QPaintEvent *)
{
    const bool marked = m_selectionStyle != SelectionStyle::None && (m_highlighted || m_selected);
    const QColor fill = marked ? kSelectedColor : m_backgroundColor;
    if (fill.alpha() == 0)
        return;
    QPainter p(this);
    p.fillRect(rect(), fill);
}

void TableViewCell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_contentView->setGeometry(rect());
    if (m_textLabel)
        m_textLabel->setGeometry(kSeparatorInset, 0, std::max(0, width() - 2 * kSeparatorInset), height());
    updateSeparator();
}

} // namespace Platform
