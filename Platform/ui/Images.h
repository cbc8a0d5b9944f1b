#pragma once

#include <QPixmap>
#include <QString>

namespace Platform {

// The pictures shipped with the client, drawn at 2x and loaded as ":/images/<name>".
class Images {
public:
    // The picture with that file name ("tipicon.png"), device pixel ratio 2, so its size in points is half its pixels.
    // A missing name gives a null pixmap.
    static QPixmap named(const QString &name);
    // The size in points of a named picture; empty when it is missing.
    static QSize pointSize(const QString &name);
};

} // namespace Platform
