// Draws the my-account pictures (the photo strip's arrows) into Resources/images.
#include "DrawingKit.h"

#include <QGuiApplication>
#include <QPainterPath>

#include <array>

namespace {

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
    // The sex marks are the people screens' (draw_people_images).
    const std::array<DrawingKit::NamedImage, 2> images { {
        { "photo_left.png", stripArrow(true) },
        { "photo_right.png", stripArrow(false) },
    } };
    return DrawingKit::saveAll(out, images) == 0 ? 0 : 1;
}
