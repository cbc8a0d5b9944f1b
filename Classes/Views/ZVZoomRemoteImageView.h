#pragma once

#include "ImageView.h"
#include "ScrollView.h"
#include "ScrollViewDelegate.h"
#include "WeakRef.h"

#include <QPointer>

class ZVZoomRemoteImageView;

class ZVZoomRemoteImageViewDelegate {
public:
    virtual ~ZVZoomRemoteImageViewDelegate() = default;
    // A tap (a press and release that did not pan) at `location` in the view.
    virtual void zoomRemoteImageViewDidTouchesEnded(ZVZoomRemoteImageView *view, const QPointF &location)
    {
        (void)view;
        (void)location;
    }
};

// What a scroll view's delegate adds for zooming: the view to scale, and word of each change.
// A scroll view zooms only while its delegate names a view to scale.
class ZVZoomingScrollViewDelegate : public Platform::ScrollViewDelegate {
public:
    virtual QWidget *viewForZoomingInScrollView(Platform::ScrollView *scrollView)
    {
        (void)scrollView;
        return nullptr;
    }
    virtual void scrollViewDidZoom(Platform::ScrollView *scrollView) { (void)scrollView; }
};

// A zoomable picture fetched by URL: fitted into the view on load (never enlarged), zoomed
// with the mouse wheel, a pinch or a double click between 1 and five times the picture's own
// pixel size, panned by dragging, and kept centred while smaller than the view.
class ZVZoomRemoteImageView : public Platform::ScrollView {
    Q_OBJECT
public:
    explicit ZVZoomRemoteImageView(QWidget *parent = nullptr);

    Platform::ImageView *imageView() const { return m_imageView; }
    ZVZoomRemoteImageViewDelegate *ctrlDelegate() const { return m_ctrlDelegate.get(); }
    void setCtrlDelegate(ZVZoomRemoteImageViewDelegate *delegate) { m_ctrlDelegate.reset(delegate); }

    void loadImageWithUrl(const QString &url);
    // Fits a picture of that pixel size as a load does; public for screens that already hold one.
    void fitImage(const QImage &image);

    double zoomScale() const { return m_zoomScale; }
    // Scales around `anchor` (a point in the view; the centre when omitted) within the limits.
    void setZoomScale(double scale, const QPointF &anchor = QPointF(-1, -1));
    double minimumZoomScale() const { return m_minimumZoomScale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }

    // Keeps the picture centred while it is smaller than the view.
    void scrollViewDidZoom();

protected:
    void touchEnded(const QPointF &contentPoint) override;
    void wheelEvent(QWheelEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    ZVZoomingScrollViewDelegate *zoomingDelegate() const;

    QPointer<Platform::ImageView> m_imageView;
    Platform::WeakRef<ZVZoomRemoteImageViewDelegate> m_ctrlDelegate;
    QSizeF m_baseSize; // the picture's fitted size at zoom 1
    double m_zoomScale = 1.0;
    double m_minimumZoomScale = 1.0;
    double m_maximumZoomScale = 1.0;
    QString m_url;
};
