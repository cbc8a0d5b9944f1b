/*
 * Loads pictures from the Qt resources through the shared QPixmapCache, under prefixed keys.
 */
#include "Images.h"

#include <QPixmapCache>

namespace Platform {

QPixmap Images::named(const QString &name)
{
    const QString key = QStringLiteral("zv-images/") + name;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    if (!pixmap.load(QStringLiteral(":/images/") + name))
        return QPixmap();
    // Set before caching, so cache hits carry the ratio too. A failed load is not cached and is
    // tried again next time.
    pixmap.setDevicePixelRatio(2.0);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QSize Images::pointSize(const QString &name)
{
    const QPixmap pixmap = named(name);
    if (pixmap.isNull())
        return QSize();
    return (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
}

} // namespace Platform
