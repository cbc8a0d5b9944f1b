#include "ZVWelcomeViewController.h"

#include "PageControl.h"
#include "ScrollView.h"
#include "Snapshot.h"
#include "ZVNavigator.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

namespace {

// The pictures are drawn for 2x screens; a 1x screen has them decoded at half size, which
// JPEG does in a fraction of the time. (Still images may be taken at 2x on any screen.)
qreal pictureRatio(qreal deviceRatio)
{
    return std::max<qreal>(deviceRatio, Platform::Snapshot::scale()) >= 1.5 ? 2.0 : 1.0;
}

QImage decodePage(int page, qreal ratio)
{
    QImageReader reader(QStringLiteral(":/images/welcome_page%1.jpg").arg(page + 1));
    if (ratio < 2.0)
        reader.setScaledSize(reader.size() / 2);
    QImage image = reader.read();
    image.setDevicePixelRatio(ratio);
    return image;
}

struct PreparedPicture {
    qreal ratio = 1.0;
    std::future<QImage> image;
};

std::optional<PreparedPicture> &preparedFirstPicture()
{
    static std::optional<PreparedPicture> prepared;
    return prepared;
}

} // namespace

void ZVWelcomeViewController::prepareFirstPicture()
{
    if (preparedFirstPicture())
        return;
    const qreal ratio = pictureRatio(qApp ? qApp->devicePixelRatio() : 1.0);
    preparedFirstPicture() = PreparedPicture { ratio, std::async(std::launch::async, decodePage, 0, ratio) };
}

ZVWelcomeViewController::~ZVWelcomeViewController()
{
    m_switchTimer.stop();
}

void ZVWelcomeViewController::viewDidLoad()
{
    ZVBaseViewController::viewDidLoad();
    QWidget *root = view();
    contentView()->setGeometry(root->rect());
    Platform::ScrollView *pager = ui.showScrollView;
    pager->setGeometry(contentView()->rect());
    const double w = pager->width();
    const double h = pager->height();
    pager->setShowsVerticalScrollIndicator(false);
    pager->setContentSize(QSizeF(kPageCount * w, h));
    for (QWidget *page : pager->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QVariant tag = page->property("tag");
        if (tag.isValid())
            pager->addSubview(page, QRectF(tag.toInt() * w, 0, w, h));
    }
    // The first page at once; the others, which show 3 seconds later at the earliest, after
    // the first frame, so start-up decodes one picture only.
    showPicture(0);
    showRemainingPicturesLater();
    pager->setDelegate(this);
    ui.showPageControl->setNumberOfPages(kPageCount);
    ui.showPageControl->setCurrentPage(0);
    m_switchTimer.start(kSwitchInterval, true, [this] { doSwitchWelcome(); });
}

void ZVWelcomeViewController::viewWillAppear(bool animated)
{
    ZVScreen::viewWillAppear(animated);
    m_offScreen = false;
    // Back after the pictures were let go: the page in sight at once, the others later.
    const double w = ui.showScrollView->width();
    const int page = w > 0 ? int(std::floor((ui.showScrollView->contentOffset().x() + w / 2) / w)) : 0;
    showPicture(std::clamp(page, 0, kPageCount - 1));
    for (int other = 0; other < kPageCount; ++other)
        if (!hasPicture(other)) {
            showRemainingPicturesLater();
            break;
        }
}

void ZVWelcomeViewController::viewDidDisappear(bool animated)
{
    ZVScreen::viewDidDisappear(animated);
    // Out of sight (the home tabs, or a login over it): the decoded pages, about 0.7 MB each,
    // are let go until the pages show again. The root keeps this screen for the next logout.
    m_offScreen = true;
    for (int page = 0; page < kPageCount; ++page)
        pageView(page)->clear();
}

QLabel *ZVWelcomeViewController::pageView(int page) const
{
    QLabel *const views[] = { ui.page1View, ui.page2View, ui.page3View };
    return views[page];
}

bool ZVWelcomeViewController::hasPicture(int page) const
{
    return page >= 0 && page < kPageCount && !pageView(page)->pixmap().isNull();
}

void ZVWelcomeViewController::showRemainingPicturesLater()
{
    Platform::Clock::instance().schedule(
        kDeferredPicturesDelay, [this] { showRemainingPictures(); }, this);
}

void ZVWelcomeViewController::showPicture(int page)
{
    if (page < 0 || page >= kPageCount || hasPicture(page))
        return;
    const qreal ratio = pictureRatio(pageView(page)->devicePixelRatioF());
    QImage image;
    if (page == 0 && preparedFirstPicture()) {
        PreparedPicture prepared = std::move(*preparedFirstPicture());
        preparedFirstPicture().reset();
        QImage ready = prepared.image.get();
        if (prepared.ratio == ratio)
            image = std::move(ready);
    }
    if (image.isNull())
        image = decodePage(page, ratio);
    pageView(page)->setPixmap(QPixmap::fromImage(std::move(image)));
}

void ZVWelcomeViewController::showRemainingPictures()
{
    if (m_offScreen)
        return;
    for (int page = 1; page < kPageCount; ++page)
        showPicture(page);
}

void ZVWelcomeViewController::scrollViewWillBeginDragging(Platform::ScrollView *)
{
    showRemainingPictures();
}

void ZVWelcomeViewController::doLogin()
{
    ZVNavigator::shared().showLogin();
}

void ZVWelcomeViewController::doRegist()
{
    ZVNavigator::shared().showRegistration();
}

void ZVWelcomeViewController::doSwitchWelcome()
{
    Platform::ScrollView *pager = ui.showScrollView;
    const double x = pager->contentOffset().x();
    const double w = pager->width();
    double to = 0;
    if (x < w)
        to = w;
    else if (x < 2 * w)
        to = 2 * w;
    showRemainingPictures();
    pager->setContentOffset(QPointF(to, 0), true);
}

void ZVWelcomeViewController::scrollViewDidScroll(Platform::ScrollView *scrollView)
{
    const double w = scrollView->width();
    if (w <= 0)
        return;
    const int page = int(std::floor((scrollView->contentOffset().x() + w / 2) / w));
    ui.showPageControl->setCurrentPage(std::clamp(page, 0, kPageCount - 1));
}

void ZVWelcomeViewController::scrollViewDidEndDragging(Platform::ScrollView *scrollView, bool)
{
    // Pages snap: a drag ends on the page that is mostly shown.
    const double w = scrollView->width();
    if (w <= 0)
        return;
    const int page = std::clamp(int(std::floor((scrollView->contentOffset().x() + w / 2) / w)), 0, kPageCount - 1);
    scrollView->setContentOffset(QPointF(page * w, 0), true);
}
