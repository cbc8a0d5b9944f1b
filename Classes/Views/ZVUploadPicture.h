#pragma once

#include <QByteArray>
#include <QImage>

// A picked picture as every upload sends it: 640 points wide with its proportions kept, as
// JPEG at quality 0.8. Encoding afresh leaves the file's metadata (EXIF, GPS position) behind.
class ZVUploadPicture {
public:
    ZVUploadPicture() = delete;

    static constexpr int kWidth = 640;

    // Null for a picture of no width.
    static QImage scaled(const QImage &picked);
    // Empty for a picture of no width.
    static QByteArray jpeg(const QImage &picked);
};
