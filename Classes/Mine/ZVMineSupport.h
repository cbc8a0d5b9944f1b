#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QLabel;
namespace Platform {
class ViewController;
}

// What the my-account screens share: the round avatar, the picture as it is uploaded, and the
// hooks to screens of other subsystems.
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

    // The wallet screen, which the home page's wallet entry opens, is not part of the client
    // yet: it sets its maker here at start-up. Until then the entry does nothing.
    using ScreenMaker = std::function<Platform::ViewController *()>;
    static ScreenMaker &walletScreenMaker();
};
