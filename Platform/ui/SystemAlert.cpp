/*
 * Shows a modal alert as a dimmed layer over a host window, with a centred panel of text and
 * buttons. The constructor builds the widgets, show() attaches them to a host and fades them in,
 * and button clicks, Escape and Return lead to dismissWithClickedButtonIndex(). That call tells
 * the delegate at once, fades out, tells it again and schedules the alert's deletion. A shared
 * list holds the alerts on screen in the order they were shown.
 */
#include "SystemAlert.h"

#include "Animation.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include <algorithm>

namespace Platform {

namespace {
const QColor kTint(0, 122, 255);
const QColor kSeparator(0, 0, 0, 50);
constexpr int kInset = 16;
constexpr int kTopPadding = 19;
constexpr int kTextGap = 4;
constexpr int kBottomPadding = 19;
constexpr int kButtonHeight = 44;
constexpr int kCornerRadius = 8;

// The list does not own the alerts; an entry turns null when its alert is destroyed.
QList<QPointer<SystemAlert>> &shownAlerts()
{
    static QList<QPointer<SystemAlert>> list;
    return list;
}

// Picks the window to cover: that of the given widget, else the active one, else the first visible
// ordinary window that is not itself an alert. On null, show() opens the alert as a window of its
// own.
QWidget *hostWindow(QWidget *given)
{
    if (given)
        return given->window();
    if (QWidget *active = QApplication::activeWindow())
        return active;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowType() == Qt::Window && !qobject_cast<SystemAlert *>(w))
            return w;
    }
    return nullptr;
}

// The white rounded panel; draws the hairlines between the text and the buttons.
class AlertPanel : public QWidget {
public:
    using QWidget::QWidget;
    // In panel coordinates; layoutPanel() refills it on each layout.
    QList<QRect> separators;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        p.fillPath(path, QColor(248, 248, 248, 250));
        p.setRenderHint(QPainter::Antialiasing, false);
        for (const QRect &r : separators)
            p.fillRect(r, kSeparator);
    }
};

class AlertButton : public QPushButton {
public:
    AlertButton(const QString &title, bool bold, QWidget *parent)
        : QPushButton(title, parent)
        , m_bold(bold)
    {
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // The focus has to stay on the alert, whose keyPressEvent() handles Escape and Return.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (isDown())
            p.fillRect(rect(), QColor(0, 0, 0, 25));
        QFont f = font();
        f.setPixelSize(17);
        f.setBold(m_bold);
        p.setFont(f);
        p.setPen(kTint);
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignCenter | Qt::TextSingleLine,
            fontMetrics().elidedText(text(), Qt::ElideRight, width() - 12));
    }

private:
    bool m_bold;
};
} // namespace

SystemAlert::SystemAlert(const QString &title, const QString &message, SystemAlertDelegate *delegate,
    const QString &cancelButtonTitle, const QStringList &otherButtonTitles)
    : QWidget(nullptr)
    , m_title(title)
    , m_message(message)
    , m_delegate(delegate)
{
    setObjectName(QStringLiteral("SystemAlert"));
    // Modal: taps and wheel turns beside the panel stop here, keys come to the alert.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // Button indexes follow this order: a cancel button is 0 and the others count from 1; without
    // one the others start at 0. buildPanel() reads the titles and m_cancelIndex, so it comes
    // last.
    if (!cancelButtonTitle.isEmpty()) {
        m_cancelIndex = 0;
        m_buttonTitles << cancelButtonTitle;
    }
    m_buttonTitles << otherButtonTitles;
    buildPanel();
}

SystemAlert::~SystemAlert()
{
    // QWidget's destructor has not run yet, so the QPointer to this alert is still set and the
    // search finds it.
    shownAlerts().removeAll(this);
    shownAlerts().removeAll(nullptr);
}

