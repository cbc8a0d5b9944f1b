#pragma once

#include "ZVTypedCall.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

// The service calls of launch and account: sign-up, login, password recovery, the profile
// step and the push switch, each with its parameters in the order the service expects.
class ZVAccountApi {
public:
    ZVAccountApi() = delete;

    // Status 0: the number is free; status 1: it is registered.
    static ZVApiCall userCheck(const QString &phone);
    static ZVApiCall userSms(const QString &phone);
    // `pushToken` as ZVAccountSupport::registrationPushToken() gives it.
    static ZVApiCall userNew(
        const QString &phone, bool male, const QString &password, const QString &smsCode, const QVariant &pushToken);
    static ZVApiCall userLogin(const QString &phone, const QString &password, const QVariant &pushToken);
    static ZVApiCall userPwd(const QString &phone, const QString &newPassword, const QString &smsCode);
    // The profile step of sign-up; `image` (the uploaded picture's name) only when there is one.
    static ZVApiCall userUpdate(
        const QString &phone, const QString &nickname, int age, int height, int weight, const QString &image);
    // Answers the picture's address.
    static ZVTypedCall<QString> uploadImage(const QByteArray &jpeg);
    // Answers the switch as the service now has it ("is_push"; on when the reply is silent).
    static ZVTypedCall<bool> setPushMsg(bool on);
    static bool pushSwitchFromReply(const ZVReply &reply);
};
