#pragma once

#include <QMutex>
#include <QString>

class AppointmentBook;
class ServiceClock;
class ServiceDatabase;

// With --demo the people in demo_people act on their own: an invitation to one of them is
// accepted a few seconds (service clock) after it was made, a declared failure is accepted as
// well, and a chat message gets a short answer. New accounts start with welcome coins.
class DemoPeople {
public:
    static constexpr qint64 AnswerDelayMs = 5000;
    static constexpr qint64 WelcomeCoins = 500;
    // Advisory locks (PostgreSQL): one instance seeds, and one answers on the people's behalf.
    static constexpr qint64 SeedLockKey = 0x7a656c766f02;
    static constexpr qint64 AnswerLockKey = 0x7a656c766f03;

    DemoPeople(ServiceDatabase &db, const ServiceClock &clock, AppointmentBook &book);

    bool isDemo(qint64 uid);
    // Answers every invitation and failure whose delay has passed; of several instances on one
    // database only the one holding the answer lock does (another takes over when it ends).
    void tick();
    void answerChat(qint64 eid, qint64 sender, qint64 recipient);

    // The welcome coins of a new account, credited through the ledger like any top-up.
    static bool welcome(ServiceDatabase &db, const ServiceClock &clock, qint64 uid);

private:
    ServiceDatabase &m_db;
    const ServiceClock &m_clock;
    AppointmentBook &m_book;
    // Ticks come from the sweep timer and from requests on any handler thread: one at a time,
    // so an invitation is answered once.
    QMutex m_tickMutex;
    bool m_answering = false; // under m_tickMutex
};
