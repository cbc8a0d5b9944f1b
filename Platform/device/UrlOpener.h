#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace Platform {

// Opens addresses outside the app: telephone numbers, web pages and store pages, through the
// desktop's handlers. Only schemes that hand the address to a viewer or a dialler are let
// out; anything else (file:, scripts, unknown schemes) is refused. While recording (tests),
// addresses are only written down.
class UrlOpener {
public:
    static bool canOpenURL(const QUrl &url);
    // True when the address was handed on (or recorded).
    static bool openURL(const QUrl &url);
    // Hands the address on only where the desktop has a handler for its scheme (web addresses
    // always go: the desktop opens them in a browser), then tells `done` whether it went, so a
    // caller can show what the address holds instead. Asking the desktop takes a moment: the
    // answer comes later, and never once `context` is gone.
    static void openURL(const QUrl &url, QObject *context, std::function<void(bool opened)> done);

    // The address that dials `number`: "tel:" with the number in the path. ("tel://" would put
    // the number where a host goes, and a host of digits reads as an IPv4 address:
    // 4008001234 becomes 238.229.62.210.) Spaces and dashes between digits are dropped.
    static QUrl telURL(const QString &number);

    static QStringList allowedSchemes();

    static void setRecording(bool recording);
    static bool isRecording();
    static QList<QUrl> openedUrls();
    static void clearOpenedUrls();
    // While recording: the schemes the desktop is taken to have no handler for.
    static void setRecordedSchemesWithoutHandler(const QStringList &schemes);
};

} // namespace Platform
