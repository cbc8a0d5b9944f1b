#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace Platform {

// Where saved pictures go: the user's Pictures folder, or a scripted stand-in in tests.
class PhotoAlbumStore {
public:
    // `error` is empty on success; `path` names the file written.
    using Completion = std::function<void(const QString &error, const QString &path)>;
    virtual ~PhotoAlbumStore() = default;
    virtual void save(const QImage &image, Completion completion) = 0;
};

// The phone's photo album. saveImage() writes the picture and reports on a later turn of the
// event loop (never inside the call), as the phone does.
class PhotoAlbum {
public:
    using Completion = PhotoAlbumStore::Completion;

    static void saveImage(const QImage &image, Completion completion);

    static PhotoAlbumStore &store();
    static void setStore(std::shared_ptr<PhotoAlbumStore> store);
};

// Writes JPEGs into a folder (by default QStandardPaths::PicturesLocation) under fresh names
// "Zelvo_<date>_<time>.jpg", never over an existing file, and never leaves half a file.
class PicturesFolderAlbum : public PhotoAlbumStore {
public:
    explicit PicturesFolderAlbum(const QString &folder = {});
    QString folder() const;
    void save(const QImage &image, Completion completion) override;

private:
    QString m_folder;
};

} // namespace Platform
