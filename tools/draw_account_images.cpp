// Draws the pictures of the launch and account screens at 2x into a folder: zv-draw-account-images OUTDIR
// The PNGs are committed under Resources/images; rerun this (target draw-account-images) after changing a drawing.
#include "DrawingKit.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace {

using DrawingKit::canvas;
using DrawingKit::kScale;
using DrawingKit::kTheme;
using DrawingKit::prepare;
using DrawingKit::uiFont;

// The lower end of the logo's gradient. The other picture tool has its own, slightly different
// value under the same name, so the two are not interchangeable.
const QColor kThemeDark(22, 150, 145);
const QColor kIconGrey(150, 150, 150);

// Text in points, drawn without the painter's scale so glyphs are rasterised at full resolution.
void drawText(QPainter &p, const QRectF &pointsRect, double size, bool bold, const QColor &color, const QString &text,
    int flags = Qt::AlignCenter)
{
    // The save keeps the caller's transform, pen and font. Resetting the transform also drops any
    // translate or extra scale the caller has set, so the rectangle is measured from the canvas
    // corner and not from a shifted origin.
    p.save();
    p.resetTransform();
    p.setFont(uiFont(size, bold));
    p.setPen(color);
    // The rectangle is multiplied by hand because uiFont already includes the scale: QRectF(20,
    // 318, 280, 40) becomes 40, 636, 560, 80 in pixels, and a size of 26 becomes a 52 pixel font.
    // Word wrap is added to whatever alignment is passed.
    p.drawText(QRectF(pointsRect.x() * kScale, pointsRect.y() * kScale, pointsRect.width() * kScale,
                   pointsRect.height() * kScale),
        flags | Qt::TextWordWrap, text);
    p.restore();
}

// The outline runs from the bottom tip up the left lobe to the notch, then down the right lobe
// back to the tip. The control points sit 0.62 and 0.52 of w from the middle, and the curve stays
// inside them, so the heart comes out about 0.86 of w across: w = 28 gives roughly 24 points.
QPainterPath heartPath(const QPointF &c, double w)
{
    // Two arcs meeting in a point, sized by its width.
    const double h = w * 0.9;
    // With c.y = 172 and w = 28, h is 25.2, which puts the tip at 184.6 and the notch at about
    // 165.4.
    QPainterPath path;
    path.moveTo(c.x(), c.y() + h * 0.5);
    path.cubicTo(c.x() - w * 0.62, c.y() + h * 0.02, c.x() - w * 0.52, c.y() - h * 0.62, c.x(), c.y() - h * 0.26);
    path.cubicTo(c.x() + w * 0.52, c.y() - h * 0.62, c.x() + w * 0.62, c.y() + h * 0.02, c.x(), c.y() + h * 0.5);
    path.closeSubpath();
    return path;
}

// Faint discs that break up the gradient. The two large ones run past the canvas, for example to x
// = 410 on a 320 point page, and the image edge cuts them off. The painter is left without a pen
// and with a translucent brush.
void softCircles(QPainter &p, const QColor &tint)
{
    p.setPen(Qt::NoPen);
    QColor c = tint;
    c.setAlpha(34);
    p.setBrush(c);
    p.drawEllipse(QPointF(290, 70), 120, 120);
    c.setAlpha(24);
    p.setBrush(c);
    p.drawEllipse(QPointF(20, 430), 150, 150);
    c.setAlpha(40);
    p.setBrush(c);
    p.drawEllipse(QPointF(60, 120), 26, 26);
    p.drawEllipse(QPointF(270, 380), 14, 14);
}

// The layers go down in a fixed order: gradient, circles, art, text. The canvas is opaque because
// these pages are saved as JPEG, which has no alpha. The title box starts at y = 318, so art has
// to stay above that; the lowest of the present drawings is the outer ring of nearbyArt, ending
// near 311.
QImage welcomeBackground(const QColor &top, const QColor &bottom, const std::function<void(QPainter &)> &art,
    const QString &title, const QString &subtitle)
{
    QImage image = canvas(320, 568, true);
    QPainter p(&image);
    prepare(p);
    QLinearGradient g(0, 0, 0, 568);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(QRectF(0, 0, 320, 568), g);
    softCircles(p, Qt::white);
    // The art gets a painter scaled to points but with the pen and brush that softCircles left, so
    // it must set its own. Its pen, font and transform cannot disturb the text, since drawText
    // sets these again, but a clip left behind would cut the text off.
    art(p);
    drawText(p, QRectF(20, 318, 280, 40), 26, true, Qt::white, title);
    QColor sub(255, 255, 255, 225);
    // Top alignment replaces the default centring so that a subtitle of one line or two starts at
    // the same height under the title.
    drawText(p, QRectF(36, 362, 248, 48), 14, false, sub, subtitle, Qt::AlignHCenter | Qt::AlignTop);
    return image;
}

