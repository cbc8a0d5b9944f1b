/*
 * Lays out the other party's message through ZVTalkBubbleLayout with own set to false, then
 * requests their picture with a placeholder. The picture is requested at every fill because a
 * reused cell may still show another person's.
 */
#include "ZVTalkFromListTableViewCell.h"

#include "ImageLoader.h"
#include "Images.h"
#include "ZVTalkBubbleLayout.h"

ZVTalkFromListTableViewCell::ZVTalkFromListTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : ZVBaseTableViewCell(reuseIdentifier, parent)
{
    loadCellView();
}

void ZVTalkFromListTableViewCell::setRowItem(const ZVTableRow &rowItem)
{
    auto item = rowItem.itemAs<ZVTalkFromListRowItem>();
    if (!item)
        return;
    ZVTalkBubbleLayout::apply(
        cellView(), ui.timeLabel, ui.userIconImageView, ui.bubbleView, ui.contentLabel, *item, false);
    Platform::ImageLoader::setImageWithURL(ui.userIconImageView, item->person.image,
        Platform::Images::named(QStringLiteral("avatar_placeholder.png")).toImage());
}
