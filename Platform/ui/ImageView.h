#pragma once

#include <QImage>
#include <QWidget>

namespace Platform {

// Shows one image, drawn smoothly into its frame.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Where the image lands inside `bounds` for `mode`.
    static QRectF imageRect(const QSizeF &imageSize, const QRectF &bounds, ContentMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
};

} // namespace Platform
