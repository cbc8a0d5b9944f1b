#pragma once

#include "PanGestureRecognizer.h"
#include "WeakRef.h"
#include "ZVBaseTableViewCell.h"
#include "ZVMyFocusListRowItem.h"
#include "ZVMyFocusListTableViewCellDelegate.h"
#include "ZVViewLayout.h"
#include "ui_ZVMyFocusListTableViewCell.h"

#include <QPointer>

// A followed person: avatar, nickname, age and city, signature, and a delete button that a
// left swipe slides in from beyond the right edge. On the desktop the swipe is a leftward drag
// of the row past a third of its width, or a sideways trackpad scroll the same way.
class ZVMyFocusListTableViewCell : public ZVBaseTableViewCell, public Platform::GestureRecognizerDelegate {
    Q_OBJECT
    ZV_VIEW_LAYOUT(ZVMyFocusListTableViewCell)
public:
    static inline const QString kReuseIdentifier = QStringLiteral("ZVMyFocusListTableViewCell");
    static constexpr double kSlideDuration = 0.3;
    // Wheel events further apart than this start a new sideways scroll.
    static constexpr double kWheelGap = 0.3;

    explicit ZVMyFocusListTableViewCell(const QString &reuseIdentifier = kReuseIdentifier, QWidget *parent = nullptr);

    std::shared_ptr<ZVMyFocusListRowItem> item() const { return m_item; }
    ZVMyFocusListTableViewCellDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ZVMyFocusListTableViewCellDelegate *delegate) { m_delegate.reset(delegate); }
    Platform::PanGestureRecognizer *swipeGesture() const { return m_swipeGesture; }
    QWidget *subContentView() const { return ui.subContentView; }
    QPushButton *delButton() const { return ui.delButton; }
    bool didShowDelButton() const { return m_didShowDelButton; }

    // Stores the item and shows it, with the delete button hidden.
    void setRowItem(const ZVTableRow &rowItem) override;
    void showDelButton();
    void hideDelButton();

    // How far left a drag or scroll must travel to reveal the button.
    double swipeDistance() const { return width() / 3.0; }

    bool gestureRecognizerShouldBegin(Platform::PanGestureRecognizer *recognizer) override;
    // The table's sideways drag of this row, on release.
    void didSwipe(double dx) override;

public Q_SLOTS:
    void doDelete();

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    void slideDelButton(double toX, bool animated);
    double shownX() const;
    double hiddenX() const;
    void swipeStateChanged(Platform::PanGestureRecognizer::State state);

    std::shared_ptr<ZVMyFocusListRowItem> m_item;
    Platform::WeakRef<ZVMyFocusListTableViewCellDelegate> m_delegate;
    QPointer<Platform::PanGestureRecognizer> m_swipeGesture;
    bool m_didShowDelButton = false;
    double m_wheelDx = 0;
    double m_lastWheel = 0;
};
