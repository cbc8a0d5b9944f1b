#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ServiceDatabase;

// Finds the people a user may meet: nearest first from a position (served from the R*Tree
// of last known positions on SQLite, the PostGIS GiST index on PostgreSQL), or most recently active first without one.
// Hidden profiles and the asking user are never among them.
class PeopleFinder {
public:
    struct Filter {
        qint64 exclude = 0; // the asking user
        std::optional<int> sex; // 0 woman, 1 man
        std::optional<int> ageArea; // 0 under 18, 1 18-34, 2 35-44, 3 45 and over
        QString city; // exact city name; empty for any
    };

    explicit PeopleFinder(ServiceDatabase &db);

    // The youngest and oldest age of a filter's age band (0 to 3).
    static std::pair<int, int> ageBand(int ageArea);

    // User ids in order; none when the database fails.
    std::optional<QList<qint64>> nearest(double lat, double lng, const Filter &filter, int offset, int limit);
    std::optional<QList<qint64>> recentlyActive(const Filter &filter, int offset, int limit);

private:
    // How many people with a position the filter matches, counting no further than `atMost`.
    std::optional<qint64> matching(const Filter &filter, qint64 atMost);
    std::optional<QList<qint64>> nearestByIndex(double lat, double lng, const Filter &filter, int offset, int limit);

    ServiceDatabase &m_db;
};
