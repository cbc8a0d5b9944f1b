// Draws the client's pictures at 2x into a folder: zv-draw-images OUTDIR
// The PNGs are committed under Resources/images; rerun this (target draw-images) after changing a drawing.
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

// The lower end of the confirm button's gradient.
const QColor kThemeDark(24, 160, 154);
const QColor kStar(42, 146, 226);
const QColor kError(229, 77, 66);

// A round badge with a glyph drawn as strokes, so it stays crisp at 15 points.
QImage badge(const QColor &fill, const std::function<void(QPainter &)> &glyph)
{
    // The disc is 14 points across and inset by half a point, so its smoothed edge is not cut. The
    // glyph is drawn last, in the same 15 point box, and starts with no pen and the gradient as
    // brush, so it has to set what it needs.
    QImage image = canvas(15, 15);
    QPainter p(&image);
    prepare(p);
    QLinearGradient g(0, 0, 0, 15);
    g.setColorAt(0, fill.lighter(112));
    g.setColorAt(1, fill);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
    glyph(p);
    return image;
}

QImage tipIcon()
{
    return badge(kTheme, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(7.5, 3.7), QPointF(7.5, 8.6));
        // The dot is a filled circle without a pen, so its size is exactly the radius given and
        // does not grow by the stroke width.
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(7.5, 11.1), 1.1, 1.1);
    });
}

QImage errorIcon()
{
    return badge(kError, [](QPainter &p) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        // Both strokes run between 4.9 and 10.1, so they cross at 7.5, the middle of the badge.
        p.drawLine(QPointF(4.9, 4.9), QPointF(10.1, 10.1));
        p.drawLine(QPointF(10.1, 4.9), QPointF(4.9, 10.1));
    });
}

