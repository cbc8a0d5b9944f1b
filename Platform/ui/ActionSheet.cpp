/*
 * Builds a sheet of buttons as a child widget that covers a host view, slides its panel in and
 * out, and reports the choice to a delegate. The constructor fixes the button order and indices
 * and builds the panel once; showInView then attaches the sheet to a host. Panel position and
 * backdrop dimming both follow m_progress, which layoutPanel sets. Taps on buttons and on the
 * backdrop go through clickButtonAtIndex to dismissWithClickedButtonIndex, where m_shown and
 * m_dismissing let a showing be dismissed only once. Both slides use one animation key, so a
 * dismissal takes over from a slide-in still running.
 */
#include "ActionSheet.h"

#include "Animation.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace Platform {

namespace {
constexpr int kMargin = 8;
constexpr int kButtonHeight = 50;
const char *kAnimationKey = "ActionSheetSlide";

// Colours, fonts and radii come from the application style sheet (Platform--ActionSheet rules);
// the parts carry the properties those rules match.
QPushButton *sheetButton(const QString &title, QWidget *parent, bool roundTop, bool roundBottom)
{
    auto *button = new QPushButton(title, parent);
    button->setFixedHeight(kButtonHeight);
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("roundTop", roundTop);
    button->setProperty("roundBottom", roundBottom);
    return button;
}

QFrame *group(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("group"));
    frame->setProperty("styleClass", QStringLiteral("actionGroup"));
    return frame;
}

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setProperty("styleClass", QStringLiteral("actionSeparator"));
    return line;
}
} // namespace

// An empty destructive or cancel title leaves that button out and its index at -1. With
// destructive "Delete", others "A" and "B" and cancel "Close", m_titles becomes Delete, A, B,
// Close, so destructive is 0 and cancel is 3; without "Delete", A moves to 0 and cancel to 2.
ActionSheet::ActionSheet(const QString &title, ActionSheetDelegate *delegate, const QString &cancelButtonTitle,
    const QString &destructiveButtonTitle, const QStringList &otherButtonTitles)
    : QWidget(nullptr)
    , m_title(title)
    , m_delegate(delegate)
    , m_cancelTitle(cancelButtonTitle)
    , m_destructiveTitle(destructiveButtonTitle)
    , m_otherTitles(otherButtonTitles)
{
    if (!m_destructiveTitle.isEmpty()) {
        m_destructiveIndex = int(m_titles.size());
        m_titles << m_destructiveTitle;
    }
    m_titles << m_otherTitles;
    if (!m_cancelTitle.isEmpty()) {
        m_cancelIndex = int(m_titles.size());
        m_titles << m_cancelTitle;
    }
    setAttribute(Qt::WA_NoSystemBackground);
    build();
}

ActionSheet::~ActionSheet() = default;

void ActionSheet::build()
{
    m_panel = new QWidget(this);
    auto *outer = new QVBoxLayout(m_panel);
    outer->setContentsMargins(kMargin, 0, kMargin, kMargin);
    outer->setSpacing(kMargin);

    // Cancel is last in m_titles, so leaving it out of the count keeps the loop index below equal
    // to the button index: four titles with a cancel button give 0 to 2 here.
    const int mainCount = int(m_titles.size()) - (m_cancelIndex >= 0 ? 1 : 0);
    if (!m_title.isEmpty() || mainCount > 0) {
        auto *box = group(m_panel);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        if (!m_title.isEmpty()) {
            auto *label = new QLabel(m_title, box);
            label->setWordWrap(true);
            label->setAlignment(Qt::AlignCenter);
            label->setContentsMargins(16, 13, 16, 13);
            label->setProperty("styleClass", QStringLiteral("actionTitle"));
            col->addWidget(label);
        }
        for (int i = 0; i < mainCount; ++i) {
            if (i > 0 || !m_title.isEmpty())
                col->addWidget(separator(box));
            // Corners are rounded only where the button forms the group's edge: a title takes the
            // top edge from the first button, and a lone button without a title is rounded at both
            // ends.
            auto *button = sheetButton(m_titles[i], box, i == 0 && m_title.isEmpty(), i == mainCount - 1);
            button->setProperty("destructive", i == m_destructiveIndex);
            connect(button, &QPushButton::clicked, this, [this, i] { clickButtonAtIndex(i); });
            col->addWidget(button);
            // Appended in the order of m_titles, cancel last, so that buttonAtIndex and the title
            // indices agree.
            m_buttons.append(button);
        }
        outer->addWidget(box);
    }
    if (m_cancelIndex >= 0) {
        auto *box = group(m_panel);
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        auto *button = sheetButton(m_cancelTitle, box, true, true);
        button->setProperty("cancel", true);
        const int index = m_cancelIndex;
        connect(button, &QPushButton::clicked, this, [this, index] { clickButtonAtIndex(index); });
        col->addWidget(button);
        outer->addWidget(box);
        m_buttons.append(button);
    }
}

