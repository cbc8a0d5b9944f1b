/*
 * Shows one option with a tick that its button flips; setSelected() is the single place that
 * changes both the flag and the image, which keeps them in step.
 */
#include "ZVEditItemsCellView.h"

#include "Images.h"

ZVEditItemsCellView::ZVEditItemsCellView(QWidget *parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    connect(ui.selectButton, &QPushButton::clicked, this, &ZVEditItemsCellView::doSelected);
    setSelected(false);
}

void ZVEditItemsCellView::setItem(const QString &item)
{
    ui.itemLabel->setText(item);
    // A new text starts unticked, so callers set the tick after the text.
    setSelected(false);
}

void ZVEditItemsCellView::setSelected(bool selected)
{
    m_isSelected = selected;
    ui.selectedImageView->setPixmap(Platform::Images::named(
        selected ? QStringLiteral("xuanzekuang dagou.png") : QStringLiteral("xuanzekuang.png")));
}

void ZVEditItemsCellView::doSelected()
{
    setSelected(!m_isSelected);
}

void ZVEditItemsCellView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The first 22 points are left free for the check box, and the button spans the whole row.
    ui.itemLabel->setGeometry(22, 0, std::max(0, width() - 22), height());
    ui.selectButton->setGeometry(rect());
}
