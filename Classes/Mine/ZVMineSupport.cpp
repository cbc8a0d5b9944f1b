/*
 * Draws pictures into labels as smooth circles and encodes picked pictures for upload. The address
 * form starts the load and passes what arrives to the image form, which does the drawing.
 */
#include "ZVMineSupport.h"

#include "ImageLoader.h"
#include "ZVUploadPicture.h"

#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

void ZVMineSupport::showAvatar(QLabel *label, const QString &url)
{
    if (!label)
        return;
    static const QImage placeholder(QStringLiteral(":/images/avatar_placeholder.png"));
    // The load can finish after the label is gone; the guarded pointer is null by then and the
    // callback does nothing.
    QPointer<QLabel> target(label);
    Platform::ImageLoader::setImageWithURL(label, url, placeholder, [target](const QImage &image, const QString &) {
        if (target && !image.isNull())
            showAvatar(target.data(), image);
    });
    // A picture already in memory is shown at once, square: round it too.
    const QImage shown = label->pixmap().toImage();
    if (!shown.isNull())
        showAvatar(label, shown);
}

void ZVMineSupport::showAvatar(QLabel *label, const QImage &image)
{
    if (!label || image.isNull())
        return;
    // At least two pixels per point: a 60-point label at ratio 1 gets a 120-pixel canvas, and the
    // ratio set at the end brings it back to 60 points.
    const qreal dpr = std::max<qreal>(2.0, label->devicePixelRatioF());
    const QSize px = label->size() * dpr;
    QPixmap out(px);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addEllipse(QRectF(QPointF(0, 0), QSizeF(px)));
    p.setClipPath(clip);
    QImage source = image;
    // A picture taken back from a label carries its pixel ratio; draw it by its pixels.
    source.setDevicePixelRatio(1.0);
    // Expanding leaves no gap in the circle and crops the excess evenly: 200x100 on a 120x120
    // canvas becomes 240x120, drawn from x = -60.
    const QImage filled = source.scaled(px, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    p.drawImage(QPoint((px.width() - filled.width()) / 2, (px.height() - filled.height()) / 2), filled);
    p.end();
    out.setDevicePixelRatio(dpr);
    label->setPixmap(out);
}

QByteArray ZVMineSupport::uploadJpeg(const QImage &image)
{
    return ZVUploadPicture::jpeg(image);
}
