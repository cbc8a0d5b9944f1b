#include "ImagePicker.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImageReader>
#include <QLayout>
#include <QMetaObject>
#include <QStandardPaths>

namespace Platform {

namespace {
std::shared_ptr<ImagePickerSource> &currentSource()
{
    static std::shared_ptr<ImagePickerSource> source = std::make_shared<DesktopImagePickerSource>();
    return source;
}

// Answers on a later turn of the event loop, as the phone's picker does.
void later(QObject *context, std::function<void()> fn)
{
    QMetaObject::invokeMethod(context ? context : QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}
} // namespace

ImagePicker::ImagePicker(QObject *parent)
    : QObject(parent)
{
}

bool ImagePicker::isSourceTypeAvailable(SourceType type)
{
    return source().isSourceTypeAvailable(type);
}

ImagePickerSource &ImagePicker::source()
{
    return *currentSource();
}

void ImagePicker::setSource(std::shared_ptr<ImagePickerSource> source)
{
    currentSource() = source ? std::move(source) : std::make_shared<DesktopImagePickerSource>();
}

void ImagePicker::present(QWidget *parent)
{
    if (m_presented)
        return;
    m_presented = true;
    QPointer<ImagePicker> self(this);
    if (!isSourceTypeAvailable(m_sourceType)) {
        later(this, [self] {
            if (!self)
                return;
            self->m_presented = false;
            if (auto *d = self->m_delegate.get())
                d->imagePickerDidFail(self, kSourceNotAvailable);
        });
        return;
    }
    // Hold the source for the pick, even if a test swaps it meanwhile.
    std::shared_ptr<ImagePickerSource> source = currentSource();
    source->pick(m_sourceType, parent, [self, source](const ImagePickerSource::Result &result) {
        if (!self)
            return;
        self->m_presented = false;
        ImagePickerDelegate *d = self->m_delegate.get();
        if (!d)
            return;
        switch (result.kind) {
        case ImagePickerSource::Result::Kind::Picked:
            if (result.image.isNull())
                d->imagePickerDidFail(self, QStringLiteral("not an image"));
            else
                d->imagePickerDidFinishPicking(
                    self, result.image, self->m_allowsEditing ? squareCrop(result.image) : QImage());
            break;
        case ImagePickerSource::Result::Kind::Cancelled:
            d->imagePickerDidCancel(self);
            break;
        case ImagePickerSource::Result::Kind::Failed:
            d->imagePickerDidFail(self, result.error);
            break;
        }
    });
}

QImage ImagePicker::squareCrop(const QImage &image)
{
    if (image.isNull())
        return image;
    const int side = std::min(image.width(), image.height());
    return image.copy((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

bool DesktopImagePickerSource::isSourceTypeAvailable(SourceType type) const
{
    return type != SourceType::Camera;
}

void DesktopImagePickerSource::pick(SourceType type, QWidget *parent, Answer answer)
{
    if (!isSourceTypeAvailable(type)) {
        later(nullptr, [answer] { answer({ Result::Kind::Failed, {}, ImagePicker::kSourceNotAvailable }); });
        return;
    }
    auto *dialog = new QFileDialog(parent, QStringLiteral("选择照片"),
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own chooser rather than the desktop's: it speaks the client's language (Qt's
    // translations) and can be fitted to the phone window, which it covers exactly.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    if (QWidget *window = parent ? parent->window() : nullptr) {
        // The places list beside the files has no room on a phone; the look-in box names the
        // folder. Its layout would otherwise hold the chooser wider than the window.
        if (auto *sidebar = dialog->findChild<QWidget *>(QStringLiteral("sidebar")))
            sidebar->hide();
        if (QLayout *layout = dialog->layout())
            layout->setSizeConstraint(QLayout::SetNoConstraint);
        dialog->setMinimumSize(0, 0);
        dialog->setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [answer, answered](const QString &file) {
        *answered = true;
        QImageReader reader(file);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        if (image.isNull())
            answer({ Result::Kind::Failed, {}, reader.errorString() });
        else
            answer({ Result::Kind::Picked, image, {} });
    });
    QObject::connect(dialog, &QFileDialog::finished, dialog, [answer, answered](int) {
        if (!*answered) {
            *answered = true;
            answer({ Result::Kind::Cancelled, {}, {} });
        }
    });
    dialog->open();
}

} // namespace Platform
