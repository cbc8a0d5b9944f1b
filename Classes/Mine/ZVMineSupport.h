#pragma once

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class ZVPerson;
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

    // The charm stars of a credit score (half stars from 0 to 10) on five image views.
    static void showCharmStars(const QList<QLabel *> &stars, int score);

    // Screens of other subsystems that the home page opens. The wallet screen (and, until the
    // people screens are wired in, the followed-people list) sets its maker at start-up; an
    // entry without a maker does nothing.
    using ScreenMaker = std::function<Platform::ViewController *()>;
    static ScreenMaker &walletScreenMaker();
    static ScreenMaker &friendListMaker();
    // Person details of another user, opened from that user's profile page.
    using PersonScreenMaker = std::function<Platform::ViewController *(const ZVPerson &)>;
    static PersonScreenMaker &personDetailsMaker();
};
