/*
 * Runs the full-screen picture through its appearance and its download. The black backdrop fades
 * in as the screen is about to appear; the picture is loaded and the bars fade out once it has
 * appeared, and later taps toggle the bars. A download goes from doDownload through the shared
 * image loader to saveDownloaded, which hands the image to the photo album and reports the
 * outcome. Fades start from the stored opacities, so one can take over from another midway.
 */
#include "ZVOriginalPicViewerViewController.h"

#include "Animation.h"
#include "Application.h"
#include "PhotoAlbum.h"
#include "WindowShell.h"
#include "ZVHTTPRequest.h"
#include "ZVWarningView.h"

namespace {
// Two names, as both fades may run at once: the bars can start to go while the black is still
// coming in.
const QString kBackgroundAnimation = QStringLiteral("showOriginalPicViewerBG");
const QString kBarsAnimation = QStringLiteral("switchBars");

void setLightStatusBar()
{
    // With no application or no key window there is nothing to set.
    if (auto *app = Platform::Application::shared())
        if (auto *window = app->keyWindow())
            window->setLightStatusBar(true);
}
} // namespace

ZVOriginalPicViewerViewController::ZVOriginalPicViewerViewController(const QString &url, QObject *parent)
    : ZVScreen(parent)
    , m_url(url)
{
    setTitle(QStringLiteral("查看原图"));
}

ZVOriginalPicViewerViewController::~ZVOriginalPicViewerViewController()
{
    // The load's handler uses a bare `this`, so a load still running must not outlive the viewer.
    Platform::ImageLoader::shared().cancel(m_photoDownload);
}

void ZVOriginalPicViewerViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    // The picture uses the whole screen, under the status bar too.
    ui.zoomImageView->setGeometry(view()->rect());
    // Sits on the bottom edge at its own height: a 44 high bar in a 480 high view starts at 436.
    ui.bottomBarView->setGeometry(
        0, view()->height() - ui.bottomBarView->height(), view()->width(), ui.bottomBarView->height());
    QPalette bar = ui.bottomBarView->palette();
    bar.setColor(QPalette::Window, Qt::transparent);
    ui.bottomBarView->setPalette(bar);
    ui.zoomImageView->setDelegate(this);
    // Begins clear, so that the fade in viewWillAppear has somewhere to start.
    setBackgroundAlpha(0.0);
}

void ZVOriginalPicViewerViewController::setBackgroundAlpha(double alpha)
{
    m_backgroundAlpha = alpha;
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0, 0, 0, float(alpha)));
    view()->setPalette(pal);
    // Without auto fill Qt would not paint the palette's Window colour on a plain child widget.
    view()->setAutoFillBackground(true);
}

void ZVOriginalPicViewerViewController::animateBackground(double to)
{
    // Leaving while the black is only at 0.4 fades from 0.4 to 0, with no jump to full black
    // first.
    const double from = m_backgroundAlpha;
    QPointer<ZVOriginalPicViewerViewController> self(this);
    Platform::Animation::animate(this, kBackgroundAnimation, kAnimationDuration,
        Platform::AnimationCurve::EaseInEaseOut, [self, from, to](double t) {
            if (self)
                self->setBackgroundAlpha(Platform::Animation::lerp(from, to, t));
        });
}

void ZVOriginalPicViewerViewController::viewWillAppear(bool animated)
{
    ZVBaseViewController::viewWillAppear(animated);
    setLightStatusBar();
    animateBackground(1.0);
}

void ZVOriginalPicViewerViewController::viewDidAppear(bool animated)
{
    ZVBaseViewController::viewDidAppear(animated);
    // The load starts only once the screen has appeared.
    ui.zoomImageView->loadImageWithUrl(m_url);
    ui.zoomImageView->setCtrlDelegate(this);
    // The bars fade out as the viewer opens; the first tap brings them back.
    zoomRemoteImageViewDidTouchesEnded(ui.zoomImageView, QPointF());
}

void ZVOriginalPicViewerViewController::viewWillDisappear(bool animated)
{
    ZVBaseViewController::viewWillDisappear(animated);
    // Opaque black status bar: light content.
    setLightStatusBar();
    // A tap may have hidden it, and the flag must not stay set after the viewer leaves.
    setStatusBarHidden(false);
    animateBackground(0.0);
}

Platform::StatusBarStyle ZVOriginalPicViewerViewController::preferredStatusBarStyle() const
{
    return Platform::StatusBarStyle::LightContent;
}

void ZVOriginalPicViewerViewController::setStatusBarHidden(bool hidden)
{
    m_statusBarHidden = hidden;
}