int ActionSheet::panelHeight() const
{
    return m_panel->sizeHint().height();
}

// Progress 0 puts the panel just below the bottom edge and 1 rests it on that edge. In a sheet 480
// high with a panel of 200, y goes from 480 through 380 at 0.5 to 280.
void ActionSheet::layoutPanel(double progress)
{
    m_progress = progress;
    const int h = panelHeight();
    const double y = height() - h * progress;
    m_panel->setGeometry(0, int(std::lround(y)), width(), h);
    update();
}

void ActionSheet::showInView(QWidget *view)
{
    if (!view || m_shown)
        return;
    m_host = view;
    m_shown = true;
    m_dismissing = false;
    // Changing a widget's parent hides it, so show() has to come afterwards; layoutPanel(0) runs
    // before it so the panel starts out of sight.
    setParent(view);
    setGeometry(view->rect());
    view->installEventFilter(this);
    layoutPanel(0);
    show();
    raise();
    const double from = m_progress;
    Animation::animate(this, QString::fromLatin1(kAnimationKey), kAnimationDuration, AnimationCurve::EaseOut,
        [this, from](double t) { layoutPanel(Animation::lerp(from, 1.0, t)); });
}

void ActionSheet::dismissWithClickedButtonIndex(int buttonIndex, bool animated)
{
    if (!m_shown || m_dismissing)
        return;
    // Set before the delegate is called, so a dismissal requested from inside the callback returns
    // at once.
    m_dismissing = true;
    // The delegate may delete the sheet while handling the click; the pointer then turns null and
    // no member is touched again.
    QPointer<ActionSheet> self(this);
    if (auto *d = m_delegate.get())
        d->actionSheetClickedButtonAtIndex(this, buttonIndex);
    if (!self)
        return;
    auto finish = [this, buttonIndex] {
        m_shown = false;
        if (m_host)
            m_host->removeEventFilter(this);
        hide();
        QPointer<ActionSheet> guard(this);
        if (auto *d = m_delegate.get())
            d->actionSheetDidDismissWithButtonIndex(this, buttonIndex);
        if (guard)
            deleteLater();
    };
    if (!animated) {
        // Ends a slide-in still running, which would otherwise go on moving the panel.
        Animation::stopAnimation(this, QString::fromLatin1(kAnimationKey));
        layoutPanel(0);
        finish();
        return;
    }
    // Starts from the current position: a sheet dismissed at 0.6 slides from 0.6 to 0 without
    // first jumping to 1. The completion ignores its argument, so a stopped slide-out still
    // removes the sheet.
    const double from = m_progress;
    Animation::animate(
        this, QString::fromLatin1(kAnimationKey), kAnimationDuration, AnimationCurve::EaseIn,
        [this, from](double t) { layoutPanel(Animation::lerp(from, 0.0, t)); }, [finish](bool) { finish(); });
}

void ActionSheet::clickButtonAtIndex(int buttonIndex)
{
    if (buttonIndex < 0 || buttonIndex >= m_titles.size())
        return;
    dismissWithClickedButtonIndex(buttonIndex, true);
}

void ActionSheet::mousePressEvent(QMouseEvent *event)
{
    // Touches on the backdrop never reach the screen behind; they count as cancel.
    if (!m_panel->geometry().contains(event->position().toPoint()) && m_cancelIndex >= 0)
        clickButtonAtIndex(m_cancelIndex);
    // Accepted even when there is no cancel button and nothing is dismissed, because an ignored
    // press would pass on to the parent view.
    event->accept();
}

void ActionSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The dimming moves with the panel: alpha is 51 halfway and 102 of 255, or 40 % black, at
    // rest.
    p.fillRect(rect(), QColor(0, 0, 0, int(102 * m_progress)));
}

bool ActionSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize) {
        // Keeps the present progress, so a resize in the middle of a slide changes the size
        // without restarting the movement.
        setGeometry(m_host->rect());
        layoutPanel(m_progress);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace Platform
