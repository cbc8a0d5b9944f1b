/*
 * Hands the named widgets lying directly in a scroll view over to it as subviews and sizes its
 * content around them.
 */
#include "ZVScrollContent.h"

#include "ScrollView.h"

#include <algorithm>

void ZVScrollContent::adopt(Platform::ScrollView *scrollView, int contentHeight)
{
    if (!scrollView)
        return;
    int bottom = contentHeight;
    for (QWidget *child : scrollView->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().isEmpty() || child->objectName().startsWith(QLatin1String("qt_")))
            continue;
        scrollView->addSubview(child);
        // QRect::bottom() is the last row inside: a widget at 10 and 20 high gives 29, so its end
        // is 30.
        bottom = std::max(bottom, child->geometry().bottom() + 1);
    }
    scrollView->setContentSize(QSizeF(scrollView->width(), bottom));
}
