/*
 * Lets the user pick one string from a wheel on a panel that slides up over a dimmed view.
 * showInView builds the panel afresh and slides it in; confirm and cancel both end in dismiss, and
 * when that slide finishes the picker leaves its parent, tells the delegate and deletes itself.
 * m_selectedString carries the result throughout: null means nothing is chosen, so cancel clears
 * it and the delegate is not called. One picker therefore serves one showing, and callers should
 * not hold on to it afterwards.
 */
#include "ZVPickerView.h"

#include "Animation.h"
#include "Images.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
const QString kShowHide = QStringLiteral("ShowHide");

QPushButton *imageButton(QWidget *parent, const QString &image, const QRect &frame)
{
    auto *button = new QPushButton(parent);
    button->setGeometry(frame);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setProperty("styleClass", QStringLiteral("pickerBarButton"));
    button->setIcon(QIcon(Platform::Images::named(image)));
    button->setIconSize(frame.size());
    return button;
}
} // namespace

ZVPickerView::ZVPickerView(QWidget *parent)
    : QWidget(parent)
{
    // Leaves the tint from paintEvent as the only thing painted behind the panel.
    setAttribute(Qt::WA_NoSystemBackground);
}

ZVPickerView *ZVPickerView::pickerViewWithDelegate(
    ZVPickerViewDelegate *delegate, const QStringList &items, quint32 selectedIndex)
{
    // Made without a parent, so a picker that is never shown remains the caller's to delete.
    auto *picker = new ZVPickerView;
    picker->setDelegate(delegate);
    picker->m_items = items;
    picker->m_selectedIndex = selectedIndex;
    return picker;
}

void ZVPickerView::setAlpha(double alpha)
{
    m_alpha = alpha;
    Platform::Animation::setViewAlpha(this, alpha);
}

void ZVPickerView::setup(QWidget *parent)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    const int W = parent->width();
    const int H = parent->height();
    // The filter comes off while parentWidget() still names the old parent.
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // setParent hides the widget, which is why setup ends with show().
    setParent(parent);
    setGeometry(0, 0, W, H);
    parent->installEventFilter(this);
    setAlpha(0);

    m_mainView = new QWidget(this);
    m_mainView->setAutoFillBackground(true);
    QPalette pal = m_mainView->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.96f, 0.96f, 0.96f, 1.0f));
    m_mainView->setPalette(pal);

    m_picker = new Platform::PickerWheel(m_mainView);
    m_picker->setPalette(pal);
    // The delegate supplies the rows, so it is set before the reload, and a row can be selected
    // only after that.
    m_picker->setDelegate(this);
    m_picker->setShowsSelectionIndicator(true);
    const QSize wheel = m_picker->sizeHint();
    m_picker->setGeometry(0, 0, wheel.width(), wheel.height());
    m_picker->reloadAllComponents();
    selectInitialRows();

    const int mainHeight = wheel.height() + kButtonAreaHeight;
    // Centred, with its top on the parent's bottom edge, so it starts just out of sight.
    m_mainView->setGeometry((W - wheel.width()) / 2, H, wheel.width(), mainHeight);
    // The buttons are 39 high and begin 49 above the panel's end, which leaves 10 below them.
    m_cancelButton = imageButton(m_mainView, QStringLiteral("cancel.png"), QRect(40, mainHeight - 49, 100, 39));
    m_confirmButton = imageButton(m_mainView, QStringLiteral("confirm.png"), QRect(180, mainHeight - 49, 100, 39));
    connect(m_cancelButton, &QPushButton::clicked, this, &ZVPickerView::cancel);
    connect(m_confirmButton, &QPushButton::clicked, this, &ZVPickerView::confirm);

    show();
    raise();
}

void ZVPickerView::selectInitialRows()
{
    // With no items the selection stays null: confirm does nothing and only cancel closes the
    // picker.
    if (m_items.isEmpty())
        return;
    // Callers pass a valid row; a stale one lands on the nearest end rather than nowhere.
    const int row = int(std::min<quint32>(m_selectedIndex, quint32(m_items.size() - 1)));
    // Of five items, index 9 gives row 4; a -1 turned into quint32 is huge and gives the last row
    // too. The string is stored here as well, so confirm works without the wheel being turned.
    m_picker->selectRow(row, 0, false);
    m_selectedString = m_items.at(row);
}

