/*
 * Covers a host view with a dimmed, modal panel holding a message and up to two buttons, and
 * reports which button was pressed. showInView builds the widgets through setup and fades the
 * panel in, sliding it up unless it is a Loading one. A button press stores its index and calls
 * dismiss, which plays the way out. When that ends, dismissDidFinished detaches the panel, tells
 * the delegate and then the handler, and deletes the panel unless a callback has shown it again.
 * Showing and hiding use one animation key, so one takes over from the other.
 */
#include "ZVWarningView.h"

#include "ActivityIndicatorView.h"
#include "Animation.h"
#include "Application.h"
#include "ImageView.h"
#include "Images.h"
#include "StyleSheet.h"
#include "ZVDisplayHelper.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

namespace {
const QString kShowHideKey = QStringLiteral("ShowHide");
constexpr int kMargin = 15;
constexpr int kIconSide = 15;
constexpr int kSpinnerCentreY = 50;
} // namespace

ZVWarningView::ZVWarningView(ZVWarningViewDelegate *delegate, int type, const QString &msg, const QStringList &buttons)
    : m_delegate(delegate)
    , m_type(type)
    , m_msg(msg)
    , m_buttons(buttons)
{
    setObjectName(QStringLiteral("warningView"));
    setAttribute(Qt::WA_NoMousePropagation);
    hide();
}

// The new panel has no parent and stays hidden until showInView puts it into a view.
ZVWarningView *ZVWarningView::warningViewWithDelegate(
    ZVWarningViewDelegate *delegate, int type, const QString &msg, const QStringList &buttons)
{
    return new ZVWarningView(delegate, type, msg, buttons);
}

int ZVWarningView::panelHeight() const
{
    return m_type == Plain ? kPlainPanelHeight : kPanelHeight;
}

void ZVWarningView::setAlpha(double alpha)
{
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    // The effect is created on first use and then kept, as the animations call this for every
    // step. The widget owns it once it is set.
    if (!m_opacity) {
        m_opacity = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(m_opacity);
    }
    m_opacity->setOpacity(m_alpha);
    // Fully opaque draws straight, without the off-screen pass.
    m_opacity->setEnabled(m_alpha < 1.0);
}

// Wraps the text as the label would and remembers where the last line that fits begins. With room
// for five lines, finding a sixth cuts the text: the first four stay as they are, and everything
// from the fifth on becomes a single line ending in an ellipsis.
QString ZVWarningView::fittedText(const QString &text, const QFont &font, const QSize &size)
{
    if (text.isEmpty() || size.width() <= 0 || size.height() <= 0)
        return text;
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF fm(font);
    // At least one line is allowed, even when the box is lower than the font's line spacing.
    const int maxLines = std::max(1, int(size.height() / fm.lineSpacing()));
    layout.beginLayout();
    int lines = 0;
    int lastStart = 0;
    bool cut = false;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(size.width());
        if (lines == maxLines) {
            cut = true;
            break;
        }
        lastStart = line.textStart();
        ++lines;
    }
    layout.endLayout();
    if (!cut)
        return text;
    const QString head = text.left(lastStart);
    // simplified() turns line breaks in the remainder into spaces, so the elided tail cannot spill
    // onto further lines.
    const QString tail = fm.elidedText(text.mid(lastStart).simplified(), Qt::ElideRight, size.width());
    return head + tail;
}

QPushButton *ZVWarningView::makeButton(const QString &title, int index, int x, int width, int top)
{
    auto *button = new QPushButton(title, m_mainView);
    button->setObjectName(QStringLiteral("button%1").arg(index));
    // buttonSelected reads the index back from this property.
    button->setProperty("tag", index);
    button->setGeometry(x, top, width, kButtonHeight);
    button->setFont(Platform::Application::appFont(15));
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("styleClass", QStringLiteral("warningButton"));
    connect(button, &QPushButton::clicked, this, [this, button] { buttonSelected(button); });
    return button;
}

