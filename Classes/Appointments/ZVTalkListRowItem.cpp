/*
 * Works out a chat row's height from its message alone, before any cell is involved.
 */
#include "ZVTalkListRowItem.h"

#include "Application.h"

#include <QFontMetricsF>

#include <cmath>

double ZVTalkListRowItem::rowHeightForMessage(const QString &message)
{
    QFont font = Platform::Application::appFont(int(kFontSize));
    font.setPixelSize(int(kFontSize));
    const QFontMetricsF metrics(font);
    const QRectF box
        = metrics.boundingRect(QRectF(0, 0, kTextWidth, 1e6), Qt::TextWordWrap | Qt::TextWrapAnywhere, message);
    // Text 17 high gives 52 and is raised to 65; text 40 high gives 75.
    return std::max(kMinRowHeight, std::ceil(box.height()) + kTextMargin);
}
