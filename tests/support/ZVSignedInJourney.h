#pragma once

#include "ServiceFixture.h"
#include "ZVAppDriver.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace ZVTest {

// Where the journeys of a signed-in user start: the service, the whole client pointed at it, and
// a user signed in with N coins, with the people the journey meets.
//
//     journey = std::make_unique<ZVSignedInJourney>(QStringLiteral("wallet"));
//     QVERIFY(journey->signUp(QStringLiteral("13800000001"), 1000)); // with 1000 coins
//     QVERIFY(journey->addDemoPerson().isValid());                    // with a demo person
//     QVERIFY(journey->launchSignedIn());                             // the stored-login launch
//
// A journey that installs a stand-in or changes a setting does so between the calls. The user
// signs in either as a run before left it (launchSignedIn: the stored login) or through the
// welcome pages and the login screen (logIn, after app()->launch()).
class ZVSignedInJourney {
public:
    static inline const QString kPassword = QStringLiteral("secret123");

    // Starts the service (with --dev and `serviceArgs`); `journey` names the snapshots.
    explicit ZVSignedInJourney(const QString &journey, const QStringList &serviceArgs = {});
    ~ZVSignedInJourney();
    ZVSignedInJourney(const ZVSignedInJourney &) = delete;
    ZVSignedInJourney &operator=(const ZVSignedInJourney &) = delete;

    ZVServiceFixture *service() const { return m_service.get(); }
    // `daysAhead` days from today in Shanghai, at `time` there, in UTC: a moment the appointment
    // days are offered around whatever the real date.
    static QDateTime shanghaiTime(int daysAhead, QTime time);
    // Both clocks at `utc`: the client's virtual now and the service's (moved through
    // /dev/clock); false when the service would not move.
    bool startAt(const QDateTime &utc);
    // The client, made at the first ask, not launched yet.
    ZVAppDriver *app();

    // An account registered as a user registers (number, SMS code, password), with `coins`
    // credited through /dev/coins when not 0; invalid when a step fails.
    ZVServiceFixture::Account registerAccount(const QString &number, qint64 coins = 0,
        const QString &sex = QStringLiteral("1"), const QString &password = kPassword);
    // registerAccount for the user the journey signs in as (`me`).
    bool signUp(const QString &number, qint64 coins = 0, const QString &sex = QStringLiteral("1"),
        const QString &password = kPassword);
    // People made directly through /dev/people (ZVServiceFixture::seedPeople), in order.
    QList<ZVServiceFixture::Account> addPeople(const QJsonArray &people);
    // One such person: by default "演示用户", a woman of 26 in 上海市; `demo` afterwards.
    ZVServiceFixture::Account addDemoPerson(const QJsonObject &person = {});

    // Stores `me`'s login in the settings as a run before left it.
    void storeLogin();
    // The stored-login launch path: stores the login, launches, lets `settleSeconds` pass; true
    // once the home tabs exist.
    bool launchSignedIn(double settleSeconds = 0.5);
    // After a signed-out launch: `me` through the welcome pages and the login screen; true once
    // the home tabs show.
    bool logIn();

    ZVServiceFixture::Account me;
    ZVServiceFixture::Account demo;

private:
    QString m_journey;
    QString m_password;
    // The client goes before the service it talks to.
    std::unique_ptr<ZVServiceFixture> m_service;
    std::unique_ptr<ZVAppDriver> m_app;
};

} // namespace ZVTest
