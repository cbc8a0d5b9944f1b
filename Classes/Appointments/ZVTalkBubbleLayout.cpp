/*
 * Lays out a chat row from the inside out: the measured text gives the bubble's size, the picture
 * gets its place, and the bubble is set beside it. The wrapping rules match those of
 * ZVTalkListRowItem::rowHeightForMessage(), so text and row height agree as long as both change
 * together.
 */
#include "ZVTalkBubbleLayout.h"

#include "ZVTalkListRowItem.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>

#include <cmath>

void ZVTalkBubbleLayout::apply(QWidget *cellView, QLabel *timeLabel, QLabel *iconView, QFrame *bubbleView,
    QLabel *contentLabel, const ZVTalkListRowItem &item, bool own)
{
    const int width = cellView->width();
    const int height = int(item.rowHeight);
    cellView->resize(width, height);
    timeLabel->setTextFormat(Qt::PlainText);
    timeLabel->setText(item.talk.chat_date);
    timeLabel->setGeometry(0, 2, width, 14);
    contentLabel->setTextFormat(Qt::PlainText);
    contentLabel->setText(item.talk.message);

    QFont font = contentLabel->font();
    font.setPixelSize(int(ZVTalkListRowItem::kFontSize));
    contentLabel->setFont(font);
    const QFontMetricsF metrics(font);
    const QRectF box = metrics.boundingRect(
        QRectF(0, 0, ZVTalkListRowItem::kTextWidth, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, item.talk.message);
    // Rounding up and adding a pixel keeps the label from wrapping earlier than measured.
    const int textWidth = int(std::ceil(std::min(box.width(), ZVTalkListRowItem::kTextWidth))) + 1;
    const int textHeight = std::max(18, int(std::ceil(box.height())));
    const int bubbleWidth = textWidth + 16;
    // The bubble starts at 18 and ends at least 4 above the row's bottom. Text 40 high has a row
    // of 75, which caps its bubble at 53 instead of 54.
    const int bubbleHeight = std::min(height - 22, textHeight + 14);
    const int iconSide = iconView->width();
    const int iconX = own ? width - 10 - iconSide : 10;
    iconView->move(iconX, 18);
    // In a row 320 wide with a picture of 40, an own picture sits at 270 and a bubble 117 wide at
    // 145; the other party's bubble starts at 58.
    const int bubbleX = own ? iconX - 8 - bubbleWidth : iconX + iconSide + 8;
    bubbleView->setGeometry(bubbleX, 18, bubbleWidth, bubbleHeight);
    contentLabel->setGeometry(8, 7, textWidth, bubbleHeight - 14);
}
