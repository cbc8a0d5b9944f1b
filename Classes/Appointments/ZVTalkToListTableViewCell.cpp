/*
 * Passes the user's own messages to ZVTalkBubbleLayout with own set to true, which mirrors the
 * row; an item of another type leaves the cell unchanged.
 */
#include "ZVTalkToListTableViewCell.h"

#include "ZVTalkBubbleLayout.h"

ZVTalkToListTableViewCell::ZVTalkToListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
}

void ZVTalkToListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    if (auto item = rowItem.itemAs<ZVTalkToListRowItem>())
        ZVTalkBubbleLayout::apply(
            cellView(), ui.timeLabel, ui.userIconImageView, ui.bubbleView, ui.contentLabel, *item, true);
}
