#pragma once

#include "WeakRef.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace Platform {

class ImagePicker;

class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    // `original` as chosen; `edited` its centred square crop when editing is allowed, else null.
    virtual void imagePickerDidFinishPicking(ImagePicker *, const QImage & /*original*/, const QImage & /*edited*/) { }
    virtual void imagePickerDidCancel(ImagePicker *) { }
    // The source could not deliver a picture (for example "source not available").
    virtual void imagePickerDidFail(ImagePicker *, const QString & /*error*/) { }
};

// What answers an ImagePicker: the desktop's (file chooser, no camera) or a scripted stand-in.
class ImagePickerSource {
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
    struct Result {
        enum class Kind { Picked, Cancelled, Failed } kind = Kind::Cancelled;
        QImage image;
        QString error;
    };
    using Answer = std::function<void(const Result &)>;

    virtual ~ImagePickerSource() = default;
    virtual bool isSourceTypeAvailable(SourceType type) const = 0;
    // Asks for one picture over `parent`; `answer` runs once, later, on the UI thread.
    virtual void pick(SourceType type, QWidget *parent, Answer answer) = 0;
};

// The phone's image picker: asks its source for one picture and tells the delegate, once,
// whether the user picked one, cancelled, or the source failed. With allowsEditing the
// delegate also gets the picture cropped to a centred square.
class ImagePicker : public QObject {
    Q_OBJECT
public:
    using SourceType = ImagePickerSource::SourceType;
    static inline const QString kSourceNotAvailable = QStringLiteral("source not available");

    explicit ImagePicker(QObject *parent = nullptr);

    static bool isSourceTypeAvailable(SourceType type);

    // The source every picker uses; the desktop's unless a test installs a stand-in.
    static ImagePickerSource &source();
    static void setSource(std::shared_ptr<ImagePickerSource> source);

    void setDelegate(ImagePickerDelegate *delegate) { m_delegate.reset(delegate); }
    ImagePickerDelegate *delegate() const { return m_delegate.get(); }
    SourceType sourceType() const { return m_sourceType; }
    void setSourceType(SourceType type) { m_sourceType = type; }
    bool allowsEditing() const { return m_allowsEditing; }
    void setAllowsEditing(bool allows) { m_allowsEditing = allows; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Opens the source over `parent`. An unavailable source fails with kSourceNotAvailable.
    void present(QWidget *parent);
    bool isPresented() const { return m_presented; }

    static QImage squareCrop(const QImage &image);

private:
    WeakRef<ImagePickerDelegate> m_delegate;
    SourceType m_sourceType = SourceType::PhotoLibrary;
    bool m_allowsEditing = false;
    bool m_presented = false;
    int m_tag = 0;
};

// The desktop's source: the photo library and saved photos are a file chooser in the Pictures
// folder; there is no camera capture, so the camera is never available.
class DesktopImagePickerSource : public ImagePickerSource {
public:
    bool isSourceTypeAvailable(SourceType type) const override;
    void pick(SourceType type, QWidget *parent, Answer answer) override;
};

} // namespace Platform
