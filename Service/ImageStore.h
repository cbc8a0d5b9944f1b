#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;
class ServiceClock;
class ServiceDatabase;

// Uploaded pictures: checked to be real JPEGs under 10 MB and at most MaxEdge pixels a side
// (read from the header before anything is decoded), stored re-encoded so that no metadata
// (EXIF, GPS) of the upload is kept, under names we make up, and served back at
// "<base>uploads/<name>".
class ImageStore {
public:
    static constexpr qint64 MaxBytes = 10 * 1024 * 1024;
    static constexpr int ThumbnailEdge = 240;
    static constexpr int MaxEdge = 4096;

    enum class Problem { None, Missing, TooLarge, TooManyPixels, NotJpeg, StoreFailed };

    // An upload checked, decoded and encoded again; pure, so it runs on a worker thread.
    struct Encoded {
        Problem problem = Problem::None;
        QByteArray jpeg;
        QByteArray thumbnail; // only when asked for
    };
    static Encoded encode(const QByteArray &upload, bool withThumbnail);

    ImageStore(ServiceDatabase &db, const ServiceClock &clock, const QString &directory);

    bool prepare(QString *error);

    static Problem validate(const QByteArray &data, QImage *decoded);
    static QString infoFor(Problem problem);

    // Stores the bytes as they are (ours: drawn or encoded here); answers the new name, or an empty text.
    QString store(const QByteArray &jpeg, qint64 uid, const QString &kind);
    // Stores a smaller copy of `image`; answers the new name, or an empty text.
    QString storeThumbnail(const QImage &image, qint64 uid);
    // Stores a thumbnail made by encode().
    QString storeThumbnailBytes(const QByteArray &jpeg, qint64 uid);
    void remove(const QString &name);

    bool exists(const QString &name);
    // The user who uploaded `name`; none when unknown.
    std::optional<qint64> ownerOf(const QString &name);

    // Reads a stored picture for serving; none for an unknown or malformed name.
    std::optional<QByteArray> read(const QString &name) const;

    static QString urlFor(const QString &baseUrl, const QString &name);
    // Accepts an address we handed out (any host) or a bare name; answers the name or "".
    static QString nameFrom(const QString &urlOrName);
    static bool isValidName(const QString &name);

private:
    QString writeFile(const QByteArray &bytes, qint64 uid, const QString &kind);
    QString pathFor(const QString &name) const;

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    QString m_directory;
};
