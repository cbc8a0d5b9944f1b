/*
 * Shows an action sheet over a still picture of the screen and animates that picture while the
 * sheet comes and goes. showInViewController() takes the picture, lays a black mask with it over
 * the view and starts the two shrinking steps; dismissWithClickedButtonIndex() starts the two
 * growing steps, after which the mask is removed. Every step runs as an animation on the mask
 * under one key, starting from the frame the picture has at that moment. The mask can outlive the
 * sheet, so callbacks hold guarded pointers and can finish without it.
 */
#include "ZVActionSheet.h"

#include "Animation.h"
#include "ImageView.h"
#include "Snapshot.h"
#include "ViewController.h"

void ZVActionSheetDelegate::actionSheetClickedButtonAtIndex(Platform::ActionSheet *actionSheet, int buttonIndex)
{
    // The platform reports through the base type. The cast passes the call on to the overload for
    // this class; a sheet of another type is ignored here.
    if (auto *sheet = qobject_cast<ZVActionSheet *>(actionSheet))
        actionSheetClickedButtonAtIndex(sheet, buttonIndex);
}

ZVActionSheet::ZVActionSheet(const QString &title, ZVActionSheetDelegate *delegate, const QString &cancelButtonTitle,
    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : Platform::ActionSheet(title, delegate, cancelButtonTitle, destructiveButtonTitle, otherButtonTitles)
{
}

QImage ZVActionSheet::getShotWithView(QWidget *view)
{
    return Platform::Snapshot::getShotWithView(view);
}

void ZVActionSheet::showInViewController(Platform::ViewController *viewController)
{
    if (!viewController)
        return;
    QWidget *V = viewController->view();
    // Taken before the mask is added, or the black mask would be part of the picture.
    const QImage shot = getShotWithView(V);

    removeMask();
    m_maskView = new QWidget(V);
    m_maskView->setObjectName(QStringLiteral("actionSheetMaskView"));
    m_maskView->setGeometry(0, 0, V->width(), V->height());
    m_maskView->setAutoFillBackground(true);
    QPalette pal = m_maskView->palette();
    pal.setColor(QPalette::Window, Qt::black);
    m_maskView->setPalette(pal);
    // The still image stands in for the screen, so the screen must not be touched meanwhile.
    m_maskView->setAttribute(Qt::WA_NoMousePropagation);
    // Without a picture the mask stays plain black. moveShot() then does nothing, and
    // actionSheetHide() removes the mask at once.
    if (!shot.isNull()) {
        m_shotImageView = new Platform::ImageView(m_maskView);
        m_shotImageView->setImage(shot);
        setShotFrame(QRectF(0, 0, V->width(), V->height()));
    }
    m_maskView->show();
    m_maskView->raise();

    actionSheetShow();
    showInView(V);
}

void ZVActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated)
{
    // A second dismissal stops here, so the closing steps are not started twice.
    if (!isVisibleSheet())
        return;
    actionSheetHide();
    // The handler is moved out of the member before the base runs, so it cannot be called twice.
    // The base's dismissal may delete the sheet, so `self` is tested before the handler is called.
    QPointer<ZVActionSheet> self(this);
    const Handler handler = std::exchange(m_handler, {});
    Platform::ActionSheet::dismissWithClickedButtonIndex(buttonIndex, animated);
    if (self && handler)
        handler(buttonIndex);
}

void ZVActionSheet::setShotFrame(const QRectF &frame)
{
    // The exact frame is kept beside the rounded widget geometry, so the next step does not start
    // from a rounding error.
    m_shotFrame = frame;
    if (m_shotImageView)
        m_shotImageView->setGeometry(frame.toRect());
}

void ZVActionSheet::moveShot(
    const QRectF &to, double perspective, Platform::AnimationCurve curve, std::function<void()> then)
{
    if (!m_maskView || !m_shotImageView)
        return;
    // Starting from the current frame means that a sheet dismissed halfway through its opening
    // turns round from there without a jump.
    const QRectF from = m_shotFrame;
    m_perspective = perspective;
    QPointer<ZVActionSheet> self(this);
    QPointer<Platform::ImageView> shot = m_shotImageView;
    // The sheet is deleted once it has slid away (0.3 s), before the return ends (0.4 s): the
    // steps belong to the mask and keep moving the image without the sheet.
    Platform::Animation::animate(
        m_maskView, kAnimationKey, kStepDuration, curve,
        [self, shot, from, to](double t) {
            const QRectF frame(Platform::Animation::lerp(from.x(), to.x(), t),
                Platform::Animation::lerp(from.y(), to.y(), t), Platform::Animation::lerp(from.width(), to.width(), t),
                Platform::Animation::lerp(from.height(), to.height(), t));
            if (self)
                self->setShotFrame(frame);
            else if (shot)
                shot->setGeometry(frame.toRect());
        },
        [then](bool finished) {
            // Only a step that ran to its end starts the next one; an interrupted step must not
            // set off its follow-up.
            if (finished && then)
                then();
        });
}

