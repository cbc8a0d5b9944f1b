#pragma once

#include <QImage>
#include <QString>

class QLabel;

// What the my-account screens share: the round avatar and the picture as it is uploaded.
class ZVMineSupport {
public:
    ZVMineSupport() = delete;

    // Loads the picture at `url` into `label` as a circle filling it; the layout's placeholder
    // stays while it loads or when there is none.
    static void showAvatar(QLabel *label, const QString &url);
    static void showAvatar(QLabel *label, const QImage &image);

    // A picked picture as it is uploaded: 640 points wide, height in proportion, JPEG at
    // quality 0.8. Re-encoding drops the file's metadata (EXIF, GPS position).
    static QByteArray uploadJpeg(const QImage &image);
};
