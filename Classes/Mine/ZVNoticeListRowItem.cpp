/*
 * Measures a notice's wrapped text when its row item is made, so that the table has a fixed height
 * for the row.
 */
#include "ZVNoticeListRowItem.h"

#include <QApplication>
#include <QFontMetrics>

int ZVNoticeListRowItem::textHeight(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QFont font = QApplication::font();
    font.setPixelSize(kFontPixelSize);
    // The height of 100000 only leaves room for wrapping; the width is what limits the text.
    const QRect bounds
        = QFontMetrics(font).boundingRect(QRect(0, 0, kTextWidth, 100000), Qt::TextWordWrap | Qt::AlignLeft, text);
    return bounds.height();
}

std::shared_ptr<ZVNoticeListRowItem> ZVNoticeListRowItem::itemWithNotice(const ZVNotice &notice)
{
    auto item = std::make_shared<ZVNoticeListRowItem>();
    item->notice = notice;
    // A text 51 high gives a row of 86, while one 17 high gives 52 and is raised to 65.
    item->rowHeight = std::max(kMinimumHeight, float(textHeight(notice.object_msg)) + kExtraHeight);
    return item;
}