void ZVOriginalPicViewerViewController::setBottomBarAlpha(double alpha)
{
    m_barAlpha = alpha;
    Platform::Animation::setViewAlpha(ui.bottomBarView, alpha);
    // A bar that cannot be seen cannot be pressed either.
    ui.bottomBarView->setAttribute(Qt::WA_TransparentForMouseEvents, alpha <= 0.0);
}

void ZVOriginalPicViewerViewController::zoomRemoteImageViewDidTouchesEnded(ZVZoomRemoteImageView *, const QPointF &)
{
    const double from = m_barAlpha;
    // Only a bar at exactly 1 is sent away. Anything else, such as 0 or a bar caught at 0.4 in
    // mid-fade, goes to 1, so a second tap during the fade-out brings the bar back. The status bar
    // flag changes at once, not at the end of the fade.
    const double to = m_barAlpha == 1.0 ? 0.0 : 1.0;
    setStatusBarHidden(to == 0.0);
    QPointer<ZVOriginalPicViewerViewController> self(this);
    Platform::Animation::animate(
        this, kBarsAnimation, kAnimationDuration, Platform::AnimationCurve::EaseInEaseOut, [self, from, to](double t) {
            if (self)
                self->setBottomBarAlpha(Platform::Animation::lerp(from, to, t));
        });
}

QWidget *ZVOriginalPicViewerViewController::viewForZoomingInScrollView(Platform::ScrollView *scrollView)
{
    // For a scroll view of another type the cast gives null, and so does the method.
    auto *zoom = qobject_cast<ZVZoomRemoteImageView *>(scrollView);
    return zoom ? zoom->imageView() : nullptr;
}

void ZVOriginalPicViewerViewController::scrollViewDidZoom(Platform::ScrollView *scrollView)
{
    // This screen is the scroll view's delegate, so it has to pass the zoom back to the picture
    // view, which does its own handling.
    if (auto *zoom = qobject_cast<ZVZoomRemoteImageView *>(scrollView))
        zoom->scrollViewDidZoom();
}

void ZVOriginalPicViewerViewController::doBack(QObject *sender)
{
    ZVBaseViewController::doBack(sender);
}

void ZVOriginalPicViewerViewController::doDownload(QObject *)
{
    if (m_url.isEmpty()) {
        dataLoadDidFailed(QStringLiteral("未找到图片资源"), false);
        return;
    }
    // Through the picture cache, as every other picture: the one the viewer shows comes from
    // memory at once.
    Platform::ImageLoader &loader = Platform::ImageLoader::shared();
    // A second press restarts the download: the old ticket is zeroed in the member and cancelled
    // before a new one is asked for.
    loader.cancel(std::exchange(m_photoDownload, 0));
    dataLoadDidStarted(QStringLiteral("正在下载图片"));
    // The handler may run before loadImage returns. It then clears the member first and the call
    // gives 0; writing the ticket without the check below is safe only for a load still to come.
    const Platform::ImageLoader::Ticket ticket = loader.loadImage(
        QUrl::fromEncoded(ZVHTTPRequest::escapeURL(m_url).toUtf8()),
        [this](const QImage &image, const QString &error) {
            m_photoDownload = 0;
            saveDownloaded(image, error);
        },
        this);
    // 0: the picture came from memory and is already being saved.
    if (ticket != 0)
        m_photoDownload = ticket;
}

void ZVOriginalPicViewerViewController::showMessage(const QString &text)
{
    ZVWarningView::warningViewWithDelegate(nullptr, ZVWarningView::Plain, text, { QStringLiteral("确定") })
        ->showInView(view());
}

void ZVOriginalPicViewerViewController::saveDownloaded(const QImage &image, const QString &error)
{
    // Ends the progress message that doDownload put up, before either a result or the next
    // progress message is shown.
    dataLoadDidFinished();
    if (image.isNull()) {
        // A web page in the picture's place gets a plain message, any other failure an error.
        if (error == Platform::ImageLoader::kWebPageError)
            showMessage(QStringLiteral("图片下载失败"));
        else
            dataLoadDidFailed(QStringLiteral("图片下载失败"), false);
        return;
    }
    dataLoadDidStarted(QStringLiteral("正在保存到相册"));
    QPointer<ZVOriginalPicViewerViewController> self(this);
    // Saving may end after the viewer has closed, so the callback goes through the QPointer. The
    // inner `error` is the album's own and hides the loader's; empty means the picture was saved.
    Platform::PhotoAlbum::saveImage(image, [self](const QString &error, const QString &) {
        if (!self)
            return;
        self->dataLoadDidFinished();
        if (!error.isEmpty())
            self->dataLoadDidFailed(QStringLiteral("图片保存失败"), false);
        else
            self->showMessage(QStringLiteral("图片保存成功"));
    });
}
