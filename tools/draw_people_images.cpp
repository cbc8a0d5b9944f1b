// Draws the pictures of the people screens at 2x into a folder: zv-draw-people-images OUTDIR
// The PNGs are committed under Resources/images; rerun this (target draw-people-images) after changing a drawing.
#include "DrawingKit.h"

#include <QGuiApplication>
#include <QPainterPath>

namespace {

using DrawingKit::canvas;
using DrawingKit::prepare;

const QColor kMaleBlue(74, 144, 226);
const QColor kFemalePink(240, 98, 146);

// The sex marks: a filled disc with the white Mars or Venus sign, 14 points.
QImage sexMark(bool male)
{
    QImage image = canvas(14, 14);
    QPainter p(&image);
    prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(male ? kMaleBlue : kFemalePink);
    p.drawEllipse(QRectF(0, 0, 14, 14));
    QPen pen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (male) {
        p.drawEllipse(QPointF(6.0, 8.0), 2.6, 2.6);
        p.drawLine(QPointF(7.9, 6.1), QPointF(10.6, 3.4));
        p.drawLine(QPointF(8.2, 3.4), QPointF(10.6, 3.4));
        p.drawLine(QPointF(10.6, 3.4), QPointF(10.6, 5.8));
    } else {
        p.drawEllipse(QPointF(7.0, 5.6), 2.6, 2.6);
        p.drawLine(QPointF(7.0, 8.2), QPointF(7.0, 11.6));
        p.drawLine(QPointF(5.3, 10.0), QPointF(8.7, 10.0));
    }
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QDir out;
    if (const int code = DrawingKit::outputFolder(argc, argv, "zv-draw-people-images", out))
        return code;
    const DrawingKit::NamedImage images[] = {
        { "sex_male.png", sexMark(true) },
        { "sex_female.png", sexMark(false) },
    };
    return DrawingKit::saveAll(out, images) == 0 ? 0 : 1;
}