// A coloured disc with a head and shoulders in it, all sized from r so that one routine serves
// bubbles of radius 17 to 24.
void avatarBubble(QPainter &p, const QPointF &c, double r, const QColor &fill)
{
    p.setPen(QPen(Qt::white, 2.5));
    p.setBrush(fill);
    p.drawEllipse(c, r, r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawEllipse(QPointF(c.x(), c.y() - r * 0.22), r * 0.34, r * 0.34);
    QPainterPath body;
    body.addEllipse(QPointF(c.x(), c.y() + r * 0.62), r * 0.62, r * 0.42);
    QPainterPath clip;
    // The shoulders reach 1.04 r below the centre, so they are cut to a circle just inside the
    // white outline. For r = 22 they end 22.88 down and the cut is at 20.5. Intersecting the paths
    // leaves the painter's clip alone, so nothing needs restoring.
    clip.addEllipse(c, r - 1.5, r - 1.5);
    p.drawPath(body.intersected(clip));
}

void nearbyArt(QPainter &p)
{
    const QPointF c(160, 190);
    // Rings of radius 120, 80 and 40, largest first. Their faint fills add up, so the centre lies
    // under three layers and looks brightest. The outline alpha falls from 100 to 80 on the way
    // in.
    for (int i = 3; i >= 1; --i) {
        p.setPen(QPen(QColor(255, 255, 255, 70 + i * 10), 1.5));
        p.setBrush(QColor(255, 255, 255, 18));
        p.drawEllipse(c, 40.0 * i, 40.0 * i);
    }
    avatarBubble(p, QPointF(72, 150), 22, QColor(255, 158, 128));
    avatarBubble(p, QPointF(246, 132), 19, QColor(120, 170, 240));
    avatarBubble(p, QPointF(236, 262), 24, QColor(250, 196, 90));
    avatarBubble(p, QPointF(92, 268), 17, QColor(170, 130, 230));
    // The user's own position: a pin with a heart.
    QPainterPath pin;
    pin.moveTo(160, 232);
    pin.cubicTo(136, 200, 128, 186, 128, 170);
    // The first curve ends at (128, 170), exactly where this arc starts, so no joining line
    // appears. The negative sweep carries it clockwise over the top to (192, 170); a positive one
    // would pass through the bottom and spoil the pin's head.
    pin.arcTo(QRectF(128, 138, 64, 64), 180, -180);
    pin.cubicTo(192, 186, 184, 200, 160, 232);
    pin.closeSubpath();
    p.setPen(Qt::NoPen);
    // The ground shadow is painted before the pin so that the tip, at y = 232, stands on it.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(QPointF(160, 236), 14, 4);
    p.setBrush(Qt::white);
    p.drawPath(pin);
    p.setBrush(QColor(255, 96, 120));
    p.drawPath(heartPath(QPointF(160, 172), 28));
}

void datingArt(QPainter &p)
{
    // The card's position drives the header band, the title and the day cells. The rings, the
    // heart and the clock have fixed coordinates and must be moved by hand if the card moves.
    const QRectF card(80, 110, 160, 160);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 28));
    p.drawRoundedRect(card.translated(0, 5), 18, 18);
    p.setBrush(Qt::white);
    p.drawRoundedRect(card, 18, 18);
    // The header band is a plain rectangle, so it is clipped to the rounded card to keep its
    // corners from sticking out. The restore has to come before the rings and the clock, which
    // reach outside the card.
    p.save();
    QPainterPath cardPath;
    cardPath.addRoundedRect(card, 18, 18);
    p.setClipPath(cardPath);
    p.fillRect(QRectF(card.left(), card.top(), card.width(), 44), QColor(255, 112, 112));
    p.restore();
    // Rings of the calendar.
    p.setBrush(Qt::white);
    for (double x : { 118.0, 202.0 }) {
        p.setPen(QPen(QColor(210, 80, 80), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(x, 100), QPointF(x, 122));
    }
    drawText(p, QRectF(card.left(), card.top() + 6, card.width(), 34), 17, true, Qt::white, QStringLiteral("约会日"));
    // Three days, the middle one chosen.
    const QString days[] = { QStringLiteral("今天"), QStringLiteral("明天"), QStringLiteral("后天") };
    for (int i = 0; i < 3; ++i) {
        // Cells 40 wide at a step of 46 start at x = 94, 140 and 186. The last ends at 226, which
        // leaves the same 14 point margin on the right as on the left.
        const QRectF d(card.left() + 14 + i * 46, card.top() + 60, 40, 40);
        if (i == 1) {
            p.setPen(Qt::NoPen);
            p.setBrush(kTheme);
            p.drawRoundedRect(d, 10, 10);
        }
        drawText(p, d, 13, i == 1, i == 1 ? Qt::white : QColor(120, 120, 120), days[i]);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 96, 120));
    p.drawPath(heartPath(QPointF(160, 136 + 104), 30));
    // A clock beside the card.
    const QPointF clock(246, 262);
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(QColor(255, 190, 80));
    p.drawEllipse(clock, 26, 26);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    // The long hand points straight up and the shorter one to the lower right, which reads as four
    // o'clock.
    p.drawLine(clock, clock + QPointF(0, -14));
    p.drawLine(clock, clock + QPointF(10, 6));
}

