/*
 * Copies the fields of one notice object into a plain value of texts, reading each by its JSON
 * key.
 */
#include "ZVNotice.h"

#include "ZVDictionary.h"

ZVNotice ZVNotice::modelWithDictionary(const QJsonValue &dictionary)
{
    const ZVDictionary dic(dictionary);
    ZVNotice notice;
    notice.noticeId = dic.getValidStringValueFromDic("id");
    notice.uid = dic.getValidStringValueFromDic("uid");
    notice.other = dic.getValidStringValueFromDic("other");
    notice.me = dic.getValidStringValueFromDic("me");
    notice.type = dic.getValidStringValueFromDic("type");
    notice.object_type = dic.getValidStringValueFromDic("object_type");
    notice.object_id = dic.getValidStringValueFromDic("object_id");
    // This text also decides the height of the notice's row, through
    // ZVNoticeListRowItem::itemWithNotice.
    notice.object_msg = dic.getValidStringValueFromDic("object_msg");
    notice.object_result = dic.getValidStringValueFromDic("object_result");
    notice.status = dic.getValidStringValueFromDic("status");
    // Kept as text and not parsed as a date, since the cell shows it unchanged.
    notice.create_date = dic.getValidStringValueFromDic("create_date");
    notice.modify_date = dic.getValidStringValueFromDic("modify_date");
    return notice;
}
