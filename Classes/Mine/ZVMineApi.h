#pragma once

#include "ZVApiCall.h"

#include <QByteArray>
#include <QString>

// The service calls of my account: the user's page, the wallet entry switch, profile editing
// with its uploads, the dating preferences and the notices. Album calls are ZVPhotoApi's.
class ZVMineApi {
public:
    ZVMineApi() = delete;

    static ZVApiCall userInfo(const QString &uid);
    // Answered with a bare decimal number, or an envelope when refused.
    static ZVApiCall getChongzhiType();

    // The profile as the editor sends it; `city` and `image` only when not empty.
    struct ProfileUpdate {
        QString nickname;
        QString age;
        QString height;
        QString weight;
        QString signature;
        QString vocation;
        QString like;
        QString mask_code;
        QString city;
        QString image;
    };
    static ZVApiCall userUpdate(const ProfileUpdate &profile);
    static ZVApiCall uploadImage(const QByteArray &jpeg);

    static ZVApiCall eventInfo();
    struct DatingPreferences {
        QString city_option;
        QString sex_option;
        QString item_option;
        QString place_option;
        QString start_time;
        QString end_time;
        QString price_option;
        QString hide_profile;
        QString comment;
    };
    static ZVApiCall updateProfile(const DatingPreferences &preferences);

    static ZVApiCall getMessage(quint32 page, quint32 limit);
};
