/*
 * Draws a centred row of dots, one per page, from a page count and a current page that the setters
 * keep in range.
 */
#include "PageControl.h"

#include <QPainter>

#include <algorithm>

namespace Platform {

namespace {
constexpr double kDot = 7.0;
constexpr double kGap = 9.0;
} // namespace

PageControl::PageControl(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Mouse events pass to whatever lies beneath the dots.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageControl::setNumberOfPages(int pages)
{
    m_numberOfPages = std::max(0, pages);
    // Clamps the current page again: going from 5 pages to 3 while on page 4 moves it to 2.
    setCurrentPage(m_currentPage);
    update();
}

void PageControl::setCurrentPage(int page)
{
    // Zero pages are handled apart, because std::clamp needs its lower bound not to exceed the
    // upper one.
    const int clamped = m_numberOfPages == 0 ? 0 : std::clamp(page, 0, m_numberOfPages - 1);
    if (clamped == m_currentPage)
        return;
    m_currentPage = clamped;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor &color)
{
    m_tint = color;
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor &color)
{
    m_currentTint = color;
    update();
}

QSize PageControl::sizeHint() const
{
    // Three pages need 3 * 7 + 2 * 9 = 39, plus 8 spare, giving a width of 47.
    return QSize(int(m_numberOfPages * kDot + std::max(0, m_numberOfPages - 1) * kGap) + 8, 20);
}

void PageControl::paintEvent(QPaintEvent *)
{
    if (m_numberOfPages <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double total = m_numberOfPages * kDot + (m_numberOfPages - 1) * kGap;
    double x = (width() - total) / 2.0;
    const double y = (height() - kDot) / 2.0;
    for (int i = 0; i < m_numberOfPages; ++i) {
        p.setBrush(i == m_currentPage ? m_currentTint : m_tint);
        p.drawEllipse(QRectF(x, y, kDot, kDot));
        x += kDot + kGap;
    }
}

} // namespace Platform
