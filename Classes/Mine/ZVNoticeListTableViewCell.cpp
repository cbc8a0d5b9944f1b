/*
 * Draws one notice and sizes its views to the height the row item worked out.
 */
#include "ZVNoticeListTableViewCell.h"

ZVNoticeListTableViewCell::ZVNoticeListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
    // The label needs the pixel size that textHeight measures with, or the text would not fit its
    // row.
    QFont font = ui.contentLabel->font();
    font.setPixelSize(ZVNoticeListRowItem::kFontPixelSize);
    ui.contentLabel->setFont(font);
}

void ZVNoticeListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    m_rowItem = rowItem.itemAs<ZVNoticeListRowItem>();
    if (!m_rowItem)
        return;
    const ZVNotice &notice = m_rowItem->notice;
    ui.timeLabel->setText(notice.create_date);
    ui.contentLabel->setText(notice.object_msg);
    const int height = int(m_rowItem->rowHeight);
    cellView()->resize(cellView()->width(), height);
    ui.subContentView->resize(ui.subContentView->width(), height);
    const int textTop = ui.contentLabel->y();
    // Keeps 7 free below the text: with the label at y 25, a row of 86 leaves it 54. The lower
    // bound prevents a negative height.
    ui.contentLabel->resize(ZVNoticeListRowItem::kTextWidth, std::max(0, height - textTop - 7));
}
