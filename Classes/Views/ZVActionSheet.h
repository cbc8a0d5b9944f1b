#pragma once

#include "ActionSheet.h"
#include "Animation.h"

#include <QPointer>
#include <QRectF>
#include <QVariant>

class ZVActionSheet;
namespace Platform {
class ImageView;
class ViewController;
} // namespace Platform

// Delegates of ZVActionSheet hear the sheet itself (read its tag() and data()). The other
// buttons are numbered from 0 in the order given; cancel comes after them.
class ZVActionSheetDelegate : public Platform::ActionSheetDelegate {
public:
    virtual void actionSheetClickedButtonAtIndex(ZVActionSheet *actionSheet, int buttonIndex)
    {
        (void)actionSheet;
        (void)buttonIndex;
    }
    void actionSheetClickedButtonAtIndex(Platform::ActionSheet *actionSheet, int buttonIndex) final;
};

// The action sheet of the client: while it is up, a still image of the screen stands in for
// the screen on black and recedes in two steps; when it goes the image grows back in two steps
// and is removed, uncovering the live screen.
class ZVActionSheet : public Platform::ActionSheet {
    Q_OBJECT
public:
    static constexpr double kStepDuration = 0.2;
    static constexpr double kPerspective = -0.0005;
    static inline const QString kAnimationKey = QStringLiteral("actionSheetShowAndHide");

    ZVActionSheet(const QString &title, ZVActionSheetDelegate *delegate, const QString &cancelButtonTitle,
        const QString &destructiveButtonTitle, const QStringList &otherButtonTitles);

    // Hears the tapped button, numbered as the delegate hears it, as soon as it is tapped.
    using Handler = std::function<void(int buttonIndex)>;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Free for the caller, for example the photo the menu is about.
    QVariant data() const { return m_data; }
    void setData(const QVariant &data) { m_data = data; }

    QWidget *maskView() const { return m_maskView; }
    Platform::ImageView *shotImageView() const { return m_shotImageView; }
    // The snapshot's frame in the screen's view (exact, before rounding to whole points).
    QRectF shotFrame() const { return m_shotFrame; }
    // The m34 entry of the snapshot's 3-D transform: kPerspective between the steps, 0 at the ends.
    double shotPerspective() const { return m_perspective; }

    void showInViewController(Platform::ViewController *viewController);
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated) override;

    static QImage getShotWithView(QWidget *view);

    void actionSheetShow();
    void actionSheetShowStepTwo();
    void actionSheetHide();
    void actionSheetHideStepTwo();

private:
    void moveShot(const QRectF &to, double perspective, Platform::AnimationCurve curve, std::function<void()> then);
    void setShotFrame(const QRectF &frame);
    void removeMask();
    static void returnShot(QPointer<ZVActionSheet> self, QWidget *mask, Platform::ImageView *shot);
    QRectF outerFrame() const;

    QVariant m_data;
    Handler m_handler;
    QPointer<QWidget> m_maskView;
    QPointer<Platform::ImageView> m_shotImageView;
    QRectF m_shotFrame;
    double m_perspective = 0;
};
