#include "ZVBaseTableSectionItem.h"

ZVBaseTableSectionItem::~ZVBaseTableSectionItem()
{
    // A view used as both header and footer is gone after the first delete (the pointer empties).
    delete sectionHeaderView.data();
    delete sectionFooterView.data();
}
