#include "ZVSimpleStringTableViewCell.h"

ZVSimpleStringTableViewCell::ZVSimpleStringTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
    QFont font = ui.simpleStringLabel->font();
    font.setPixelSize(kFontPixelSize);
    ui.simpleStringLabel->setFont(font);
}

void ZVSimpleStringTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    m_item = rowItem.text();
    setViews();
}

void ZVSimpleStringTableViewCell::setViews()
{
    QLabel *label = ui.simpleStringLabel;
    const int width = std::max(0, ui.subContentView->width() - 40);
    label->setGeometry(20, 10, width, 10);
    // Rows show texts from the service: plain text only, never markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(m_item);
    // Fitted to the text: as many lines as the width needs, nothing for no text.
    label->ensurePolished();
    const int fitted = m_item.isEmpty() ? 0 : label->heightForWidth(width);
    label->setGeometry(20, 10, width, std::max(0, fitted));
    QWidget *content = cellView();
    content->resize(content->width(), label->height() + 20 + 9);
    ui.subContentView->resize(ui.subContentView->width(), content->height());
}

double ZVSimpleStringTableViewCell::heightForText(const QString &text)
{
    ZVSimpleStringTableViewCell measure { QString() };
    measure.setRowItem(text);
    return measure.cellView()->height();
}
