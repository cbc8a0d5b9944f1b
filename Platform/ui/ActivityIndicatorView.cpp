/*
 * Draws a ring of fading spokes and turns it by advancing m_phase on a timer. Starting and
 * stopping control both the timer and, when m_hidesWhenStopped is set, visibility; paintEvent
 * reads only the phase, colour and current size, so each change just asks for a repaint.
 */
#include "ActivityIndicatorView.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Platform {

ActivityIndicatorView::ActivityIndicatorView(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(sizeHint());
    // The view starts out stopped, so by default it is explicitly hidden, and showing its parent
    // does not reveal it.
    setVisible(!m_hidesWhenStopped);
}

// Also resets the colour to the style's own, so a custom colour has to be set after the style.
void ActivityIndicatorView::setStyle(Style style)
{
    m_style = style;
    m_color = style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white);
    resize(sizeHint());
    update();
}

void ActivityIndicatorView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

// Takes effect at once while stopped; during a spin it is only remembered until stopAnimating.
void ActivityIndicatorView::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    if (!isAnimating())
        setVisible(!hides);
}

QSize ActivityIndicatorView::sizeHint() const
{
    const int side = sideForStyle(m_style);
    return QSize(side, side);
}

void ActivityIndicatorView::startAnimating()
{
    if (isAnimating())
        return;
    show();
    m_timer.start(1.0 / kSpokes, true, [this] {
        m_phase = (m_phase + 1) % kSpokes;
        update();
    });
}

// The phase is kept, so the next start goes on from the same spoke.
void ActivityIndicatorView::stopAnimating()
{
    m_timer.stop();
    if (m_hidesWhenStopped)
        hide();
    update();
}

void ActivityIndicatorView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double outer = side / 2.0;
    const double inner = outer * 0.45;
    const double spokeWidth = std::max(2.0, side * 0.1);
    p.translate(width() / 2.0, height() / 2.0);
    QPen pen;
    pen.setCapStyle(Qt::RoundCap);
    pen.setWidthF(spokeWidth);
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke leads; the ones behind it fade out.
        const int behind = (m_phase - i + kSpokes) % kSpokes;
        QColor c = m_color;
        // The leading spoke is opaque and the last keeps a quarter of the opacity. At phase 2,
        // spoke 2 has alpha 1.0, spoke 1 about 0.93, and spoke 3, eleven behind, 0.25.
        c.setAlphaF(float(1.0 - 0.75 * behind / double(kSpokes - 1)));
        pen.setColor(c);
        p.setPen(pen);
        // Turned back by 90 degrees so spoke 0 points up; y grows downwards, so higher numbers run
        // clockwise.
        const double angle = (i * 360.0 / kSpokes - 90.0) * M_PI / 180.0;
        const double r0 = inner;
        // Leaves room for the round cap: at side 20 the line runs from 4.5 to 9 and its cap of
        // radius 1 ends at 10.
        const double r1 = outer - spokeWidth / 2.0;
        p.drawLine(
            QPointF(std::cos(angle) * r0, std::sin(angle) * r0), QPointF(std::cos(angle) * r1, std::sin(angle) * r1));
    }
}

} // namespace Platform
