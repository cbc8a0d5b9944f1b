#pragma once

#include "ZVApiCall.h"

#include <QByteArray>
#include <QString>

// The more menu's service calls: the version check and feedback with its picture.
class ZVMoreApi {
public:
    ZVMoreApi() = delete;

    // "url" at the top level: the newer version's address, empty when up to date.
    static ZVApiCall getLastVersion(const QString &currentVersion);
    static ZVApiCall uploadCommonImage(const QByteArray &jpeg);
    // `img` (the uploaded picture's address) only when there is one.
    static ZVApiCall feedback(const QString &uid, const QString &content, const QString &img, const QString &contact);
};
