/*
 * Keeps pictures in a list ordered by last use, with a hash from key to list node so that no
 * look-up scans the list. Adding a picture or changing a limit ends in trim(), which drops entries
 * from the back. List, index and byte total must change together, so single entries leave through
 * remove().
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

ImageCache::ImageCache() = default;

QImage ImageCache::imageForKey(const QString &key) const
{
    const auto found = m_index.constFind(key);
    if (found == m_index.constEnd())
        return QImage();
    // splice() relinks the node without copying it, so the iterators in m_index stay valid.
    m_entries.splice(m_entries.begin(), m_entries, *found);
    return (*found)->image;
}

void ImageCache::storeImage(const QImage &image, const QString &key)
{
    if (image.isNull() || key.isEmpty())
        return;
    // The old entry goes first, so its bytes are not counted twice.
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        remove(*found);
    const qint64 bytes = std::max<qint64>(1, image.sizeInBytes());
    if (bytes > m_limitBytes || m_countLimit < 1)
        return;
    m_entries.push_front({ key, image, bytes });
    m_index.insert(key, m_entries.begin());
    m_bytes += bytes;
    trim();
}

void ImageCache::removeImage(const QString &key)
{
    if (const auto found = m_index.constFind(key); found != m_index.constEnd())
        remove(*found);
}

void ImageCache::clearMemory()
{
    m_entries.clear();
    m_index.clear();
    m_bytes = 0;
}

void ImageCache::setMemoryLimitBytes(qint64 bytes)
{
    m_limitBytes = std::max<qint64>(1, bytes);
    trim();
}

void ImageCache::setCountLimit(int count)
{
    m_countLimit = std::max(0, count);
    trim();
}

void ImageCache::remove(Entries::iterator it)
{
    // Erasing comes last: it invalidates the iterator read here.
    m_bytes -= it->bytes;
    m_index.remove(it->key);
    m_entries.erase(it);
}

void ImageCache::trim()
{
    // With a count limit of 40, storing a 41st picture drops the back one.
    while (!m_entries.empty() && (m_bytes > m_limitBytes || count() > m_countLimit))
        remove(std::prev(m_entries.end()));
}

QString ImageCache::cacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QLatin1Char('/')
        + Profile::qualified(QStringLiteral("images"));
}

} // namespace Platform
