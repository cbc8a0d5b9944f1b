/*
 * Takes an upload through checking, decoding and encoding, then keeps the result as a file in one
 * directory plus a row in the images table. The static half, encode() with validate() inside it,
 * touches neither directory nor table. The storing methods all end in writeFile(), which makes up
 * the name. Lookups are split: exists() and ownerOf() ask the table, while read() opens the file.
 * The directory has to exist before the first write, which prepare() sees to.
 */
#include "ImageStore.h"

#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

namespace {
const QString UploadsPrefix = QStringLiteral("uploads/");
}

ImageStore::ImageStore(ServiceDatabase &db, const ServiceClock &clock, const QString &directory)
    : m_db(db)
    , m_clock(clock)
    , m_directory(directory)
{
}

// Can be run at each start: mkpath() also succeeds when the directory is already there, and the
// permissions are then set again.
bool ImageStore::prepare(QString *error)
{
    // Owner-only, like the database that names whose pictures they are.
    if (QDir().mkpath(m_directory)
        && QFile::setPermissions(m_directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner))
        return true;
    if (error)
        *error = QStringLiteral("cannot create %1").arg(m_directory);
    return false;
}

// The checks go from cheap to costly, and the first that fails decides the answer. `decoded` may
// be null when only the verdict is wanted, and is written only on success.
ImageStore::Problem ImageStore::validate(const QByteArray &data, QImage *decoded)
{
    if (data.isEmpty())
        return Problem::Missing;
    // Exactly 10485760 bytes still pass; one more is too large.
    if (data.size() > MaxBytes)
        return Problem::TooLarge;
    // The length is tested first so that the three index reads stay inside the data. FF D8 FF is
    // how a JPEG starts.
    if (data.size() < 4 || static_cast<unsigned char>(data[0]) != 0xFF || static_cast<unsigned char>(data[1]) != 0xD8
        || static_cast<unsigned char>(data[2]) != 0xFF)
        return Problem::NotJpeg;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "JPEG");
    // The header's size is all a few hundred bytes need to claim a huge picture: check it first.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return Problem::NotJpeg;
    // The limit is the same for both sides, so it still holds after the turn applied below:
    // 4096x3000 may become 3000x4096. A side of exactly 4096 passes.
    if (size.width() > MaxEdge || size.height() > MaxEdge)
        return Problem::TooManyPixels;
    reader.setAutoTransform(true); // the orientation tag is not kept, so it is applied
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return Problem::NotJpeg;
    if (decoded)
        *decoded = image;
    return Problem::None;
}

// The bytes kept come from the decoded pixels, never from the upload itself. Look at `problem`
// before using the result: when only the thumbnail fails, `jpeg` is already filled.
ImageStore::Encoded ImageStore::encode(const QByteArray &upload, bool withThumbnail)
{
    Encoded out;
    QImage image;
    out.problem = validate(upload, &image);
    if (out.problem != Problem::None)
        return out;
    const auto save = [](const QImage &picture, QByteArray *bytes) {
        QBuffer buffer(bytes);
        buffer.open(QIODevice::WriteOnly);
        return picture.save(&buffer, "JPEG", 90);
    };
    if (!save(image, &out.jpeg)) {
        out.problem = Problem::StoreFailed;
        return out;
    }
    if (withThumbnail) {
        QImage small = image;
        // Only shrinks, so a 200x100 picture keeps its size. The longer side becomes 240 and the
        // other follows: 1200x600 gives 240x120.
        if (image.width() > ThumbnailEdge || image.height() > ThumbnailEdge)
            small = image.scaled(ThumbnailEdge, ThumbnailEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!save(small, &out.thumbnail))
            out.problem = Problem::StoreFailed;
    }
    return out;
}

