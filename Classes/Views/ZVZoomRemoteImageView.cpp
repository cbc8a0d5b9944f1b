/*
 * Fetches a picture by URL, fits it centred into the view and then scales it about a point. Wheel,
 * pinch and double click all go through setZoomScale(), which works from the fitted size stored by
 * fitImage(), so nothing zooms before a picture has been fitted. Zooming also needs a delegate
 * that names the image view; it is called after the content is resized and before the scroll
 * offset is chosen.
 */
#include "ZVZoomRemoteImageView.h"

#include "ImageLoader.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>

ZVZoomRemoteImageView::ZVZoomRemoteImageView(QWidget *parent)
    : Platform::ScrollView(parent)
{
}

ZVZoomingScrollViewDelegate *ZVZoomRemoteImageView::zoomingDelegate() const
{
    // Gives null for no delegate as well as for one that only handles scrolling; setZoomScale()
    // then does nothing.
    return dynamic_cast<ZVZoomingScrollViewDelegate *>(delegate());
}

void ZVZoomRemoteImageView::loadImageWithUrl(const QString &url)
{
    m_url = url;
    setShowsVerticalScrollIndicator(false);
    m_zoomScale = 1.0;
    if (!m_imageView) {
        m_imageView = new Platform::ImageView(this);
        m_imageView->setContentMode(Platform::ImageView::ContentMode::ScaleToFill);
        addSubview(m_imageView, QRectF(0, 0, width(), height()));
        m_imageView->show();
    }
    setSubviewFrame(m_imageView, QRectF(0, 0, width(), height()));
    setContentSize(QSizeF(width(), height()));
    setContentOffset(QPointF(0, 0));
    // The picture may arrive after this view is gone or another URL was asked for. The guarded
    // pointer and the comparison with m_url drop both cases, so a slow old answer cannot replace a
    // newer picture.
    QPointer<ZVZoomRemoteImageView> self(this);
    Platform::ImageLoader::setImageWithURL(
        m_imageView.data(), url, QImage(), [self, url](const QImage &image, const QString &) {
            if (self && !image.isNull() && self->m_url == url)
                self->fitImage(image);
        });
}

void ZVZoomRemoteImageView::fitImage(const QImage &image)
{
    if (image.isNull() || !m_imageView)
        return;
    m_imageView->setImage(image);
    const double Vw = width();
    const double Vh = height();
    double w = image.width();
    double h = image.height();
    double f = 1.0;
    if (w > Vw) {
        h = h * Vw / w;
        w = Vw;
        f = image.width() / Vw;
    }
    // Tests the height already reduced above, and f becomes the whole reduction. A 1000x2000
    // picture in a 500x500 view goes to 500x1000, then to 250x500 with f = 4; the limit of 20
    // allows a width of 5000, five times the original.
    if (h > Vh) {
        w = w * Vh / h;
        h = Vh;
        f = image.height() / Vh;
    }
    m_baseSize = QSizeF(w, h);
    m_zoomScale = 1.0;
    setSubviewFrame(m_imageView, QRectF((Vw - w) / 2.0, (Vh - h) / 2.0, w, h));
    setContentSize(QSizeF(Vw, Vh));
    setContentOffset(QPointF(0, 0));
    m_minimumZoomScale = 1.0;
    m_maximumZoomScale = 5.0 * f;
}

void ZVZoomRemoteImageView::setZoomScale(double scale, const QPointF &anchor)
{
    ZVZoomingScrollViewDelegate *d = zoomingDelegate();
    if (!d || !m_imageView || m_baseSize.isEmpty() || d->viewForZoomingInScrollView(this) != m_imageView)
        return;
    // std::clamp needs an upper bound no lower than the lower one, while the setters accept any
    // pair.
    scale = std::clamp(scale, m_minimumZoomScale, std::max(m_minimumZoomScale, m_maximumZoomScale));
    const QPointF at = anchor.x() < 0 ? QPointF(width() / 2.0, height() / 2.0) : anchor;
    // The picture point under the anchor stays under it.
    const QRectF oldFrame = subviewFrame(m_imageView);
    // With a 400x200 picture at y = 100 in a 400x400 view, zooming to 2.5 about the centre gives
    // rel (0.5, 0.5), size 1000x500 and offset (300, 50).
    const QPointF contentPoint = at + contentOffset();
    const QPointF rel((contentPoint.x() - oldFrame.x()) / std::max(1.0, oldFrame.width()),
        (contentPoint.y() - oldFrame.y()) / std::max(1.0, oldFrame.height()));
    m_zoomScale = scale;
    const QSizeF S = m_baseSize * scale;
    setContentSize(S);
    setSubviewFrame(m_imageView, QRectF(QPointF(0, 0), S));
    d->scrollViewDidZoom(this);
    // Read again because the delegate may have moved the picture, as scrollViewDidZoom() does to
    // centre it.
    const QRectF frame = subviewFrame(m_imageView);
    QPointF offset(frame.x() + rel.x() * frame.width() - at.x(), frame.y() + rel.y() * frame.height() - at.y());
    offset.setX(std::clamp(offset.x(), 0.0, std::max(0.0, S.width() - width())));
    offset.setY(std::clamp(offset.y(), 0.0, std::max(0.0, S.height() - height())));
    setContentOffset(offset);
}

void ZVZoomRemoteImageView::scrollViewDidZoom()
{
    if (!m_imageView)
        return;
    const QSizeF B = size();
    const QSizeF S = contentSize();
    const double dx = B.width() > S.width() ? (B.width() - S.width()) / 2.0 : 0.0;
    const double dy = B.height() > S.height() ? (B.height() - S.height()) / 2.0 : 0.0;
    QRectF frame = subviewFrame(m_imageView);
    frame.moveCenter(QPointF(S.width() / 2.0 + dx, S.height() / 2.0 + dy));
    setSubviewFrame(m_imageView, frame);
}

void ZVZoomRemoteImageView::touchEnded(const QPointF &contentPoint)
{
    if (auto *d = m_ctrlDelegate.get())
        d->zoomRemoteImageViewDidTouchesEnded(this, contentPoint - contentOffset());
}

void ZVZoomRemoteImageView::wheelEvent(QWheelEvent *event)
{
    // A wheel notch is 120 units and scales by 1.25, half a notch by about 1.12. A purely sideways
    // turn goes to the base class.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps == 0) {
        Platform::ScrollView::wheelEvent(event);
        return;
    }
    setZoomScale(m_zoomScale * std::pow(1.25, steps), event->position());
    event->accept();
}

void ZVZoomRemoteImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click zooms in to 2.5 times, or back out when already zoomed.
    const double target = m_zoomScale > m_minimumZoomScale + 0.01 ? m_minimumZoomScale : 2.5;
    setZoomScale(target, event->position());
    Platform::ScrollView::mouseDoubleClickEvent(event);
}

bool ZVZoomRemoteImageView::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            setZoomScale(m_zoomScale * (1.0 + gesture->value()), gesture->position());
            return true;
        }
    }
    return Platform::ScrollView::event(event);
}
