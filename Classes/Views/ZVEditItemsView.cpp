/*
 * Builds one check row for each option, sizes itself to fit them and reports the ticked texts as
 * one comma-separated string. The ticks live in the rows, so setItems() discards them along with
 * the old rows.
 */
#include "ZVEditItemsView.h"

#include "Application.h"
#include "ZVEditItemsCellView.h"

#include <QLabel>

ZVEditItemsView::ZVEditItemsView(QWidget *parent)
    : QWidget(parent)
{
}

void ZVEditItemsView::setItems(const QStringList &items, const QStringList &selectedItems)
{
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete child;
    // The rows were just deleted; selectedItems() must not reach them.
    m_editItemsCellViews.clear();
    m_emptyLabel = nullptr;

    int y = 11;
    for (const QString &item : items) {
        auto *row = new ZVEditItemsCellView(this);
        row->setGeometry(0, y, width(), ZVEditItemsCellView::kRowHeight);
        row->setItem(item);
        // Must follow setItem(), which clears the tick. A selected text that is not among the
        // items gets no row and so drops out of selectedItems().
        row->setSelected(selectedItems.contains(item));
        // Qt keeps a child hidden when it is added to a parent already on screen.
        row->show();
        m_editItemsCellViews.append(row);
        y += ZVEditItemsCellView::kRowHeight;
    }
    y += 11;
    // Three rows need 11 + 3 * 33 + 11 = 121, unless the minimum is larger.
    const int height = std::max(y, kMinimumHeight);
    if (m_editItemsCellViews.isEmpty()) {
        m_emptyLabel = new QLabel(kNoOptionsText, this);
        m_emptyLabel->setGeometry(4, 0, std::max(0, width() - 4), height);
        m_emptyLabel->setFont(Platform::Application::appFont(14));
        m_emptyLabel->setProperty("styleClass", QStringLiteral("optionsEmpty"));
        m_emptyLabel->show();
    }
    // Read before setGeometry(), so the signal goes out only for a real change.
    const int old = this->height();
    setGeometry(x(), this->y(), width(), height);
    if (old != height)
        Q_EMIT heightChanged(height);
}

QString ZVEditItemsView::selectedItems() const
{
    QStringList ticked;
    for (const ZVEditItemsCellView *row : m_editItemsCellViews)
        if (row->isSelected())
            ticked << row->itemName();
    return ticked.join(u',');
}
