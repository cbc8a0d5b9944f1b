/*
 * Feeds a list's scrolling into three states that choose the header's text, arrow and spinner, and
 * holds the header open through the list's top content inset. While the user drags,
 * refreshScrollViewDidScroll switches between Normal and Pulling around the trigger distance.
 * Letting go far enough enters Loading, opens the inset and then tells the delegate. The screen
 * ends this by calling refreshScrollViewDataSourceDidFinishedLoading, which closes the inset and
 * returns to Normal. The scroll view is not stored, so each of these calls has to be given the
 * list.
 */
#include "ZVRefreshTableHeaderView.h"

#include "Animation.h"
#include "Images.h"

#include <QPainter>

#include <algorithm>

namespace {
const QString kArrowAnimationKey = QStringLiteral("RefreshArrow");
const QString kPullingText = QStringLiteral("  松手即可刷新...");
const QString kNormalText = QStringLiteral("  下拉刷新...");
const QString kLoadingText = QStringLiteral("  加载中...");
} // namespace

ZVRefreshTableHeaderView::ZVRefreshTableHeaderView(const QSize &size, QWidget *parent)
    : QWidget(parent)
    , m_statusLabel(new QLabel(this))
    , m_activityView(new Platform::ActivityIndicatorView(Platform::ActivityIndicatorView::Style::Gray, this))
    , m_arrow(Platform::Images::named(QStringLiteral("refresh.png")))
{
    resize(size);
    QFont font = m_statusLabel->font();
    font.setPixelSize(13);
    m_statusLabel->setFont(font);
    QPalette pal = m_statusLabel->palette();
    pal.setColor(QPalette::WindowText, QColor::fromRgbF(0.4f, 0.4f, 0.4f, 1.0f));
    m_statusLabel->setPalette(pal);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setAutoFillBackground(false);
    m_activityView->hide();
    layoutViews();
    // The state already starts as Normal, so this puts the arrow at 180 degrees at once, without a
    // turn, and fills in the label.
    setState(Normal);
}

// Heights count from the bottom edge, so the text stays next to the list's first row however tall
// the header is: 400 high, the label lies from 360 to 380.
void ZVRefreshTableHeaderView::layoutViews()
{
    const int H = height();
    const int W = width();
    m_statusLabel->setGeometry(0, H - 40, W, 20);
    m_activityView->setGeometry(85, H - 40, 20, 20);
}

QRectF ZVRefreshTableHeaderView::arrowRect() const
{
    return QRectF(79, height() - 46, 32, 32);
}

void ZVRefreshTableHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutViews();
}

