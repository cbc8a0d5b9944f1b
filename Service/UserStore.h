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
    void touchLogin(qint64 uid);

    // `values` pairs column names from updatableFields() with their new values.
    bool update(qint64 uid, const QList<QPair<QString, QVariant>> &values);

    // The user object of the person record. `forOwner` false leaves out the account number,
    // the registration address and the position, which only the owner may read.
    std::optional<QJsonObject> userObject(qint64 uid, const QString &baseUrl, bool forOwner);

    bool isPushOn(qint64 uid);
    bool setPush(qint64 uid, bool on);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
};
