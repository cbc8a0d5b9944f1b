#pragma once

#include "ZVTypedCall.h"

#include <QByteArray>
#include <QString>

// The more menu's service calls: the version check and feedback with its picture.
class ZVMoreApi {
public:
    ZVMoreApi() = delete;

    // Answers the newer version's address ("url" at the top level), empty when up to date.
    static ZVTypedCall<QString> getLastVersion(const QString &currentVersion);
    static QString updateUrlFromReply(const ZVReply &reply);
    // Answers the picture's address.
    static ZVTypedCall<QString> uploadCommonImage(const QByteArray &jpeg);
    // `img` (the uploaded picture's address) only when there is one.
    static ZVApiCall feedback(const QString &uid, const QString &content, const QString &img, const QString &contact);
};
