#pragma once

#include <QCache>
#include <QImage>
#include <QString>

namespace Platform {

// Decoded pictures kept in memory, least recently used dropped first, bounded by their size in
// bytes. The downloaded bytes themselves live in the loader's disk cache (cacheDirectory()).
class ImageCache {
public:
    static constexpr qint64 kDefaultMemoryLimitBytes = 48ll * 1024 * 1024;
    static constexpr qint64 kDiskLimitBytes = 100ll * 1024 * 1024;

    static ImageCache &shared();

    QImage imageForKey(const QString &key) const;
    void storeImage(const QImage &image, const QString &key);
    void removeImage(const QString &key);
    void clearMemory();

    qint64 memoryLimitBytes() const { return qint64(m_memory.maxCost()) * 1024; }
    void setMemoryLimitBytes(qint64 bytes);
    int count() const { return int(m_memory.count()); }
    // What the pictures held take, to the KiB.
    qint64 memoryBytes() const { return qint64(m_memory.totalCost()) * 1024; }

    // Under the XDG cache folder: <cache>/images.
    static QString cacheDirectory();

private:
    ImageCache();

    // Costs are in KiB so large limits fit an int.
    mutable QCache<QString, QImage> m_memory;
};

} // namespace Platform
