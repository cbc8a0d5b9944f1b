#pragma once

#include "SystemAlertDelegate.h"
#include "WeakDelegate.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;
class QPushButton;
class QGraphicsOpacityEffect;

namespace Platform {

// The system's modal alert: a title, a message and one or more buttons on a rounded panel in
// the middle of a dimmed window. Buttons are numbered as the phone numbers them: the cancel
// button (when given) is 0, the others follow in order. Tapping one tells the delegate, fades
// the alert out and deletes it. Alerts shown while another is up go on top of it.
class SystemAlert : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 270;
    static constexpr double kFadeDuration = 0.2;

    SystemAlert(const QString &title, const QString &message, SystemAlertDelegate *delegate,
        const QString &cancelButtonTitle, const QStringList &otherButtonTitles = {});
    ~SystemAlert() override;

    // Shows the alert over `window` (default: the active window, else the first visible one).
    void show(QWidget *window = nullptr);
    // Closes it as if button `index` had been tapped.
    void dismissWithClickedButtonIndex(int index, bool animated = true);

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    QStringList buttonTitles() const { return m_buttonTitles; }
    int numberOfButtons() const { return int(m_buttonTitles.size()); }
    int cancelButtonIndex() const { return m_cancelIndex; }
    QString buttonTitleAtIndex(int index) const { return m_buttonTitles.value(index); }
    QPushButton *buttonAtIndex(int index) const { return m_buttons.value(index); }
    bool isDismissing() const { return m_dismissing; }
    void setDelegate(SystemAlertDelegate *delegate) { m_delegate = delegate; }

    // The alerts on screen and not yet closing, oldest first.
    static QList<SystemAlert *> visibleAlerts();
    static SystemAlert *topAlert();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildPanel();
    void layoutPanel();

    QString m_title;
    QString m_message;
    QStringList m_buttonTitles;
    int m_cancelIndex = -1;
    WeakDelegate<SystemAlertDelegate> m_delegate;
    QWidget *m_panel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_messageLabel = nullptr;
    QList<QPushButton *> m_buttons;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    bool m_dismissing = false;
};

} // namespace Platform
