#include "PhotoAlbum.h"

#include "Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace Platform {

namespace {
std::shared_ptr<PhotoAlbumStore> &currentStore()
{
    static std::shared_ptr<PhotoAlbumStore> store = std::make_shared<PicturesFolderAlbum>();
    return store;
}

void later(std::function<void()> fn)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
} // namespace

void PhotoAlbum::saveImage(const QImage &image, Completion completion)
{
    currentStore()->save(image, std::move(completion));
}

PhotoAlbumStore &PhotoAlbum::store()
{
    return *currentStore();
}

void PhotoAlbum::setStore(std::shared_ptr<PhotoAlbumStore> store)
{
    currentStore() = store ? std::move(store) : std::make_shared<PicturesFolderAlbum>();
}

PicturesFolderAlbum::PicturesFolderAlbum(const QString &folder)
    : m_folder(folder)
{
}

QString PicturesFolderAlbum::folder() const
{
    return m_folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) : m_folder;
}

void PicturesFolderAlbum::save(const QImage &image, Completion completion)
{
    QString error;
    QString path;
    const QString dir = folder();
    if (image.isNull()) {
        error = QStringLiteral("no image");
    } else if (dir.isEmpty() || !QDir().mkpath(dir)) {
        error = QStringLiteral("no Pictures folder");
    } else {
        const QString stem = QStringLiteral("Zelvo_")
            + Clock::instance()
                  .now()
                  .toTimeZone(Clock::instance().timeZone())
                  .toString(QStringLiteral("yyyyMMdd_HHmmss"));
        path = QDir(dir).filePath(stem + QStringLiteral(".jpg"));
        for (int n = 2; QFileInfo::exists(path); ++n)
            path = QDir(dir).filePath(stem + QStringLiteral("_%1.jpg").arg(n));
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "JPG", 92) || !file.commit()) {
            error = file.errorString().isEmpty() ? QStringLiteral("could not write the picture") : file.errorString();
            path.clear();
        }
    }
    later([completion, error, path] {
        if (completion)
            completion(error, path);
    });
}

} // namespace Platform
