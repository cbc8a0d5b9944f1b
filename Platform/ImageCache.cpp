/*
 * Keeps decoded pictures in a cost-bounded QCache and names the folder for downloaded bytes,
 * separate for each profile.
 */
#include "ImageCache.h"

#include <QStandardPaths>

#include "Profile.h"

namespace Platform {

ImageCache &ImageCache::shared()
{
    static ImageCache cache;
    return cache;
}

ImageCache::ImageCache()
{
    setMemoryLimitBytes(kDefaultMemoryLimitBytes);
}

QImage ImageCache::imageForKey(const QString &key) const
{
    const QImage *image = m_memory.object(key);
    // The returned copy shares pixels and stays valid if the entry is evicted.
    return image ? *image : QImage();
}

void ImageCache::storeImage(const QImage &image, const QString &key)
{
    if (image.isNull() || key.isEmpty())
        return;
    // A 100x100 picture at 4 bytes a pixel costs 39; the floor of 1 makes tiny pictures count too.
    const qsizetype cost = std::max<qsizetype>(1, image.sizeInBytes() / 1024);
    m_memory.insert(key, new QImage(image), cost);
}

void ImageCache::removeImage(const QString &key)
{
    m_memory.remove(key);
}

void ImageCache::clearMemory()
{
    m_memory.clear();
}

void ImageCache::setMemoryLimitBytes(qint64 bytes)
{
    m_memory.setMaxCost(qsizetype(std::max<qint64>(1, bytes / 1024)));
}

QString ImageCache::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
        + Profile::qualified(QStringLiteral("images"));
}

} // namespace Platform