void ZVWarningView::setup(QWidget *parent)
{
    // A rebuild starts empty.
    const auto old = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *w : old)
        delete w;
    m_mainView = nullptr;

    const int W = parent->width();
    const int H = parent->height();
    // A panel shown in another view stops watching the earlier one. For the same view the filter
    // is not doubled, since Qt keeps a single installation per filter object.
    if (m_host && m_host != parent)
        m_host->removeEventFilter(this);
    m_host = parent;
    m_hostSize = parent->size();
    parent->installEventFilter(this);
    // Changing the parent hides a widget, hence the show() at the end of this method.
    setParent(parent);
    setGeometry(0, 0, W, H);
    setAlpha(0.0);

    const int height = panelHeight();
    m_mainView = new QWidget(this);
    m_mainView->setObjectName(QStringLiteral("mainView"));
    m_mainView->setAttribute(Qt::WA_StyledBackground);
    m_mainView->setProperty("styleClass", QStringLiteral("warningPanel"));
    // The top edge sits at the host's bottom edge, so the panel is out of sight where the slide
    // begins.
    m_mainView->setGeometry((W - kPanelWidth) / 2, H, kPanelWidth, height);

    int msgTop = kMargin;
    if (m_type == Loading) {
        auto *spinner = new Platform::ActivityIndicatorView(Platform::ActivityIndicatorView::Style::White, m_mainView);
        spinner->setObjectName(QStringLiteral("activityIndicator"));
        const int side = spinner->width();
        spinner->move(kPanelWidth / 2 - side / 2, kSpinnerCentreY - side / 2);
        spinner->startAnimating();
        // For a spinner of 20 by 20 the top is 50 - 10 = 40, so the message starts at 40 + 20 + 15
        // = 75.
        msgTop = spinner->geometry().y() + side + kMargin;
    } else if (m_type == Tip || m_type == Error) {
        auto *icon = new Platform::ImageView(m_mainView);
        icon->setObjectName(QStringLiteral("iconView"));
        const QPixmap picture
            = Platform::Images::named(m_type == Tip ? QStringLiteral("tipicon.png") : QStringLiteral("error.png"));
        icon->setImage(picture.toImage());
        icon->setGeometry((kPanelWidth - kIconSide) / 2, kMargin, kIconSide, kIconSide);
        msgTop = kMargin + kIconSide + kMargin;
    }

    auto *label = new QLabel(m_mainView);
    label->setObjectName(QStringLiteral("msgLabel"));
    // The label gets the height left above the buttons, never below zero. It is sized before the
    // text is set because fittedText cuts to this size.
    label->setGeometry(10, msgTop, kPanelWidth - 30, std::max(0, height - msgTop - kButtonHeight - 30));
    label->setFont(Platform::Application::appFont(14));
    label->setProperty("styleClass", QStringLiteral("warningText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // Messages often carry the service's own text: never let it render as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(fittedText(m_msg, label->font(), label->size()));
    // Keeps the whole message available to screen readers when the visible text is cut.
    label->setAccessibleName(m_msg);

    const int buttonTop = height - kButtonHeight - kMargin;
    if (m_buttons.isEmpty()) {
        // No titles: a hidden button, so there is nothing to tap.
        makeButton(QStringLiteral("确定"), 0, kMargin, kPanelWidth - 2 * kMargin, buttonTop)->hide();
    } else if (m_buttons.size() == 1) {
        makeButton(m_buttons.at(0), 0, kMargin, kPanelWidth - 2 * kMargin, buttonTop);
    } else {
        // The first button ends 5 points left of the middle and the second starts 5 points right
        // of it, leaving a gap of 10 and a margin of 15 at either side. Titles after the second
        // get no button.
        const int width = kPanelWidth / 2 - kMargin - 5;
        makeButton(m_buttons.at(0), 0, kMargin, width, buttonTop);
        makeButton(m_buttons.at(1), 1, kPanelWidth / 2 + 5, width, buttonTop);
    }
    show();
    raise();
}

void ZVWarningView::showInView(QWidget *parent)
{
    if (!parent)
        return;
    setup(parent);
    const int W = parent->width();
    const int H = parent->height();
    const int height = panelHeight();
    const QPoint centre((W - kPanelWidth) / 2, (H - height) / 2);
    // A Loading panel is placed in the middle at once and only fades; the other types slide there
    // from the bottom edge.
    if (m_type == Loading)
        m_mainView->move(centre);
    const double fromAlpha = m_alpha;
    const QPoint from = m_mainView->pos();
    const bool slides = m_type != Loading;
    // setup deletes the old widgets on a rebuild, so the animation step holds a guarded pointer
    // and skips the move once the panel is gone.
    QPointer<QWidget> main = m_mainView;
    Platform::Animation::animate(this, kShowHideKey, kAnimationDuration, Platform::AnimationCurve::EaseOut,
        [this, main, fromAlpha, from, centre, slides](double t) {
            setAlpha(Platform::Animation::lerp(fromAlpha, 1.0, t));
            if (slides && main)
                main->move(int(Platform::Animation::lerp(from.x(), centre.x(), t)),
                    int(Platform::Animation::lerp(from.y(), centre.y(), t)));
        });
}

void ZVWarningView::dismiss()
{
    // After a finished dismissal there is no host, so a further call does nothing.
    if (!m_host || !m_mainView)
        return;
    const int H = m_host->height();
    // Starts from the present opacity and position, so a panel dismissed while still sliding in
    // turns back without a jump.
    const double fromAlpha = m_alpha;
    const QPoint from = m_mainView->pos();
    const bool slides = m_type != Loading;
    QPointer<QWidget> main = m_mainView;
    Platform::Animation::animate(
        this, kShowHideKey, kAnimationDuration, Platform::AnimationCurve::EaseIn,
        [this, main, fromAlpha, from, H, slides](double t) {
            setAlpha(Platform::Animation::lerp(fromAlpha, 0.0, t));
            if (slides && main)
                main->move(from.x(), int(Platform::Animation::lerp(from.y(), H, t)));
        },
        [this](bool finished) {
            // Interrupted by showing again: the panel stays.
            if (finished)
                dismissDidFinished();
        });
}

ZVWarningView *ZVWarningView::showInView(
    QWidget *view, int type, const QString &msg, const QStringList &buttons, Handler handler)
{
    ZVWarningView *panel = warningViewWithDelegate(nullptr, type, msg, buttons);
    // Set before showing, so the handler is in place before any button can be pressed.
    panel->setHandler(std::move(handler));
    panel->showInView(view);
    return panel;
}

// Detaches before calling out, so a callback finds the panel free to be shown again. Without a
// button press, the index reported is the one already held.
void ZVWarningView::dismissDidFinished()
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = nullptr;
    hide();
    setParent(nullptr);
    // A callback may delete the panel, so this is checked before members are used again.
    QPointer<ZVWarningView> self(this);
    if (ZVWarningViewDelegate *d = m_delegate.get())
        d->warningViewDidSelectedButtonAtIndex(this, m_selectedIndex);
    if (self && m_handler) {
        // Taken out first: the handler may show this panel again with a handler of its own.
        const Handler handler = std::exchange(m_handler, {});
        // Runs from the local copy, which outlives the panel if the handler deletes it.
        handler(m_selectedIndex);
    }
    if (!self)
        return;
    // Shown again from the callback: it lives on in its new parent.
    if (!parentWidget())
        deleteLater();
}