// Upright arrow; the pull header turns it half a turn while the user is still pulling.
QImage refreshArrow()
{
    QImage image = canvas(32, 32);
    QPainter p(&image);
    prepare(p);
    const QColor c(140, 140, 140);
    p.setPen(QPen(c, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shaft starts at y = 9, inside the head that spans 3 to 13, so no gap shows between the
    // two.
    p.drawLine(QPointF(16, 9), QPointF(16, 27));
    QPainterPath head;
    head.moveTo(16, 3);
    head.lineTo(24.5, 13);
    head.lineTo(7.5, 13);
    head.closeSubpath();
    // A thinner pen in the fill colour rounds the head's corners without making it much larger.
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(c);
    p.drawPath(head);
    return image;
}

QImage pickerButton(const QString &text, bool primary)
{
    QImage image = canvas(100, 39);
    QPainter p(&image);
    prepare(p);
    // The gradients below run between this rectangle's top and bottom, so the full colour range
    // falls on the button and none is lost in the margins.
    const QRectF r(1, 2, 98, 35);
    if (primary) {
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, kTheme.lighter(108));
        g.setColorAt(1, kThemeDark);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
    } else {
        QLinearGradient g(0, r.top(), 0, r.bottom());
        g.setColorAt(0, QColor(255, 255, 255));
        g.setColorAt(1, QColor(238, 238, 238));
        p.setPen(QPen(QColor(200, 200, 200), 1.0));
        p.setBrush(g);
    }
    p.drawRoundedRect(r, 6, 6);
    // uiFont already includes the scale, so the text is drawn in pixels and the rectangle is
    // multiplied instead, here to 2, 4, 196, 70. Nothing is restored, as the text comes last.
    p.resetTransform();
    p.setFont(uiFont(16, true));
    p.setPen(primary ? Qt::white : QColor(90, 90, 90));
    p.drawText(
        QRectF(r.left() * kScale, r.top() * kScale, r.width() * kScale, r.height() * kScale), Qt::AlignCenter, text);
    return image;
}

// Ten corners, 36 degrees apart, alternate between the outer and inner radius, starting straight
// up because y grows downwards. A box 14 wide gives radii of 7 and 3.15. The box is expected to be
// square: the width sets the radii and the height the shift.
QPainterPath starPath(const QRectF &box)
{
    QPainterPath path;
    const QPointF c = box.center();
    const double outer = box.width() / 2.0;
    const double inner = outer * 0.45;
    for (int i = 0; i < 10; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        // A five-pointed star reaches 7 above its centre but only about 5.66 below. Moving it down
        // by 0.06 of the height, 0.84 here, balances it: in the box used by star() it spans about
        // 1.3 to 14.
        const QPointF pt(c.x() + radius * std::cos(angle), c.y() + 0.06 * box.height() + radius * std::sin(angle));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

QImage star(bool half)
{
    QImage image = canvas(15, 15);
    QPainter p(&image);
    prepare(p);
    const QPainterPath path = starPath(QRectF(0.5, 0.5, 14, 14));
    p.setPen(Qt::NoPen);
    // For the half star a pale one is painted first, then the blue fill is clipped to the left 7.5
    // of 15 points. This save and the later restore depend on the same flag and must stay paired.
    if (half) {
        p.setBrush(QColor(210, 222, 232));
        p.drawPath(path);
        p.save();
        p.setClipRect(QRectF(0, 0, 7.5, 15));
    }
    QLinearGradient g(0, 0, 0, 15);
    g.setColorAt(0, kStar.lighter(118));
    g.setColorAt(1, kStar);
    p.setBrush(g);
    p.drawPath(path);
    if (half)
        p.restore();
    // The outline comes after the clip is gone, so it runs round the whole star in both versions.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kStar.darker(115), 0.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    return image;
}

QImage addPhotoTile()
{
    QImage image = canvas(68, 68);
    QPainter p(&image);
    prepare(p);
    const QRectF r(1, 1, 66, 66);
    p.setBrush(QColor(246, 246, 246));
    QPen dash(QColor(190, 190, 190), 1.2, Qt::CustomDashLine, Qt::RoundCap);
    // Dash lengths are counted in pen widths: at 1.2 points, 3.5 and 2.5 mean dashes of 4.2 and
    // gaps of 3, which the round caps narrow further. A different pen width changes the pattern
    // too.
    dash.setDashPattern({ 3.5, 2.5 });
    p.setPen(dash);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(QColor(170, 170, 170), 2.4, Qt::SolidLine, Qt::RoundCap));
    // The plus is centred on y = 27, above the tile's middle, to leave room for the label, which
    // takes y = 44 to 60.
    p.drawLine(QPointF(34, 16), QPointF(34, 38));
    p.drawLine(QPointF(23, 27), QPointF(45, 27));
    p.resetTransform();
    p.setFont(uiFont(11));
    p.setPen(QColor(150, 150, 150));
    p.drawText(QRectF(0, 44 * kScale, 68 * kScale, 16 * kScale), Qt::AlignCenter, QStringLiteral("添加照片"));
    return image;
}

QImage checkBox(bool ticked)
{
    QImage image = canvas(22, 22);
    QPainter p(&image);
    prepare(p);
    const QRectF r(3.5, 3.5, 15, 15);
    // Both states share one rectangle, so the box does not jump when toggled. The ticked one has
    // no outline; the empty one needs it to show up on white.
    if (ticked) {
        p.setPen(Qt::NoPen);
        p.setBrush(kTheme);
        p.drawRoundedRect(r, 3, 3);
        QPainterPath tick;
        tick.moveTo(6.8, 11.2);
        tick.lineTo(9.9, 14.2);
        tick.lineTo(15.4, 8.0);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    } else {
        p.setPen(QPen(QColor(175, 175, 175), 1.2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, 3, 3);
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // Has to precede the application object, which reads it on construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir out;
    if (const int code = DrawingKit::outputFolder(argc, argv, "zv-draw-images", out))
        return code;
    // The strings are the exact file names written, spaces included, so renaming one here leaves
    // the old file in the folder.
    const DrawingKit::NamedImage images[] = {
        { "tipicon.png", tipIcon() },
        { "error.png", errorIcon() },
        { "refresh.png", refreshArrow() },
        { "cancel.png", pickerButton(QStringLiteral("取消"), false) },
        { "confirm.png", pickerButton(QStringLiteral("确定"), true) },
        { "meilizhi lanxing.png", star(false) },
        { "meilizhi banlanxing.png", star(true) },
        { "tianjiazhaopian.png", addPhotoTile() },
        { "xuanzekuang.png", checkBox(false) },
        { "xuanzekuang dagou.png", checkBox(true) },
    };
    const int failures = DrawingKit::saveAll(out, images);
    return failures == 0 ? 0 : 1;
}
