#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QImage;
class ServiceClock;
class ServiceDatabase;

// Uploaded pictures: checked to be real JPEGs under 10 MB, kept in the data folder under
// names we make up, and served back at "<base>uploads/<name>".
class ImageStore {
public:
    static constexpr qint64 MaxBytes = 10 * 1024 * 1024;
    static constexpr int ThumbnailEdge = 240;

    enum class Problem { None, Missing, TooLarge, NotJpeg, StoreFailed };

    ImageStore(ServiceDatabase &db, const ServiceClock &clock, const QString &directory);

    bool prepare(QString *error);

    static Problem validate(const QByteArray &data, QImage *decoded);
    static QString infoFor(Problem problem);

    // Stores the bytes as they came; answers the new name, or an empty text.
    QString store(const QByteArray &jpeg, qint64 uid, const QString &kind);
    // Stores a smaller copy of `image`; answers the new name, or an empty text.
    QString storeThumbnail(const QImage &image, qint64 uid);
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
