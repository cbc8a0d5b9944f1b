/*
 * Builds a cell's content once from its subclass's layout and puts a grey panel at the back, which
 * setHighlighted() shows or hides. An event filter on the content keeps the panel at the content's
 * size.
 */
#include "ZVBaseTableViewCell.h"

#include <QEvent>

ZVBaseTableViewCell::ZVBaseTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : Platform::TableViewCell(Style::Default, reuseIdentifier, parent)
{
}

void ZVBaseTableViewCell::loadCellView()
{
    if (m_cellView)
        return;
    auto *root = new QWidget(contentView());
    // The layout also sets the size of `root`, which the cell and the highlight copy below.
    if (!setupViewUi(root)) {
        delete root; // no layout: the cell stays blank
        return;
    }
    m_cellView = root;
    root->move(0, 0);
    resize(root->size());
    setBackgroundColor(Qt::transparent);
    setSelectionStyle(SelectionStyle::None);

    auto *highlight = new QWidget(root);
    highlight->setObjectName(QStringLiteral("highlightView"));
    highlight->setGeometry(root->rect());
    // A plain child widget paints its palette's Window colour only with this on.
    highlight->setAutoFillBackground(true);
    QPalette pal = highlight->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.85f, 0.85f, 0.85f, 1.0f));
    highlight->setPalette(pal);
    highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    highlight->hide();
    // The layout's widgets already exist, so a new sibling would otherwise lie on top of them.
    highlight->lower();
    m_highlightView = highlight;
    // The highlight keeps the content's size, however the content grows.
    root->installEventFilter(this);
}

void ZVBaseTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    if (m_highlightView)
        m_highlightView->setVisible(highlighted);
    // The platform's own highlighting never shows.
    Platform::TableViewCell::setHighlighted(false, animated);
}

bool ZVBaseTableViewCell::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_cellView && event->type() == QEvent::Resize && m_highlightView)
        m_highlightView->setGeometry(m_cellView->rect());
    // The resize is only observed; passing the event on lets the content still handle it.
    return Platform::TableViewCell::eventFilter(watched, event);
}
