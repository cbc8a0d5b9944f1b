#pragma once

#include "ImageLoader.h"
#include "ZVBaseViewController.h"
#include "ZVZoomRemoteImageView.h"
#include "ui_ZVOriginalPicViewerViewController.h"

#include <QPointer>

// The full-screen viewer of one picture by URL: fitted on black, zoomable, a tap shows or
// hides the bottom bar, and the bar saves the picture into the photo album.
class ZVOriginalPicViewerViewController : public ZVScreen<Ui::ZVOriginalPicViewerViewController>,
                                          public ZVZoomingScrollViewDelegate,
                                          public ZVZoomRemoteImageViewDelegate {
    Q_OBJECT
public:
    // Seconds, used for both the background fade and the bar fade.
    static constexpr double kAnimationDuration = 0.3;

    explicit ZVOriginalPicViewerViewController(const QString &url, QObject *parent = nullptr);
    ~ZVOriginalPicViewerViewController() override;

    QString url() const { return m_url; }
    ZVZoomRemoteImageView *zoomImageView() const { return ui.zoomImageView; }
    QWidget *bottomBarView() const { return ui.bottomBarView; }
    // The bottom bar's opacity; exactly 1 when fully shown.
    double bottomBarAlpha() const { return m_barAlpha; }
    bool isStatusBarHidden() const { return m_statusBarHidden; }
    // The opacity of the black behind the picture.
    double backgroundAlpha() const { return m_backgroundAlpha; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    Platform::StatusBarStyle preferredStatusBarStyle() const override;

    // Also called by viewDidAppear() itself to fade the bar out on opening.
    void zoomRemoteImageViewDidTouchesEnded(ZVZoomRemoteImageView *view, const QPointF &location) override;
    QWidget *viewForZoomingInScrollView(Platform::ScrollView *scrollView) override;
    void scrollViewDidZoom(Platform::ScrollView *scrollView) override;

public Q_SLOTS:
    // Starts a new download even if one is running; the earlier one is dropped.
    void doDownload(QObject *sender = nullptr);
    void doBack(QObject *sender = nullptr) override;

private:
    void setBackgroundAlpha(double alpha);
    void setBottomBarAlpha(double alpha);
    void animateBackground(double to);
    void setStatusBarHidden(bool hidden);
    void showMessage(const QString &text);
    void saveDownloaded(const QImage &image, const QString &error);

    QString m_url;
    Platform::ImageLoader::Ticket m_photoDownload = 0;
    // Begins at 1, matching the bar as laid out, so the first toggle hides it.
    double m_barAlpha = 1.0;
    double m_backgroundAlpha = 0.0;
    bool m_statusBarHidden = false;
};
