/*
 * Scales a picked picture to the upload width and encodes it as JPEG in memory.
 */
#include "ZVUploadPicture.h"

#include <QBuffer>

#include <algorithm>

QImage ZVUploadPicture::scaled(const QImage &picked)
{
    if (picked.isNull() || picked.width() <= 0)
        return QImage();
    if (picked.width() == kWidth)
        return picked;
    // A 3000 x 2000 picture gets 2000 * 640 / 3000 = 426 rows; the 64-bit product cannot overflow,
    // and very flat pictures keep one row.
    const int height = std::max(1, int(qint64(picked.height()) * kWidth / picked.width()));
    return picked.scaled(kWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QByteArray ZVUploadPicture::jpeg(const QImage &picked)
{
    const QImage image = scaled(picked);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}