void SystemAlert::buildPanel()
{
    auto *panel = new AlertPanel(this);
    m_panel = panel;

    m_titleLabel = new QLabel(m_title, panel);
    QFont tf = m_titleLabel->font();
    tf.setPixelSize(17);
    tf.setBold(true);
    m_titleLabel->setFont(tf);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setTextFormat(Qt::PlainText);
    // Hidden explicitly when empty, which is what layoutPanel() tests to leave out its space.
    m_titleLabel->setVisible(!m_title.isEmpty());

    m_messageLabel = new QLabel(m_message, panel);
    QFont mf = m_messageLabel->font();
    mf.setPixelSize(13);
    m_messageLabel->setFont(mf);
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    // Service text is shown as it stands, never interpreted as markup.
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setVisible(!m_message.isEmpty());

    for (int i = 0; i < m_buttonTitles.size(); ++i) {
        // With two buttons the cancel one is bold on the left; stacked, it goes last.
        auto *b = new AlertButton(m_buttonTitles[i], i == m_cancelIndex, panel);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { dismissWithClickedButtonIndex(i, true); });
        m_buttons << b;
    }
}

// Stacks the parts from the top, with y as the running height, and centres the panel once that
// height is known. The alert must have its size by then, both for the centring and for the limit
// on the message.
void SystemAlert::layoutPanel()
{
    const int textWidth = kPanelWidth - 2 * kInset;
    int y = kTopPadding;
    // Asked relative to the panel, because the first layout runs before the alert is shown, when
    // isVisible() would be false.
    if (m_titleLabel->isVisibleTo(m_panel)) {
        const int h = m_titleLabel->heightForWidth(textWidth);
        m_titleLabel->setGeometry(kInset, y, textWidth, h);
        y += h + kTextGap;
    }
    if (m_messageLabel->isVisibleTo(m_panel)) {
        // A very long text is cut rather than pushing the buttons off the screen.
        const int room = std::max(40, height() - 120 - kButtonHeight * int(std::max<qsizetype>(1, m_buttons.size())));
        // With a height of 568 and two buttons the room is 568 - 120 - 88 = 360; it never falls
        // below 40.
        const int h = std::min(m_messageLabel->heightForWidth(textWidth), room);
        m_messageLabel->setGeometry(kInset, y, textWidth, h);
        y += h + kTextGap;
    }
    // Swaps the gap after the last text for the bottom padding. A title 20 high and a message 32
    // high give 19 + 20 + 4 + 32 + 4 + 15 = 94.
    y += kBottomPadding - kTextGap;

    auto *panel = static_cast<AlertPanel *>(m_panel);
    panel->separators.clear();
    if (m_buttons.size() == 2) {
        const int half = kPanelWidth / 2;
        panel->separators << QRect(0, y, kPanelWidth, 1) << QRect(half, y, 1, kButtonHeight + 1);
        m_buttons[0]->setGeometry(0, y + 1, half, kButtonHeight);
        m_buttons[1]->setGeometry(half + 1, y + 1, kPanelWidth - half - 1, kButtonHeight);
        y += kButtonHeight + 1;
    } else {
        // Any number of buttons other than two is stacked, cancel last: with cancel at 0 and two
        // others the order is 1, 2, 0. Each row takes 45 pixels, hairline included.
        QList<int> order;
        for (int i = 0; i < m_buttons.size(); ++i) {
            if (i != m_cancelIndex)
                order << i;
        }
        if (m_cancelIndex >= 0)
            order << m_cancelIndex;
        for (int i : order) {
            panel->separators << QRect(0, y, kPanelWidth, 1);
            m_buttons[i]->setGeometry(0, y + 1, kPanelWidth, kButtonHeight);
            y += kButtonHeight + 1;
        }
    }
    m_panel->setGeometry((width() - kPanelWidth) / 2, (height() - y) / 2, kPanelWidth, y);
    m_panel->update();
}

