/*
 * Sets up a test around one signed-in user: it owns a service fixture and a client driver pointed
 * at it. A test may first set the time with startAt(), then calls signUp(), which fills `me` and
 * the password the later steps use. From there it either calls launchSignedIn(), which stores the
 * login before launching, or launches the client itself and calls logIn() to go through the form.
 */
#include "ZVSignedInJourney.h"

#include "Clock.h"
#include "ZVHomeViewController.h"
#include "ZVSettings.h"

#include <QTimeZone>

namespace ZVTest {

ZVSignedInJourney::ZVSignedInJourney(const QString &journey, const QStringList &serviceArgs)
    : m_journey(journey)
    , m_service(std::make_unique<ZVServiceFixture>(true, serviceArgs))
{
}

// The client goes first, so the service it talks to outlives it.
ZVSignedInJourney::~ZVSignedInJourney()
{
    m_app.reset();
    m_service.reset();
}

// Days are counted on Shanghai's calendar from the real clock. At 17:00 UTC on a Monday it is
// already Tuesday there, so 0 days ahead at 09:00 gives Tuesday 01:00 UTC.
QDateTime ZVSignedInJourney::shanghaiTime(int daysAhead, QTime time)
{
    const QTimeZone shanghai(QByteArrayLiteral("Asia/Shanghai"));
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(shanghai).date();
    return QDateTime(today.addDays(daysAhead), time, shanghai).toUTC();
}

bool ZVSignedInJourney::startAt(const QDateTime &utc)
{
    Platform::Clock::instance().setNow(utc);
    // Service and client must agree on the time. The service gets the distance from real time in
    // seconds: 3600 for an hour ahead, negative for the past.
    return m_service->shiftClock(QDateTime::currentDateTimeUtc().secsTo(utc));
}

ZVAppDriver *ZVSignedInJourney::app()
{
    // Made on first use; launching is left to the caller.
    if (!m_app)
        m_app = std::make_unique<ZVAppDriver>(m_service->apiBase(), m_service->webBase(), m_journey);
    return m_app.get();
}

ZVServiceFixture::Account ZVSignedInJourney::registerAccount(
    const QString &number, qint64 coins, const QString &sex, const QString &password)
{
    ZVServiceFixture::Account account = m_service->registerUser(number, password, sex);
    // If crediting fails, the caller gets an empty account although the user is registered. Zero
    // coins skips the credit step.
    if (account.isValid() && coins != 0 && !m_service->creditCoins(account.uid, coins))
        return {};
    return account;
}

bool ZVSignedInJourney::signUp(const QString &number, qint64 coins, const QString &sex, const QString &password)
{
    me = registerAccount(number, coins, sex, password);
    m_password = password;
    return me.isValid();
}

QList<ZVServiceFixture::Account> ZVSignedInJourney::addPeople(const QJsonArray &people)
{
    return m_service->seedPeople(people);
}

ZVServiceFixture::Account ZVSignedInJourney::addDemoPerson(const QJsonObject &person)
{
    QJsonObject seed = person;
    if (seed.isEmpty())
        seed = QJsonObject { { QStringLiteral("nickname"), QStringLiteral("演示用户") },
            { QStringLiteral("sex"), QStringLiteral("0") }, { QStringLiteral("age"), 26 },
            { QStringLiteral("city"), QStringLiteral("上海市") } };
    const QList<ZVServiceFixture::Account> made = addPeople(QJsonArray { seed });
    // value(0) gives an empty account when seeding returned none. Each call replaces the previous
    // `demo`.
    demo = made.value(0);
    return demo;
}

void ZVSignedInJourney::storeLogin()
{
    ZVSettings::storeLogin(me.uid, me.token, me.username);
}

bool ZVSignedInJourney::launchSignedIn(double settleSeconds)
{
    // Must come before launch(), so the client finds the login when it starts.
    storeLogin();
    app()->launch();
    if (settleSeconds > 0)
        m_app->settle(settleSeconds);
    // find() also accepts a home screen covered by another.
    return m_app->find<ZVHomeViewController>() != nullptr;
}

bool ZVSignedInJourney::logIn()
{
    return app()->logIn(me.username, m_password);
}

} // namespace ZVTest
