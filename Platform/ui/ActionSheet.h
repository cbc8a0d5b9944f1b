#pragma once

#include "WeakRef.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace Platform {

class ActionSheet;

class ActionSheetDelegate {
public:
    virtual ~ActionSheetDelegate() = default;
    // A button was tapped (or the backdrop, which counts as the cancel button); the sheet is leaving.
    virtual void actionSheetClickedButtonAtIndex(ActionSheet *, int /*buttonIndex*/) { }
    // The sheet has finished sliding away and is no longer in any view.
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet *, int /*buttonIndex*/) { }
};

// A menu that rises from the bottom of a view: an optional title, a destructive button, the
// other buttons in the order given, and the cancel button last, set apart. Buttons are numbered
// in that order from 0 (destructive, others, cancel). Tapping the dimmed backdrop is the cancel
// button. Once dismissed the sheet removes itself from the view and is deleted later.
class ActionSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.3;

    ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
        const QString &destructiveButtonTitle, const QStringList &otherButtonTitles);
    ~ActionSheet() override;

    QString title() const { return m_title; }
    ActionSheetDelegate *delegate() const { return m_delegate.get(); }
    void setDelegate(ActionSheetDelegate *delegate) { m_delegate.reset(delegate); }

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    int numberOfButtons() const { return int(m_titles.size()); }
    QString buttonTitleAtIndex(int index) const { return m_titles.value(index); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    int destructiveButtonIndex() const { return m_destructiveIndex; }
    int firstOtherButtonIndex() const { return m_otherTitles.isEmpty() ? -1 : (m_destructiveIndex >= 0 ? 1 : 0); }
    // The button widget for an index, for tests and styling.
    QPushButton *buttonAtIndex(int index) const { return m_buttons.value(index); }
    // The sliding panel that holds the buttons.
    QWidget *panel() const { return m_panel; }

    // Covers `view` and slides the panel up from its bottom edge.
    virtual void showInView(QWidget *view);
    bool isVisibleSheet() const { return m_shown; }

    // Slides the sheet away. The delegate hears actionSheetClickedButtonAtIndex at once and
    // actionSheetDidDismissWithButtonIndex when the sheet is gone.
    virtual void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

    // What a tap on a button does.
    void clickButtonAtIndex(int buttonIndex);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void layoutPanel(double progress);
    int panelHeight() const;

    QString m_title;
    WeakRef<ActionSheetDelegate> m_delegate;
    QString m_cancelTitle;
    QString m_destructiveTitle;
    QStringList m_otherTitles;
    QStringList m_titles;
    int m_cancelIndex = -1;
    int m_destructiveIndex = -1;
    int m_tag = 0;

    QWidget *m_panel = nullptr;
    QList<QPushButton *> m_buttons;
    QPointer<QWidget> m_host;
    double m_progress = 0; // 0 hidden below the edge, 1 at rest
    bool m_shown = false;
    bool m_dismissing = false;
};

} // namespace Platform