void ZVRefreshTableHeaderView::paintEvent(QPaintEvent *)
{
    if (!m_arrowVisible || m_arrow.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = arrowRect();
    // Scaled to fit the box, keeping its shape.
    const QSizeF points = m_arrow.deviceIndependentSize();
    // The smaller ratio wins: a picture of 16 by 64 points gives min(2, 0.5) and is drawn 8 by 32.
    // The floor of 1.0 avoids dividing by zero.
    const double scale
        = std::min(box.width() / std::max(points.width(), 1.0), box.height() / std::max(points.height(), 1.0));
    const QSizeF drawn = points * scale;
    // The origin moves to the middle of the box before rotating, so the arrow turns about its own
    // centre instead of the widget's corner.
    p.translate(box.center());
    p.rotate(m_arrowRotation);
    p.drawPixmap(QRectF(QPointF(-drawn.width() / 2, -drawn.height() / 2), drawn), m_arrow, QRectF(m_arrow.rect()));
}

void ZVRefreshTableHeaderView::turnArrow(double degrees, bool animated)
{
    // A turn still running would overwrite the new angle with its next step. An animated turn
    // starts from the current angle, so one cut short goes on from where it was.
    Platform::Animation::stopAnimation(this, kArrowAnimationKey);
    if (!animated) {
        m_arrowRotation = degrees;
        update();
        return;
    }
    const double from = m_arrowRotation;
    Platform::Animation::animate(this, kArrowAnimationKey, kArrowTurnDuration, Platform::AnimationCurve::Linear,
        [this, from, degrees](double t) {
            m_arrowRotation = Platform::Animation::lerp(from, degrees, t);
            update();
        });
}

void ZVRefreshTableHeaderView::setStateNormalMsg(const QString &msg)
{
    m_stateNormalMsg = msg;
    if (m_pullRefreshState == Normal)
        m_statusLabel->setText(msg.isEmpty() ? kNormalText : msg);
}

void ZVRefreshTableHeaderView::setStatePullingMsg(const QString &msg)
{
    m_statePullingMsg = msg;
    if (m_pullRefreshState == Pulling)
        m_statusLabel->setText(msg.isEmpty() ? kPullingText : msg);
}

void ZVRefreshTableHeaderView::setState(int state)
{
    switch (state) {
    case Pulling:
        m_statusLabel->setText(m_statePullingMsg.isEmpty() ? kPullingText : m_statePullingMsg);
        turnArrow(0.0, true);
        break;
    case Normal:
        m_statusLabel->setText(m_stateNormalMsg.isEmpty() ? kNormalText : m_stateNormalMsg);
        m_arrowVisible = true;
        // Compares with the state being left, which is why m_pullRefreshState is assigned after
        // the switch. Coming from Loading, the arrow was hidden and reappears already turned.
        turnArrow(180.0, m_pullRefreshState == Pulling);
        m_activityView->stopAnimating();
        break;
    case Loading:
        m_statusLabel->setText(kLoadingText);
        Platform::Animation::stopAnimation(this, kArrowAnimationKey);
        m_arrowVisible = false;
        update();
        m_activityView->startAnimating();
        break;
    default:
        // An unknown value leaves the state and the views as they were.
        return;
    }
    m_pullRefreshState = state;
}

// Without a delegate the header counts as not loading, so pulls still work.
bool ZVRefreshTableHeaderView::delegateIsLoading()
{
    ZVRefreshTableHeaderDelegate *d = delegate();
    return d && d->refreshTableHeaderDataSourceIsLoading(this);
}

void ZVRefreshTableHeaderView::refreshScrollViewDidScroll(Platform::ScrollView *scrollView)
{
    if (!scrollView)
        return;
    // How far the list is pulled down past its top: measured below a bar lying over the list.
    const double y = scrollView->contentOffset().y() + scrollView->safeAreaInsets().top();
    const QMarginsF inset = scrollView->contentInset();
    if (m_pullRefreshState == Loading) {
        // While loading, the header stays open as far as the list is pulled, at most 60 points.
        const double top = std::min(std::max(-y, 0.0), kTriggerDistance);
        // Pulled down 25 points the top inset is 25, at 80 it is 60, and scrolled up past the top
        // it is 0. The bottom inset is carried over because setting insets replaces all four
        // sides.
        scrollView->setContentInset(QMarginsF(0, top, 0, inset.bottom()));
        return;
    }
    // Movement without a drag, such as the list settling back, must not change the state.
    if (!scrollView->isDragging())
        return;
    const bool loading = delegateIsLoading();
    // One boundary for both: exactly 60 points down reads "release", as releasing there refreshes.
    if (m_pullRefreshState == Pulling && y > -kTriggerDistance && y < 0 && !loading)
        setState(Normal);
    else if (m_pullRefreshState == Normal && y <= -kTriggerDistance && !loading)
        setState(Pulling);
    // Clears a top inset left from an earlier load, and skips the call when there is nothing to
    // clear.
    if (inset.top() != 0)
        scrollView->setContentInset(QMarginsF(0, 0, 0, inset.bottom()));
}

void ZVRefreshTableHeaderView::refreshScrollViewDidEndDragging(Platform::ScrollView *scrollView)
{
    if (!scrollView)
        return;
    // With a top safe area of 20, an offset of -70 counts as 50 points and does nothing, while -80
    // counts as exactly 60 and triggers.
    if (scrollView->contentOffset().y() + scrollView->safeAreaInsets().top() > -kTriggerDistance || delegateIsLoading())
        return;
    // Open first, then tell: a load that ends before the delegate returns closes the header
    // again instead of leaving it spinning.
    setState(Loading);
    scrollView->setContentInset(QMarginsF(0, kTriggerDistance, 0, scrollView->contentInset().bottom()), kOpenDuration);
    if (ZVRefreshTableHeaderDelegate *d = delegate())
        d->refreshTableHeaderDidTriggerRefresh(this);
}

void ZVRefreshTableHeaderView::refreshScrollViewDataSourceDidFinishedLoading(Platform::ScrollView *scrollView)
{
    // Without a scroll view there is no inset to close, but the header still returns to Normal.
    if (scrollView)
        scrollView->setContentInset(QMarginsF(0, 0, 0, scrollView->contentInset().bottom()), kCloseDuration);
    setState(Normal);
}
