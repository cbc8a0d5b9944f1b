/*
 * Draws an image into the widget's rectangle, with imageRect() working out the target for the
 * content mode and each setter asking for a repaint.
 */
#include "ImageView.h"

#include <QPainter>

namespace Platform {

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
}

void ImageView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

QRectF ImageView::imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode)
{
    if (imageSize.isEmpty() || bounds.isEmpty() || mode == ContentMode::ScaleToFill)
        return bounds;
    QSizeF s = imageSize;
    if (mode == ContentMode::ScaleAspectFit)
        s.scale(bounds.size(), Qt::KeepAspectRatio);
    else if (mode == ContentMode::ScaleAspectFill)
        s.scale(bounds.size(), Qt::KeepAspectRatioByExpanding);
    // A 200x100 image in 100x100 bounds at the origin lands at (0, 25) sized 100x50 for
    // ScaleAspectFit, and at (-50, 0) sized 200x100 for ScaleAspectFill.
    return QRectF(bounds.center().x() - s.width() / 2.0, bounds.center().y() - s.height() / 2.0, s.width(), s.height());
}

void ImageView::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setClipRect(rect());
    // Measured in logical units, so Center shows a 2x image at half its pixel size.
    const QSizeF logical = m_image.deviceIndependentSize();
    p.drawImage(imageRect(logical, QRectF(rect()), m_mode), m_image);
}

} // namespace Platform
