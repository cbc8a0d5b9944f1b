#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace Platform {

// Opens addresses outside the app: "tel://" numbers, web pages and store pages, through the
// desktop's handlers. Only schemes that hand the address to a viewer or a dialler are let
// out; anything else (file:, scripts, unknown schemes) is refused. While recording (tests),
// addresses are only written down.
class UrlOpener {
public:
    static bool canOpenURL(const QUrl &url);
    // True when the address was handed on (or recorded).
    static bool openURL(const QUrl &url);

    static QStringList allowedSchemes();

    static void setRecording(bool recording);
    static bool isRecording();
    static QList<QUrl> openedUrls();
    static void clearOpenedUrls();
};

} // namespace Platform
