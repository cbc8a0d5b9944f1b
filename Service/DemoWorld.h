#pragma once

#include "UserStore.h"

#include <QByteArray>
#include <QString>

class ImageStore;
class QRandomGenerator;
class ServiceClock;
class ServiceDatabase;

// The demo world of --demo: people around a point, with pictures the program draws, dating
// preferences and charm scores, so that a newcomer's people list is full at once. Made
// once per data folder; the people are listed in demo_people.
class DemoWorld {
public:
    static constexpr int PeopleCount = 72;
    static constexpr double RadiusKm = 20;

    DemoWorld(ServiceDatabase &db, UserStore &users, ImageStore &images, const ServiceClock &clock);

    // Seeds the world unless this data folder has one; false with `error` when it fails,
    // leaving nothing half made.
    bool seedOnce(double lat, double lng, QString *error);

    // A person within `radiusKm` of the point, with a body, a city and dating preferences
    // (no pictures, no username).
    static UserStore::Seed randomPerson(
        QRandomGenerator &random, double lat, double lng, double radiusKm, qint64 nowMs);

    static QByteArray drawAvatar(QRandomGenerator &random, bool male);
    static QByteArray drawPhoto(QRandomGenerator &random);

private:
    bool seedPerson(QRandomGenerator &random, int index, double lat, double lng, QStringList *written);

    ServiceDatabase &m_db;
    UserStore &m_users;
    ImageStore &m_images;
    const ServiceClock &m_clock;
};