QString ImageStore::infoFor(Problem problem)
{
    switch (problem) {
    case Problem::None:
        return QString();
    case Problem::Missing:
        return QStringLiteral("请选择要上传的图片");
    case Problem::TooLarge:
        return QStringLiteral("图片不能超过10MB");
    case Problem::TooManyPixels:
        return QStringLiteral("图片尺寸过大，长宽不能超过4096像素");
    case Problem::NotJpeg:
        return QStringLiteral("图片格式不正确，请上传JPEG图片");
    case Problem::StoreFailed:
        return QStringLiteral("图片保存失败，请稍后再试");
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn when a new problem lacks its text.
    return QString();
}

QString ImageStore::pathFor(const QString &name) const
{
    return m_directory + QLatin1Char('/') + name;
}

// Writes the file first and the row second, so a row is not added for a picture that failed to
// reach the disk. An empty answer means failure at either step.
QString ImageStore::writeFile(const QByteArray &bytes, qint64 uid, const QString &kind)
{
    // 16 random bytes give 32 hex digits, the very form isValidName() demands; change both
    // together or stored pictures can no longer be looked up.
    const QString name = QString::fromLatin1(ServiceCrypto::randomBytes(16).toHex()) + QStringLiteral(".jpg");
    QSaveFile file(pathFor(name));
    // QSaveFile writes to a temporary file and renames it in commit(), so returning early leaves
    // no half-written picture under the final name. Permissions are narrowed before any byte is
    // written.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(bytes) != bytes.size() || !file.commit())
        return QString();
    if (m_db.insert(QStringLiteral("INSERT INTO images (name, uid, kind, bytes, create_time) VALUES (?, ?, ?, ?, ?)"),
            { name, uid, kind, qint64(bytes.size()), m_clock.nowMs() })
        < 0) {
        // Without its row the picture would be unknown to exists() and ownerOf(), so the file goes
        // too.
        QFile::remove(pathFor(name));
        return QString();
    }
    return name;
}

QString ImageStore::store(const QByteArray &jpeg, qint64 uid, const QString &kind)
{
    return writeFile(jpeg, uid, kind);
}

QString ImageStore::storeThumbnailBytes(const QByteArray &jpeg, qint64 uid)
{
    return writeFile(jpeg, uid, QStringLiteral("thumbnail"));
}

QString ImageStore::storeThumbnail(const QImage &image, qint64 uid)
{
    // Shares the pixels with `image` until scaled() replaces them, so a picture already within the
    // edge is not copied.
    QImage small = image;
    if (image.width() > ThumbnailEdge || image.height() > ThumbnailEdge)
        small = image.scaled(ThumbnailEdge, ThumbnailEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!small.save(&buffer, "JPEG", 85))
        return QString();
    return writeFile(bytes, uid, QStringLiteral("thumbnail"));
}

void ImageStore::remove(const QString &name)
{
    // The name becomes part of a path, so its form is checked before anything is deleted.
    if (!isValidName(name))
        return;
    m_db.exec(QStringLiteral("DELETE FROM images WHERE name = ?"), { name });
    QFile::remove(pathFor(name));
}

bool ImageStore::exists(const QString &name)
{
    return isValidName(name) && m_db.scalar(QStringLiteral("SELECT 1 FROM images WHERE name = ?"), { name }).isValid();
}

std::optional<qint64> ImageStore::ownerOf(const QString &name)
{
    if (!isValidName(name))
        return std::nullopt;
    const QVariant uid = m_db.scalar(QStringLiteral("SELECT uid FROM images WHERE name = ?"), { name });
    // Both an absent row and a null uid count as no owner, instead of turning into user 0.
    if (!uid.isValid() || uid.isNull())
        return std::nullopt;
    return uid.toLongLong();
}

std::optional<QByteArray> ImageStore::read(const QString &name) const
{
    if (!isValidName(name))
        return std::nullopt;
    QFile file(pathFor(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString ImageStore::urlFor(const QString &baseUrl, const QString &name)
{
    // No slash is put between the parts, so `baseUrl` has to end with one. An empty name stays
    // empty instead of giving an address without a picture.
    return name.isEmpty() ? QString() : baseUrl + UploadsPrefix + name;
}

QString ImageStore::nameFrom(const QString &urlOrName)
{
    QString candidate = urlOrName.trimmed();
    if (candidate.contains(QLatin1Char('/'))) {
        const QString path = QUrl(candidate).path();
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        if (slash < 0 || !path.left(slash + 1).endsWith(QLatin1Char('/') + UploadsPrefix))
            return QString();
        candidate = path.mid(slash + 1);
    }
    return isValidName(candidate) ? candidate : QString();
}

bool ImageStore::isValidName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.jpg$"));
    return pattern.match(name).hasMatch();
}
