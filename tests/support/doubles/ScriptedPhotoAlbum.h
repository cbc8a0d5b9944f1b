#pragma once

#include "PhotoAlbum.h"

#include <QList>

namespace Platform {

// A scripted album for tests: keeps what it is given, or fails with a set error.
class ScriptedPhotoAlbum : public PhotoAlbumStore {
public:
    void failWith(const QString &error) { m_error = error; }
    const QList<QImage> &savedImages() const { return m_saved; }
    void save(const QImage &image, Completion completion) override;

private:
    QString m_error;
    QList<QImage> m_saved;
};

} // namespace Platform
