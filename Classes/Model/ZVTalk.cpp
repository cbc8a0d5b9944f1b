/*
 * Fills a message from a JSON value through one ZVDictionary, reading each member by its key as
 * text and leaving type handling to that wrapper.
 */
#include "ZVTalk.h"

#include "ZVDictionary.h"

ZVTalk ZVTalk::modelWithDictionary(const QJsonValue &dictionary)
{
    const ZVDictionary dic(dictionary);
    ZVTalk talk;
    talk.talkId = dic.getValidStringValueFromDic("id");
    talk.uid_to = dic.getValidStringValueFromDic("uid_to");
    talk.uid_from = dic.getValidStringValueFromDic("uid_from");
    talk.message = dic.getValidStringValueFromDic("message");
    talk.chat_date = dic.getValidStringValueFromDic("chat_date");
    return talk;
}
