#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

namespace Platform {

// Decoded pictures kept in memory, least recently used dropped first, bounded both by their
// size in bytes and by their number: a long list of avatars keeps a few screens of them, not
// every one it ever showed, and a picture dropped here comes back from the loader's disk cache
// (cacheDirectory()) without the network. A picture larger than the byte bound is not kept.
class ImageCache {
public:
    static constexpr qint64 kDefaultMemoryLimitBytes = 48ll * 1024 * 1024;
    // Eight screens of the longest lists' pictures.
    static constexpr int kDefaultCountLimit = 40;
    static constexpr qint64 kDiskLimitBytes = 100ll * 1024 * 1024;

    static ImageCache &shared();

    QImage imageForKey(const QString &key) const;
    void storeImage(const QImage &image, const QString &key);
    void removeImage(const QString &key);
    void clearMemory();

    qint64 memoryLimitBytes() const { return m_limitBytes; }
    void setMemoryLimitBytes(qint64 bytes);
    int countLimit() const { return m_countLimit; }
    void setCountLimit(int count);
    int count() const { return int(m_index.size()); }
    // What the pictures held take.
    qint64 memoryBytes() const { return m_bytes; }

    // Under the XDG cache folder: <cache>/images.
    static QString cacheDirectory();

private:
    ImageCache();

    struct Entry {
        QString key;
        QImage image;
        qint64 bytes;
    };
    using Entries = std::list<Entry>;

    void remove(Entries::iterator it);
    void trim();

    // Most recently used first; a look-up moves its entry to the front.
    mutable Entries m_entries;
    QHash<QString, Entries::iterator> m_index;
    qint64 m_bytes = 0;
    qint64 m_limitBytes = kDefaultMemoryLimitBytes;
    int m_countLimit = kDefaultCountLimit;
};

} // namespace Platform