void ZVActionSheet::actionSheetShow()
{
    if (!m_maskView)
        return;
    QPointer<ZVActionSheet> self(this);
    moveShot(outerFrame(), kPerspective, Platform::AnimationCurve::EaseOut, [self] {
        if (self)
            self->actionSheetShowStepTwo();
    });
}

void ZVActionSheet::actionSheetShowStepTwo()
{
    if (!m_maskView)
        return;
    const QSizeF V = m_maskView->size();
    // For a view of 320 by 480 the picture comes to rest at x 32, y 9.6 with a size of 256 by 384,
    // nearer the top than the bottom.
    moveShot(QRectF(0.1 * V.width(), 0.02 * V.height(), 0.8 * V.width(), 0.8 * V.height()), 0,
        Platform::AnimationCurve::EaseIn, {});
}

void ZVActionSheet::actionSheetHide()
{
    if (!m_maskView)
        return;
    if (!m_shotImageView || m_shotImageView->image().isNull()) {
        removeMask();
        return;
    }
    // The guarded pointers to mask and picture are copied into the callback, because the members
    // are gone if the sheet is deleted during this step.
    moveShot(outerFrame(), kPerspective, Platform::AnimationCurve::EaseOut,
        [self = QPointer<ZVActionSheet>(this), mask = m_maskView, shot = m_shotImageView] {
            if (self) {
                self->actionSheetHideStepTwo();
                return;
            }
            // The sheet went first; finish the return on the mask alone.
            if (mask && shot)
                returnShot(nullptr, mask, shot);
        });
}

void ZVActionSheet::actionSheetHideStepTwo()
{
    if (!m_maskView || !m_shotImageView)
        return;
    returnShot(this, m_maskView, m_shotImageView);
}

void ZVActionSheet::returnShot(QPointer<ZVActionSheet> self, QWidget *mask, Platform::ImageView *shot)
{
    QPointer<QWidget> maskGuard(mask);
    QPointer<Platform::ImageView> shotGuard(shot);
    // Without the sheet its exact frame is lost, so the return starts from the widget's
    // whole-point geometry.
    const QRectF from = self ? self->m_shotFrame : QRectF(shot->geometry());
    const QRectF to(QPointF(0, 0), QSizeF(mask->size()));
    if (self)
        self->m_perspective = 0;
    Platform::Animation::animate(
        mask, kAnimationKey, kStepDuration, Platform::AnimationCurve::EaseIn,
        [self, shotGuard, from, to](double t) {
            const QRectF frame(Platform::Animation::lerp(from.x(), to.x(), t),
                Platform::Animation::lerp(from.y(), to.y(), t), Platform::Animation::lerp(from.width(), to.width(), t),
                Platform::Animation::lerp(from.height(), to.height(), t));
            if (self)
                self->setShotFrame(frame);
            else if (shotGuard)
                shotGuard->setGeometry(frame.toRect());
        },
        [self, maskGuard](bool) {
            // The finished flag is ignored on purpose of cleanup: an interrupted return must also
            // take the mask away, or it would go on covering the live screen.
            if (self)
                self->removeMask();
            else if (maskGuard)
                maskGuard->deleteLater();
        });
}

QRectF ZVActionSheet::outerFrame() const
{
    const QSizeF V = m_maskView ? QSizeF(m_maskView->size()) : QSizeF();
    // For a mask of 320 by 480 this gives x 16, y 24 and 288 by 432, which is centred. Without a
    // mask the rectangle is empty.
    return QRectF(0.05 * V.width(), 0.05 * V.height(), 0.9 * V.width(), 0.9 * V.height());
}

void ZVActionSheet::removeMask()
{
    if (m_maskView) {
        // Hidden at once but deleted later, since this can run inside a callback of an animation
        // that belongs to the mask. The picture is a child of the mask and goes with it.
        m_maskView->hide();
        m_maskView->deleteLater();
    }
    // A widget waiting for deleteLater() still exists, so the guarded pointers would not be null
    // yet. Clearing them by hand makes the checks in the other steps hold immediately.
    m_maskView = nullptr;
    m_shotImageView = nullptr;
}