void SystemAlert::show(QWidget *window)
{
    if (m_dismissing || isVisible())
        return;
    QWidget *host = hostWindow(window);
    if (host) {
        setParent(host);
        host->installEventFilter(this);
        setGeometry(host->rect());
    } else {
        setWindowFlag(Qt::Window);
        resize(320, 568);
    }
    layoutPanel();
    shownAlerts().removeAll(nullptr);
    shownAlerts() << this;

    m_opacity = new QGraphicsOpacityEffect(this);
    // Set before showing, so the alert does not flash at full strength before the fade starts.
    m_opacity->setOpacity(0.0);
    setGraphicsEffect(m_opacity);
    QWidget::show();
    raise();
    setFocus(Qt::OtherFocusReason);
    QPointer<QGraphicsOpacityEffect> effect = m_opacity;
    Animation::animate(this, QStringLiteral("fade"), kFadeDuration, AnimationCurve::EaseOut, [effect](double t) {
        if (effect)
            effect->setOpacity(t);
    });
}

void SystemAlert::dismissWithClickedButtonIndex(int index, bool animated)
{
    if (m_dismissing)
        return;
    // Set before the delegate runs, so a nested call or a second click returns at the top. Leaving
    // the list now keeps topAlert() from returning this alert during the callback.
    m_dismissing = true;
    shownAlerts().removeAll(this);
    for (QPushButton *b : m_buttons)
        b->setEnabled(false);
    // If the delegate deletes the alert during the callback, self turns null and no member is
    // touched afterwards.
    QPointer<SystemAlert> self = this;
    if (SystemAlertDelegate *d = m_delegate.get())
        d->alertViewClickedButtonAtIndex(this, index);
    if (!self)
        return;
    auto finish = [self, index](bool) {
        if (!self)
            return;
        self->hide();
        if (SystemAlertDelegate *d = self->m_delegate.get())
            d->alertViewDidDismissWithButtonIndex(self, index);
        // Deferred, because without a fade this still runs inside a call on the alert itself.
        if (self)
            self->deleteLater();
    };
    if (!animated || !isVisible()) {
        finish(true);
        return;
    }
    // Starting at the opacity reached so far avoids a jump when closing during the fade-in: from
    // 0.4, half way gives 0.4 * (1 - 0.5) = 0.2.
    const double from = m_opacity ? m_opacity->opacity() : 1.0;
    QPointer<QGraphicsOpacityEffect> effect = m_opacity;
    Animation::animate(
        this, QStringLiteral("fade"), kFadeDuration, AnimationCurve::EaseIn,
        [effect, from](double t) {
            if (effect)
                effect->setOpacity(from * (1.0 - t));
        },
        finish);
}

QList<SystemAlert *> SystemAlert::visibleAlerts()
{
    QList<SystemAlert *> out;
    for (const auto &a : shownAlerts()) {
        if (a && !a->m_dismissing)
            out << a.data();
    }
    return out;
}

SystemAlert *SystemAlert::topAlert()
{
    const QList<SystemAlert *> all = visibleAlerts();
    return all.isEmpty() ? nullptr : all.last();
}

bool SystemAlert::eventFilter(QObject *watched, QEvent *event)
{
    // The host already has its new size when this event arrives, so its rect can be copied.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        layoutPanel();
    }
    return QWidget::eventFilter(watched, event);
}

void SystemAlert::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 102));
}

void SystemAlert::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SystemAlert::keyPressEvent(QKeyEvent *event)
{
    // Key events start out accepted, so returning here swallows keys during the fade-out instead
    // of passing them to the host.
    if (m_dismissing || m_buttons.isEmpty())
        return;
    if (event->key() == Qt::Key_Escape && m_cancelIndex >= 0) {
        dismissWithClickedButtonIndex(m_cancelIndex);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The button the phone would emphasise: the last one that is not cancel, else cancel.
        int index = int(m_buttons.size()) - 1;
        if (index == m_cancelIndex && m_buttons.size() > 1)
            index = 1;
        dismissWithClickedButtonIndex(index);
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace Platform