void ZVPickerView::showInView(QWidget *view)
{
    if (!view)
        return;
    setup(view);
    m_shown = true;
    const double fromAlpha = m_alpha;
    const double fromY = m_mainView->y();
    // In a 480 high view a 260 high panel comes to rest at y 220.
    const double toY = height() - m_mainView->height();
    QPointer<QWidget> main = m_mainView;
    Platform::Animation::animate(this, kShowHide, kAnimationDuration, Platform::AnimationCurve::EaseOut,
        [this, main, fromAlpha, fromY, toY](double t) {
            setAlpha(Platform::Animation::lerp(fromAlpha, 1.0, t));
            if (main)
                main->move(main->x(), int(std::lround(Platform::Animation::lerp(fromY, toY, t))));
        });
}

void ZVPickerView::dismiss()
{
    // There is no panel before the first showInView, so there is nothing to slide out.
    if (!m_mainView)
        return;
    // Starts from the current opacity and place, so a cancel during the slide-in turns back from
    // there.
    const double fromAlpha = m_alpha;
    const double fromY = m_mainView->y();
    const double toY = height();
    QPointer<QWidget> main = m_mainView;
    Platform::Animation::animate(
        this, kShowHide, kAnimationDuration, Platform::AnimationCurve::EaseIn,
        [this, main, fromAlpha, fromY, toY](double t) {
            setAlpha(Platform::Animation::lerp(fromAlpha, 0.0, t));
            if (main)
                main->move(main->x(), int(std::lround(Platform::Animation::lerp(fromY, toY, t))));
        },
        [this](bool finished) {
            // A slide that was cut short neither reports a choice nor deletes the picker.
            if (finished)
                dismissDidFinished();
        });
}

void ZVPickerView::dismissDidFinished()
{
    m_shown = false;
    hide();
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    // Detached before the delegate is called, so the delegate finds the view without this picker
    // and may show another.
    setParent(nullptr);
    const QString chosen = m_selectedString;
    // Tests for null, not for empty: an item that is an empty but non-null string is still
    // reported.
    if (!chosen.isNull()) {
        if (auto *d = m_delegate.get())
            d->pickerViewDidSelectedString(this, chosen);
    }
    // This runs inside the picker's own animation callback, so deletion is left to the event loop.
    deleteLater();
}

void ZVPickerView::cancel()
{
    m_selectedString = QString();
    dismiss();
}

void ZVPickerView::confirm()
{
    if (!m_selectedString.isNull())
        dismiss();
}

int ZVPickerView::numberOfRowsInComponent(Platform::PickerWheel *, int)
{
    return int(m_items.size());
}

QString ZVPickerView::titleForRow(Platform::PickerWheel *, int row, int)
{
    // value() gives an empty title for a row out of range, where at() would not be allowed.
    return m_items.value(row);
}

void ZVPickerView::didSelectRow(Platform::PickerWheel *, int row, int)
{
    // A row out of range leaves the last valid choice in place.
    if (row >= 0 && row < m_items.size())
        m_selectedString = m_items.at(row);
}

void ZVPickerView::mousePressEvent(QMouseEvent *event)
{
    // The backdrop takes every touch and does nothing with it.
    event->accept();
}

void ZVPickerView::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt would offer an ignored mouse event to the parent, the very view the backdrop covers.
    event->accept();
}

void ZVPickerView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, 0.1f));
}

bool ZVPickerView::eventFilter(QObject *watched, QEvent *event)
{
    // The backdrop covers its parent as it resizes; the panel stays centred and on the bottom edge.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The panel moves by the change in height, which suits it at rest or below the edge: when
        // the parent grows from 480 to 600, a panel at 220 goes to 340.
        const int oldHeight = height();
        setGeometry(parentWidget()->rect());
        if (m_mainView)
            m_mainView->move((width() - m_mainView->width()) / 2, m_mainView->y() + height() - oldHeight);
    }
    // The base filter doesn't consume the event, so the parent still handles its own resize.
    return QWidget::eventFilter(watched, event);
}
