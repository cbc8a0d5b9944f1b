#pragma once

#include "PasswordHasher.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

class ServiceClock;
class ServiceDatabase;

// Accounts and their dating profiles. User objects built here never carry the password
// hash, its salt or any SMS code.
class UserStore {
public:
    struct Credentials {
        qint64 uid = 0;
        QByteArray salt;
        QByteArray key;
        int iterations = 0;
    };

    // Profile columns that Api/user_update may change, by parameter name.
    static const QList<QPair<QString, QString>> &updatableFields();

    UserStore(ServiceDatabase &db, const ServiceClock &clock);

    std::optional<qint64> idForUsername(const QString &username);
    std::optional<Credentials> credentials(const QString &username);
    bool exists(qint64 uid);

    // Creates the account and its empty dating profile; none when the number is taken.
    std::optional<qint64> create(
        const QString &username, const QString &sex, const PasswordHasher::Hash &password, const QString &regIp);
    bool setPassword(qint64 uid, const PasswordHasher::Hash &password);
    // The same hash with today's rounds, written only while `was` is still the stored one.
    bool replacePassword(const Credentials &was, const PasswordHasher::Hash &password);
    void touchLogin(qint64 uid);

    // `values` pairs column names from updatableFields() with their new values.
    bool update(qint64 uid, const QList<QPair<QString, QVariant>> &values);

    // The user object of the person record. `forOwner` false gives publicUser().
    std::optional<QJsonObject> userObject(qint64 uid, const QString &baseUrl, bool forOwner);
    // A user as every other user sees them, in lists and lookups alike: without the account
    // number, the registration address and the exact position, which only the owner reads.
    std::optional<QJsonObject> publicUser(qint64 uid, const QString &baseUrl);
    // publicUser() of each id, in the order given; unknown ids are left out.
    QList<QJsonObject> publicUsers(const QList<qint64> &uids, const QString &baseUrl);

    // An account made by the service itself (demo people, development seeds): it has no
    // usable password, so it can only be used through a session the service hands out.
    struct Seed {
        QString username;
        QString sex = QStringLiteral("0");
        std::optional<int> age, height, weight;
        QString nickname, vocation, signature, like, maskCode, city, image;
        int credit = 0;
        std::optional<double> lat, lng;
        qint64 activeTime = 0;
        // Dating preferences; hide none leaves the profile unsaved.
        QString cityOption, sexOption, itemOption, placeOption, startTime, endTime, priceOption, comment;
        std::optional<bool> hide;
    };
    // Runs inside the caller's transaction.
    std::optional<qint64> createSeeded(const Seed &seed);

    // The user's last known position, kept in users and in the spatial index.
    bool setPosition(qint64 uid, double lat, double lng);
    // Marks the user active now, unless they were within the last ActiveResolutionMs.
    bool touchActive(qint64 uid);
    static constexpr qint64 ActiveResolutionMs = 60 * 1000;

    bool isPushOn(qint64 uid);
    bool setPush(qint64 uid, bool on);

private:
    std::optional<QJsonObject> fetchOne(qint64 uid, const QString &baseUrl, bool forOwner);

    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};
