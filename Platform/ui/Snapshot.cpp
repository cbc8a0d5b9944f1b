/*
 * Renders a widget and its children into a transparent image, at a scale shared by the whole
 * process.
 */
#include "Snapshot.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
// Zero means no override, so scale() asks the application.
double g_scale = 0;
}

double Snapshot::scale()
{
    if (g_scale > 0)
        return g_scale;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app ? std::max(1.0, app->devicePixelRatio()) : 1.0;
}

void Snapshot::setScale(double scale)
{
    g_scale = scale > 0 ? scale : 0;
}

QImage Snapshot::getShotWithView(QWidget *view)
{
    if (!view || view->width() <= 0 || view->height() <= 0)
        return QImage();
    const double s = scale();
    // Rounding up keeps a partial last pixel: a width of 101 at scale 1.5 gives 152.
    QImage image(
        int(std::ceil(view->width() * s)), int(std::ceil(view->height() * s)), QImage::Format_ARGB32_Premultiplied);
    // Must precede rendering, so that the painter works in the widget's logical units.
    image.setDevicePixelRatio(s);
    image.fill(Qt::transparent);
    // Children laid out by layouts must be in place before they are drawn.
    view->ensurePolished();
    view->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

} // namespace Platform
