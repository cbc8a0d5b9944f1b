/*
 * Draws one person's row and moves its delete button between two resting places, just beyond the
 * right edge and flush inside it. The row's own pan recogniser, the table's didSwipe and sideways
 * wheel events can each reveal it, once the leftward travel passes a third of the width. They
 * share m_didShowDelButton, which prevents a second reveal for the same drag and makes doDelete
 * ignore presses on a closed button. setRowItem puts a reused cell back to closed.
 */
#include "ZVMyFocusListTableViewCell.h"

#include "Animation.h"
#include "Clock.h"
#include "ImageLoader.h"
#include "ImageView.h"
#include "ZVText.h"

#include <QWheelEvent>

#include <cmath>

namespace {
// One key for both directions, so setRowItem can stop whichever slide is running.
const QString kSlideKey = QStringLiteral("delButton");
} // namespace

ZVMyFocusListTableViewCell::ZVMyFocusListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
    ui.userIconImageView->setContentMode(Platform::ImageView::ContentMode::ScaleAspectFill);
    connect(ui.delButton, &QPushButton::clicked, this, &ZVMyFocusListTableViewCell::doDelete);
    m_swipeGesture = new Platform::PanGestureRecognizer(this);
    m_swipeGesture->attachToView(this);
    m_swipeGesture->setDelegate(this);
    connect(m_swipeGesture, &Platform::PanGestureRecognizer::stateChanged, this,
        &ZVMyFocusListTableViewCell::swipeStateChanged);
    slideDelButton(hiddenX(), false);
}

void ZVMyFocusListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    m_item = rowItem.itemAs<ZVMyFocusListRowItem>();
    // A reused cell starts closed whatever its last row showed.
    Platform::Animation::stopAnimation(this, kSlideKey);
    // Comes after the stop, as a slide still running would move the button again at its next step.
    slideDelButton(hiddenX(), false);
    m_didShowDelButton = false;
    if (!m_item)
        return;
    const ZVPerson &p = m_item->person;
    Platform::ImageLoader::setImageWithURL(ui.userIconImageView, p.image);
    ui.userNameLabel->setText(p.nickname);
    ui.userInfoLabel->setText(QStringLiteral("%1岁  %2").arg(ZVText::intValue(p.age)).arg(p.city));
    ui.userSignLabel->setText(p.signature.isEmpty() ? QStringLiteral("暂无签名") : p.signature);
}

double ZVMyFocusListTableViewCell::shownX() const
{
    // With a content width of 320 and a button 80 wide the button rests at 240 when shown and at
    // 320 when hidden.
    return ui.subContentView->width() - ui.delButton->width();
}

double ZVMyFocusListTableViewCell::hiddenX() const
{
    return ui.subContentView->width();
}

void ZVMyFocusListTableViewCell::slideDelButton(double toX, bool animated)
{
    QPushButton *button = ui.delButton;
    if (!animated) {
        button->move(qRound(toX), button->y());
        return;
    }
    // Starts from where the button is now, so turning back in the middle of a slide causes no
    // jump.
    const double from = button->x();
    Platform::Animation::animate(this, kSlideKey, kSlideDuration, Platform::AnimationCurve::EaseInEaseOut,
        [button, from, toX](double t) { button->move(qRound(Platform::Animation::lerp(from, toX, t)), button->y()); });
}

void ZVMyFocusListTableViewCell::showDelButton()
{
    // The delegate is told while this cell's flag is still off. The list closes the visible cells
    // whose flag is on, and this one must not be among them.
    if (ZVMyFocusListTableViewCellDelegate *d = delegate())
        d->myFocusListTableViewCellWillShowDelButton(this);
    ui.delButton->raise();
    slideDelButton(shownX(), true);
    m_didShowDelButton = true;
}

void ZVMyFocusListTableViewCell::hideDelButton()
{
    slideDelButton(hiddenX(), true);
    m_didShowDelButton = false;
}

void ZVMyFocusListTableViewCell::doDelete()
{
    // The flag goes off as soon as hiding starts, so a press on the button while it slides away
    // deletes nothing.
    if (!m_didShowDelButton)
        return;
    if (ZVMyFocusListTableViewCellDelegate *d = delegate())
        d->myFocusListTableViewCellDidPressDelete(this);
}

bool ZVMyFocusListTableViewCell::gestureRecognizerShouldBegin(Platform::PanGestureRecognizer *recognizer)
{
    // Only a mostly sideways movement to the left is a swipe; anything else scrolls the list.
    const QPoint t = recognizer->translation();
    // A movement of (-12, 5) begins a swipe; (-5, 12), (12, 0) and an exact diagonal do not.
    return t.x() < 0 && std::abs(t.x()) > std::abs(t.y());
}

void ZVMyFocusListTableViewCell::swipeStateChanged(Platform::PanGestureRecognizer::State state)
{
    if (state != Platform::PanGestureRecognizer::State::Ended || !m_swipeGesture)
        return;
    // At a width of 300 a release at -101 reveals the button, while one at -100 does not.
    if (-m_swipeGesture->translation().x() > swipeDistance() && !m_didShowDelButton)
        showDelButton();
}

void ZVMyFocusListTableViewCell::didSwipe(double dx)
{
    // The row's own recogniser may have seen the same drag already.
    if (dx < -swipeDistance() && !m_didShowDelButton)
        showDelButton();
}

void ZVMyFocusListTableViewCell::wheelEvent(QWheelEvent *event)
{
    QPointF delta = event->pixelDelta();
    // Devices that report no pixels are brought to a like scale: a wheel step of 120 counts as 20.
    // At a width of 300 it takes six such steps to pass 100.
    if (delta.isNull())
        delta = QPointF(event->angleDelta()) / 120.0 * 20.0;
    // Left unaccepted so that the event can travel on to the list and scroll it. Equal amounts
    // count as vertical.
    if (std::abs(delta.x()) <= std::abs(delta.y())) {
        event->ignore();
        return;
    }
    event->accept();
    // One scroll gesture: events close together, all one way.
    const double now = Platform::Clock::instance().elapsed();
    // A turn drops the old sum: -60 followed by +10 gives 10, not -50.
    if (event->phase() == Qt::ScrollBegin || now - m_lastWheel > kWheelGap
        || (m_wheelDx != 0 && (m_wheelDx < 0) != (delta.x() < 0)))
        m_wheelDx = 0;
    m_lastWheel = now;
    m_wheelDx += delta.x();
    // A scroll to the left (fingers moving left) reveals; one to the right puts the button away.
    if (m_wheelDx < -swipeDistance()) {
        // Cleared even if the button is already out, so the next action needs a full swipe
        // distance again.
        m_wheelDx = 0;
        if (!m_didShowDelButton)
            showDelButton();
    } else if (m_wheelDx > swipeDistance()) {
        m_wheelDx = 0;
        if (m_didShowDelButton)
            hideDelButton();
    }
}