void coinArt(QPainter &p)
{
    // A shield behind a stack of coins.
    QPainterPath shield;
    // Drawn first so that the coins and the avatar overlap its lower edge.
    shield.moveTo(160, 104);
    shield.lineTo(222, 128);
    shield.cubicTo(222, 196, 196, 236, 160, 262);
    shield.cubicTo(124, 236, 98, 196, 98, 128);
    shield.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPath(shield);
    p.setPen(QPen(kTheme, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(134, 180);
    tick.lineTo(153, 199);
    tick.lineTo(188, 160);
    p.drawPath(tick);
    const QColor gold(255, 196, 64), goldDark(222, 156, 30);
    // The stack is built from the bottom up, with tops at y = 262, 251, 240 and 229, so each new
    // coin covers part of the one below. The label's rectangle repeats the last top, and must
    // follow if the number of coins or the step changes.
    for (int i = 0; i < 4; ++i) {
        const QRectF top(196, 262 - i * 11, 70, 24);
        QPainterPath side;
        side.moveTo(top.left(), top.center().y());
        side.lineTo(top.left(), top.center().y() + 7);
        // The wall's lower edge is the bottom half of the coin's ellipse moved down 7 points,
        // swept from the left end through the bottom to the right. The straight closing edge
        // across the middle is hidden by the top face painted afterwards.
        side.arcTo(QRectF(top.left(), top.top() + 7, top.width(), top.height()), 180, 180);
        side.lineTo(top.right(), top.center().y());
        side.closeSubpath();
        p.setPen(QPen(goldDark, 1.5));
        p.setBrush(gold.darker(104));
        p.drawPath(side);
        p.setBrush(gold.lighter(110));
        p.drawEllipse(top);
    }
    drawText(p, QRectF(196, 229, 70, 24), 12, true, goldDark.darker(120), QStringLiteral("Z币"));
    avatarBubble(p, QPointF(76, 262), 20, QColor(255, 140, 120));
}

// Tab bar icons: white line drawings on the theme-coloured bar; unselected ones are dimmed.
QImage tabIcon(const std::function<void(QPainter &)> &draw, bool selected)
{
    // The draw function works in a 26 by 26 point box and takes its colour from the pen set here.
    // That is how one drawing gives both the full white icon and the dimmed one at alpha 150,
    // about 59 percent.
    QImage image = canvas(26, 26);
    QPainter p(&image);
    prepare(p);
    QColor ink(255, 255, 255, selected ? 255 : 150);
    p.setPen(QPen(ink, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

// Strokes only, using the caller's pen and empty brush. The second person has just a head and an
// outer shoulder line starting at x = 19.5, clear of the first body, which ends at 17.5.
// emptyState reuses this drawing at twice the size.
void drawPeople(QPainter &p)
{
    p.drawEllipse(QPointF(10, 8.5), 4.2, 4.2);
    QPainterPath body;
    body.moveTo(2.5, 22);
    body.cubicTo(2.5, 15.5, 6, 13.5, 10, 13.5);
    body.cubicTo(14, 13.5, 17.5, 15.5, 17.5, 22);
    p.drawPath(body);
    p.drawEllipse(QPointF(18.5, 9.5), 3.4, 3.4);
    QPainterPath b2;
    b2.moveTo(19.5, 14.6);
    b2.cubicTo(22.5, 15.2, 24, 17.2, 24, 21);
    p.drawPath(b2);
}

void drawCalendar(QPainter &p)
{
    p.drawRoundedRect(QRectF(3, 5, 20, 18), 3, 3);
    p.drawLine(QPointF(3, 10.5), QPointF(23, 10.5));
    p.drawLine(QPointF(8.5, 2.5), QPointF(8.5, 7));
    p.drawLine(QPointF(17.5, 2.5), QPointF(17.5, 7));
    // The heart is filled with the stroke colour, so it follows the dimmed, white or theme ink in
    // use. It has no pen, because a stroke of this width would swell so small a shape. The pen and
    // the empty brush are put back afterwards.
    QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    p.drawPath(heartPath(QPointF(13, 16.8), 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
}

void drawMine(QPainter &p)
{
    p.drawEllipse(QPointF(13, 13), 10.5, 10.5);
    p.drawEllipse(QPointF(13, 10.5), 3.6, 3.6);
    QPainterPath body;
    // The shoulder line starts and ends about 10.2 points from the centre, so its ends run into
    // the ring of radius 10.5 and leave no gap.
    body.moveTo(6.2, 20.6);
    body.cubicTo(7.5, 16.8, 10, 15.6, 13, 15.6);
    body.cubicTo(16, 15.6, 18.5, 16.8, 19.8, 20.6);
    p.drawPath(body);
}

void drawMore(QPainter &p)
{
    p.drawEllipse(QPointF(13, 13), 10.5, 10.5);
    // The dots take the stroke colour as their fill. The pen is not put back, so anything added
    // after them would have to set its own.
    QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    for (double x : { 8.0, 13.0, 18.0 })
        p.drawEllipse(QPointF(x, 13), 1.7, 1.7);
}

// Grey line icons for the menu rows and the form fields.
QImage lineIcon(int size, const QColor &ink, const std::function<void(QPainter &)> &draw)
{
    // The size sets the canvas but does not scale the drawing. The field icons are laid out for 18
    // points, so a larger size alone would leave them in the top left corner.
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    draw(p);
    return image;
}

// Menu icons sit on a tinted round badge.
QImage menuIcon(const QColor &tint, const std::function<void(QPainter &)> &draw)
{
    QImage image = canvas(28, 28);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(QRectF(0.5, 0.5, 27, 27), 7, 7);
    p.setPen(QPen(Qt::white, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // Moved only after the badge is painted. A margin of 4 points leaves a 20 by 20 box for the
    // glyph, so a glyph centred on (10, 10) lands at (14, 14), the middle of the badge.
    p.translate(4, 4);
    draw(p);
    return image;
}

// Like the other menu glyphs, laid out in the 20 point box that menuIcon provides.
void drawBell(QPainter &p)
{
    QPainterPath bell;
    bell.moveTo(4, 15);
    bell.lineTo(5.5, 13);
    bell.lineTo(5.5, 8.5);
    bell.cubicTo(5.5, 5, 8, 3.2, 10, 3.2);
    bell.cubicTo(12, 3.2, 14.5, 5, 14.5, 8.5);
    bell.lineTo(14.5, 13);
    bell.lineTo(16, 15);
    bell.closeSubpath();
    p.drawPath(bell);
    // drawArc counts in sixteenths of a degree. Starting at 180 degrees and sweeping 180 more
    // gives the lower half of the ellipse, the clapper under the rim.
    p.drawArc(QRectF(8, 15, 4, 3.5), 180 * 16, 180 * 16);
}

void drawBubble(QPainter &p)
{
    QPainterPath b;
    b.addRoundedRect(QRectF(2.5, 3.5, 15, 11), 3, 3);
    p.drawPath(b);
    // The tail is two strokes hanging from the bubble's bottom edge at y = 14.5, not part of the
    // outline path.
    p.drawLine(QPointF(6.5, 14.5), QPointF(5.5, 18));
    p.drawLine(QPointF(5.5, 18), QPointF(10, 14.5));
    p.drawLine(QPointF(6.5, 7.5), QPointF(13.5, 7.5));
    p.drawLine(QPointF(6.5, 10.5), QPointF(11, 10.5));
}

void drawUpdate(QPainter &p)
{
    // The arc runs counter-clockwise from 60 to 350 degrees and leaves a 70 degree gap at the
    // upper right. The arrowhead sits at the 60 degree end, near (13.3, 4.4), so changing the
    // start angle means moving the head too.
    p.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, 290 * 16);
    QPainterPath head;
    head.moveTo(13.4, 1.8);
    head.lineTo(13.6, 5.6);
    head.lineTo(9.8, 5.9);
    p.drawPath(head);
    p.drawLine(QPointF(10, 7.5), QPointF(10, 12.5));
}

void drawShare(QPainter &p)
{
    p.drawEllipse(QPointF(15, 5), 2.3, 2.3);
    p.drawEllipse(QPointF(5, 10), 2.3, 2.3);
    p.drawEllipse(QPointF(15, 15), 2.3, 2.3);
    // The links stop at the edges of the circles, which are hollow and would show a line drawn to
    // their centres. From (5, 10) to (7.1, 9) is about 2.3, the circle's radius.
    p.drawLine(QPointF(7.1, 9), QPointF(12.9, 6));
    p.drawLine(QPointF(7.1, 11), QPointF(12.9, 14));
}

void drawInfo(QPainter &p)
{
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    p.drawLine(QPointF(10, 9), QPointF(10, 14));
    // The dot of the letter is filled with the stroke colour, and this fill stays set on return.
    QPen pen = p.pen();
    p.setPen(Qt::NoPen);
    p.setBrush(pen.color());
    p.drawEllipse(QPointF(10, 6.2), 1.1, 1.1);
}

void drawPower(QPainter &p)
{
    // Starting at 125 degrees and sweeping 290 ends at 55, so the 70 degree gap is centred on the
    // top, where the upright bar passes through.
    p.drawArc(QRectF(3, 3.6, 14, 14), 125 * 16, 290 * 16);
    p.drawLine(QPointF(10, 2.4), QPointF(10, 9.5));
}

QImage rowArrow()
{
    QImage image = canvas(8, 13);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(QColor(195, 195, 195), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    // The ends keep 1.5 points from the canvas edge, enough for half the 1.8 point pen and its
    // round caps. The tip lies at half the height, so the arrow centres in its row.
    path.moveTo(1.5, 1.5);
    path.lineTo(6.5, 6.5);
    path.lineTo(1.5, 11.5);
    p.drawPath(path);
    return image;
}

QImage backArrow()
{
    QImage image = canvas(12, 20);
    QPainter p(&image);
    prepare(p);
    // White, for use on a coloured bar. The path's inset again leaves room for half the pen width,
    // here 1.2 points.
    p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(10, 2);
    path.lineTo(2.5, 10);
    path.lineTo(10, 18);
    p.drawPath(path);
    return image;
}

QImage switchImage(bool on)
{
    QImage image = canvas(51, 31);
    QPainter p(&image);
    prepare(p);
    // A corner radius of 14.5 is half the track's height of 29, which makes the ends full half
    // circles. The knob centres at x = 15.5 and 35.5 are the centres of those half circles, so a
    // knob of radius 13 has an even 1.5 point margin in both states.
    const QRectF track(1, 1, 49, 29);
    p.setPen(on ? Qt::NoPen : QPen(QColor(225, 225, 225), 1.2));
    p.setBrush(on ? kTheme : QColor(236, 236, 236));
    p.drawRoundedRect(track, 14.5, 14.5);
    const QPointF knob = on ? QPointF(35.5, 15.5) : QPointF(15.5, 15.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow sits 1.2 points lower and goes under the knob. Its bottom is at 29.7, still
    // inside the track, which ends at 30.
    p.drawEllipse(knob + QPointF(0, 1.2), 13, 13);
    p.setBrush(Qt::white);
    p.drawEllipse(knob, 13, 13);
    return image;
}

QImage logo()
{
    QImage image = canvas(72, 72);
    QPainter p(&image);
    prepare(p);
    QLinearGradient g(0, 0, 0, 72);
    g.setColorAt(0, kTheme.lighter(115));
    g.setColorAt(1, kThemeDark);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0, 0, 72, 72), 17, 17);
    p.setBrush(Qt::white);
    // The heart comes before the letter, which is in the theme colour and needs the white behind
    // it to be seen.
    p.drawPath(heartPath(QPointF(36, 39), 42));
    drawText(p, QRectF(0, 20, 72, 36), 22, true, kTheme, QStringLiteral("Z"));
    return image;
}

QImage avatarPlaceholder()
{
    QImage image = canvas(80, 80);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(226, 230, 232));
    p.drawEllipse(QRectF(0, 0, 80, 80));
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, 80, 80));
    // The shoulders reach down to y = 102 on an 80 point canvas, so they are clipped to the disc.
    // Outside the disc the picture stays transparent.
    p.setClipPath(clip);
    p.setBrush(QColor(250, 250, 250));
    p.drawEllipse(QPointF(40, 32), 14, 14);
    p.drawEllipse(QPointF(40, 78), 28, 24);
    return image;
}

QImage cameraBadge()
{
    QImage image = canvas(26, 26);
    QPainter p(&image);
    prepare(p);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(kTheme);
    // The 2 point outline is centred on a circle inset by 1 point, so its outer edge just touches
    // the canvas edge without being cut.
    p.drawEllipse(QRectF(1, 1, 24, 24));
    p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6.5, 9, 13, 9.5), 2, 2);
    p.drawLine(QPointF(10, 9), QPointF(11, 7));
    p.drawLine(QPointF(11, 7), QPointF(15, 7));
    p.drawLine(QPointF(15, 7), QPointF(16, 9));
    p.drawEllipse(QPointF(13, 13.7), 2.6, 2.6);
    return image;
}

// Empty-state pictures of the tab screens whose content comes later.
QImage emptyState(const std::function<void(QPainter &)> &draw)
{
    QImage image = canvas(120, 120);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    // This and the next tint repeat the red, green and blue of kTheme with an alpha added, so they
    // must be changed along with it.
    p.setBrush(QColor(32, 188, 181, 30));
    p.drawEllipse(QRectF(4, 4, 112, 112));
    p.setBrush(QColor(32, 188, 181, 45));
    p.drawEllipse(QRectF(20, 20, 80, 80));
    p.setPen(QPen(kTheme, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The glyph box of 26 points doubles to 52, and 34 + 52 + 34 fills the 120 point canvas, so it
    // is centred. The translate has to come before the scale; the other way round the shift would
    // be doubled to 68.
    p.translate(34, 34);
    p.scale(2, 2);
    QPen pen = p.pen();
    // The pen width is scaled with the painter, so 1.6 comes out as 3.2 points. Keeping the width
    // of 3 would give strokes of 6.
    pen.setWidthF(1.6);
    p.setPen(pen);
    draw(p);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is built, since that is when Qt chooses its
    // platform plug-in. The offscreen one lets the tool run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed although there is no event loop: drawing text with QFont requires a QGuiApplication.
    QGuiApplication app(argc, argv);
    QDir out;
    if (const int code = DrawingKit::outputFolder(argc, argv, "zv-draw-account-images", out))
        return code;
    const QColor grey = kIconGrey;
    // The pictures are all drawn and held in memory while this array is initialised, before
    // anything is written. The ending of a name decides the format in saveAll, so a picture with
    // transparency needs a ".png" name.
    const DrawingKit::NamedImage images[] = {
        { "welcome_page1.jpg",
            welcomeBackground(QColor(52, 206, 196), QColor(20, 150, 160), nearbyArt, QStringLiteral("发现身边的TA"),
                QStringLiteral("按性别、年龄和城市，\n看看附近有谁在等你")) },
        { "welcome_page2.jpg",
            welcomeBackground(QColor(255, 150, 140), QColor(236, 96, 120), datingArt,
                QStringLiteral("一次邀请，一场约会"), QStringLiteral("选好日子与时段，\n对方接受后就能见面")) },
        { "welcome_page3.jpg",
            welcomeBackground(QColor(110, 150, 240), QColor(84, 96, 200), coinArt, QStringLiteral("Zelvo币，放心约"),
                QStringLiteral("约会完成后才结算，\n未成行可申请退款")) },
        { "tab_people.png", tabIcon(drawPeople, false) },
        { "tab_people_selected.png", tabIcon(drawPeople, true) },
        { "tab_dating.png", tabIcon(drawCalendar, false) },
        { "tab_dating_selected.png", tabIcon(drawCalendar, true) },
        { "tab_mine.png", tabIcon(drawMine, false) },
        { "tab_mine_selected.png", tabIcon(drawMine, true) },
        { "tab_more.png", tabIcon(drawMore, false) },
        { "tab_more_selected.png", tabIcon(drawMore, true) },
        { "more_notice.png", menuIcon(QColor(255, 160, 60), drawBell) },
        { "more_feedback.png", menuIcon(QColor(90, 170, 240), drawBubble) },
        { "more_update.png", menuIcon(QColor(32, 188, 181), drawUpdate) },
        { "more_share.png", menuIcon(QColor(250, 110, 120), drawShare) },
        { "more_about.png", menuIcon(QColor(150, 120, 230), drawInfo) },
        { "more_logout.png", menuIcon(QColor(160, 160, 160), drawPower) },
        { "field_phone.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawRoundedRect(QRectF(4.5, 1.5, 9, 15), 2, 2);
                    p.drawLine(QPointF(7.5, 13.6), QPointF(10.5, 13.6));
                }) },
        { "field_lock.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawRoundedRect(QRectF(3.5, 8, 11, 8.5), 2, 2);
                    // The shackle is the upper half of an ellipse whose ends lie at y = 6.5. The
                    // two short lines carry it down to the body at y = 8.
                    p.drawArc(QRectF(5.5, 2, 7, 9), 0, 180 * 16);
                    p.drawLine(QPointF(5.5, 6.5), QPointF(5.5, 8));
                    p.drawLine(QPointF(12.5, 6.5), QPointF(12.5, 8));
                    p.drawLine(QPointF(9, 11), QPointF(9, 13.5));
                }) },
        { "field_code.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawRoundedRect(QRectF(1.5, 3.5, 15, 11), 2, 2);
                    p.drawLine(QPointF(1.8, 4), QPointF(9, 9.5));
                    p.drawLine(QPointF(9, 9.5), QPointF(16.2, 4));
                }) },
        { "field_person.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawEllipse(QPointF(9, 6), 3.6, 3.6);
                    QPainterPath body;
                    body.moveTo(2.5, 16.5);
                    body.cubicTo(2.5, 12, 5.5, 10.8, 9, 10.8);
                    body.cubicTo(12.5, 10.8, 15.5, 12, 15.5, 16.5);
                    p.drawPath(body);
                }) },
        { "field_age.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawRoundedRect(QRectF(2, 3.5, 14, 12.5), 2, 2);
                    p.drawLine(QPointF(2, 7.5), QPointF(16, 7.5));
                    p.drawLine(QPointF(6, 1.8), QPointF(6, 4.8));
                    p.drawLine(QPointF(12, 1.8), QPointF(12, 4.8));
                    p.drawLine(QPointF(5.5, 11.5), QPointF(7.5, 11.5));
                    p.drawLine(QPointF(10.5, 11.5), QPointF(12.5, 11.5));
                }) },
        { "field_height.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    p.drawRoundedRect(QRectF(5, 1.5, 8, 15), 1.5, 1.5);
                    // Marks at y = 4, 6.6, 9.2, 11.8 and 14.4. Those with an even index are 4
                    // points long and the others 2.5, like the scale of a ruler.
                    for (int i = 0; i < 5; ++i)
                        p.drawLine(QPointF(5, 4 + i * 2.6), QPointF(i % 2 ? 7.5 : 9, 4 + i * 2.6));
                }) },
        { "field_weight.png",
            lineIcon(18, grey,
                [](QPainter &p) {
                    QPainterPath bell;
                    bell.moveTo(4, 16);
                    bell.lineTo(5.5, 6.5);
                    bell.lineTo(12.5, 6.5);
                    bell.lineTo(14, 16);
                    bell.closeSubpath();
                    p.drawPath(bell);
                    p.drawEllipse(QPointF(9, 4), 2.2, 2.2);
                    p.drawLine(QPointF(9, 10), QPointF(10.8, 12));
                }) },
        { "row_arrow.png", rowArrow() },
        { "nav_back_arrow.png", backArrow() },
        { "switch_on.png", switchImage(true) },
        { "switch_off.png", switchImage(false) },
        { "zelvo_logo.png", logo() },
        { "avatar_placeholder.png", avatarPlaceholder() },
        { "camera_badge.png", cameraBadge() },
        { "empty_people.png", emptyState(drawPeople) },
        { "empty_dating.png", emptyState(drawCalendar) },
    };
    // A picture that fails does not stop the rest. One or more failures give exit code 1, as does
    // a folder that cannot be made; a missing argument gives 2.
    const int failures = DrawingKit::saveAll(out, images);
    return failures == 0 ? 0 : 1;
}
