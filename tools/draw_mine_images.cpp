// Draws the my-account pictures (sex marks, the photo strip's arrows) into Resources/images.
#include "DrawingKit.h"

#include <QGuiApplication>
#include <QPainterPath>

#include <array>

namespace {

// A round badge in `fill` with the sex symbol drawn in white.
QImage sexMark(bool male)
{
    QImage image = DrawingKit::canvas(16, 16);
    QPainter p(&image);
    DrawingKit::prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(male ? QColor(74, 144, 226) : QColor(240, 110, 150));
    p.drawEllipse(QRectF(0, 0, 16, 16));
    QPen pen(Qt::white, 1.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (male) {
        p.drawEllipse(QPointF(6.8, 9.2), 3.0, 3.0);
        p.drawLine(QPointF(9.0, 7.0), QPointF(12.0, 4.0));
        p.drawLine(QPointF(9.2, 4.0), QPointF(12.0, 4.0));
        p.drawLine(QPointF(12.0, 4.0), QPointF(12.0, 6.8));
    } else {
        p.drawEllipse(QPointF(8.0, 6.4), 3.0, 3.0);
        p.drawLine(QPointF(8.0, 9.4), QPointF(8.0, 13.2));
        p.drawLine(QPointF(6.2, 11.4), QPointF(9.8, 11.4));
    }
    return image;
}

// A grey chevron pointing left or right.
QImage stripArrow(bool left)
{
    QImage image = DrawingKit::canvas(10, 20);
    QPainter p(&image);
    DrawingKit::prepare(p);
    QPen pen(QColor(180, 180, 180), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    QPainterPath path;
    if (left) {
        path.moveTo(7.5, 3);
        path.lineTo(2.5, 10);
        path.lineTo(7.5, 17);
    } else {
        path.moveTo(2.5, 3);
        path.lineTo(7.5, 10);
        path.lineTo(2.5, 17);
    }
    p.drawPath(path);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QDir out;
    if (const int rc = DrawingKit::outputFolder(argc, argv, "zv-draw-mine-images", out))
        return rc;
    const std::array<DrawingKit::NamedImage, 4> images { {
        { "sex_male.png", sexMark(true) },
        { "sex_female.png", sexMark(false) },
        { "photo_left.png", stripArrow(true) },
        { "photo_right.png", stripArrow(false) },
    } };
    return DrawingKit::saveAll(out, images) == 0 ? 0 : 1;
}
