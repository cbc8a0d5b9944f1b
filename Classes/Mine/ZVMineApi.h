#pragma once

#include "ZVNotice.h"
#include "ZVPerson.h"
#include "ZVTypedCall.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The service calls of my account: the user's page, the wallet entry switch, profile editing
// with its uploads, the dating preferences and the notices. Album calls are ZVPhotoApi's.
class ZVMineApi {
public:
    ZVMineApi() = delete;

    // A user's page: the user in `data`; `found` only when it names its "uid".
    struct UserPage {
        bool found = false;
        ZVPerson person;
        qint64 registered = 0; // "reg_time", seconds since 1970 (UTC)
    };
    static ZVTypedCall<UserPage> userInfo(const QString &uid);
    static UserPage userPageFromReply(const ZVReply &reply);

    // Whether the wallet entry shows: the answer is a bare decimal number (1 shows, 2 hides,
    // anything else keeps it as it is), or an envelope when refused.
    enum class WalletEntry { Unchanged, Shown, Hidden };
    static ZVTypedCall<WalletEntry> getChongzhiType();
    static WalletEntry walletEntryFromBody(const QByteArray &body);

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
    // Answers the picture's address.
    static ZVTypedCall<QString> uploadImage(const QByteArray &jpeg);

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
    // The preferences editor's page: the terms as stored (their "event_..." fields, the texts
    // as sent: empty when missing), the user's credit and the offered contents and places.
    struct DatingPage {
        DatingPreferences preferences;
        QString credit;
        QStringList items; // "items": the names, empty ones left out
        QStringList placeItems; // "place_items"
    };
    static ZVTypedCall<DatingPage> eventInfo();
    static DatingPage datingPageFromReply(const ZVReply &reply);

    static ZVApiCall getMessage(quint32 page, quint32 limit);
    // The notices of a page ("message" beside `status`).
    static QList<ZVNotice> noticesFromPage(const ZVReply &reply);
};