void ZVWarningView::buttonSelected(QObject *button)
{
    if (!button)
        return;
    const int index = button->property("tag").toInt();
    // With no titles the list is empty, so even index 0 of the hidden button is refused.
    if (index >= 0 && index < m_buttons.size()) {
        m_selectedIndex = unsigned(index);
        dismiss();
    }
}

bool ZVWarningView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize && m_mainView) {
        // Cover the parent; the panel keeps its distance to the left, right and top.
        const QSize size = m_host->size();
        const int dw = size.width() - m_hostSize.width();
        // Remembered each time, so the next resize adds just its own change: a host going from 320
        // to 400 wide widens the panel by 80.
        m_hostSize = size;
        setGeometry(0, 0, size.width(), size.height());
        const QRect r = m_mainView->geometry();
        m_mainView->setGeometry(r.x(), r.y(), std::max(0, r.width() + dw), r.height());
    }
    // The event is passed on, so the host still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void ZVWarningView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Fills with the plain shade colour; the opacity effect fades it together with the panel.
    p.fillRect(rect(), Platform::StyleSheet::app().color(QStringLiteral("shadeDim")));
}

// Presses on the backdrop end here: they neither reach the view below nor close the panel.
void ZVWarningView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
void ZVWarningView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
void ZVWarningView::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
void ZVWarningView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}
// Qt offers an ignored wheel event to the parent, so accepting it keeps the host from scrolling
// under the panel.
void ZVWarningView::wheelEvent(QWheelEvent *event)
{
    event->accept();
}
