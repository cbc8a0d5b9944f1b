#include "ScriptedPhotoAlbum.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace Platform {

void ScriptedPhotoAlbum::save(const QImage &image, Completion completion)
{
    const QString error = m_error.isEmpty() && image.isNull() ? QStringLiteral("no image") : m_error;
    if (error.isEmpty())
        m_saved.append(image);
    // Reports on a later turn of the event loop, as the album does.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion, error] {
            if (completion)
                completion(error, QString());
        },
        Qt::QueuedConnection);
}

} // namespace Platform
