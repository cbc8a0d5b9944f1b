#include "PeopleFinder.h"

#include "ServiceDatabase.h"

#include <QVariantList>

#include <QPair>

#include <algorithm>
#include <cmath>

namespace {

constexpr double KmPerDegree = 111.32;
constexpr double FirstRadiusKm = 1;
// Divided by KmPerDegree this is just over 180 degrees, so a box of this radius covers every
// latitude and longitude and widening further gains nothing.
constexpr double WholeEarthKm = 20040;

struct Box {
    double minLat, maxLat, minLng, maxLng;
};

// A box of at least `radiusKm` around the point in every direction; near the poles or the
// date line it widens to whole bands rather than wrap.
Box boxAround(double lat, double lng, double radiusKm)
{
    const double dLat = radiusKm / KmPerDegree;
    Box box { lat - dLat, lat + dLat, -180, 180 };
    // A degree of longitude is shortest at the edge nearer the pole, so that edge decides the
    // width. At latitude 60 with a radius of 111.32 km, dLat is 1, cos 61° is about 0.485 and dLng
    // about 2.06 degrees. The cap at 89 keeps the divisor above zero.
    const double cosLat = std::cos(qDegreesToRadians(std::min(89.0, std::abs(lat) + dLat)));
    const double dLng = radiusKm / (KmPerDegree * cosLat);
    if (box.maxLat < 89.0 && box.minLat > -89.0 && lng - dLng >= -180 && lng + dLng <= 180) {
        box.minLng = lng - dLng;
        box.maxLng = lng + dLng;
    }
    box.minLat = std::max(box.minLat, -90.0);
    box.maxLat = std::min(box.maxLat, 90.0);
    return box;
}

QString filterSql(const PeopleFinder::Filter &filter, QVariantList *binds)
{
    QString sql = QStringLiteral(" AND u.id <> ? AND COALESCE(p.hide_profile, 0) = 0");
    *binds << filter.exclude;
    if (filter.sex) {
        sql += QStringLiteral(" AND u.sex = ?");
        *binds << QString::number(*filter.sex);
    }
    if (filter.ageArea) {
        const auto [youngest, oldest] = PeopleFinder::ageBand(*filter.ageArea);
        sql += QStringLiteral(" AND u.age BETWEEN ? AND ?");
        *binds << youngest << oldest;
    }
    if (!filter.city.isEmpty()) {
        sql += QStringLiteral(" AND u.city = ?");
        *binds << filter.city;
    }
    return sql;
}

// SQLite takes the left side of a CROSS JOIN as the outer loop: the box in the R*Tree drives,
// never the filters' indexes on users (which would visit everyone in a city to probe the box).
const QString FromBox = QStringLiteral(" FROM user_positions g CROSS JOIN users u ON u.id = g.id LEFT JOIN profiles p ON "
                                       "p.uid = u.id WHERE g.max_lat >= ? AND g.min_lat <= ? AND g.max_lng >= ? AND "
                                       "g.min_lng <= ?");

QVariantList boxBinds(const Box &box)
{
    // The order follows the placeholders in FromBox: the lower bound is compared with the stored
    // maximum and the upper bound with the stored minimum, which tests for overlap.
    return { box.minLat, box.maxLat, box.minLng, box.maxLng };
}

} // namespace

PeopleFinder::PeopleFinder(ServiceDatabase &db)
    : m_db(db)
{
}

std::optional<qint64> PeopleFinder::matching(const Filter &filter, qint64 atMost)
{
    // Walks the filter's own index (city, sex, age), not the positions: a filter that matches
    // nobody costs nothing here.
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1 FROM users u LEFT JOIN profiles p ON p.uid = "
                                       "u.id WHERE u.lat IS NOT NULL AND u.lng IS NOT NULL")
        + filterSql(filter, &binds) + QStringLiteral(" LIMIT ?)");
    binds << atMost;
    auto query = m_db.exec(sql, binds);
    if (!query || !query->next())
        return std::nullopt;
    return query->value(0).toLongLong();
}

std::pair<int, int> PeopleFinder::ageBand(int ageArea)
{
    static const int bands[][2] = { { 0, 17 }, { 18, 34 }, { 35, 44 }, { 45, 100000 } };
    const int band = std::clamp(ageArea, 0, 3);
    return { bands[band][0], bands[band][1] };
}

std::optional<QList<qint64>> PeopleFinder::nearest(double lat, double lng, const Filter &filter, int offset, int limit)
{
    // Search a box around the point, nearest first, widening it until the last person wanted
    // lies within the circle the box encloses: nobody outside the box can then be nearer.
    // PostGIS measures on the sphere, the date line included.
    if (m_db.isPostgres())
        return nearestByIndex(lat, lng, filter, offset, limit);
    // Distances are flat-earth, which ranks correctly at these scales; the difference in
    // longitude is taken the short way round, so the two sides of the date line are neighbours.
    const qint64 needed = qint64(offset) + limit;
    const double cosLat = std::cos(qDegreesToRadians(lat));
    // How many the filter can find at all (up to `needed`), asked once the first box falls
    // short: fewer than wanted, and the search ends as soon as it holds them all instead of
    // widening to the whole earth for people who do not exist.
    std::optional<qint64> available;
    for (double radius = FirstRadiusKm;; radius *= 2) {
        const bool wholeEarth = radius >= WholeEarthKm;
        QVariantList binds { lat, lat, lng, lng, lng, lng, cosLat * cosLat };
        binds += boxBinds(boxAround(lat, lng, std::min(radius, WholeEarthKm)));
        const QString sql = QStringLiteral("SELECT u.id, (u.lat - ?) * (u.lat - ?) + MIN(ABS(u.lng - ?), 360 - "
                                           "ABS(u.lng - ?)) * MIN(ABS(u.lng - ?), 360 - ABS(u.lng - ?)) * ? AS d2")
            + FromBox + filterSql(filter, &binds) + QStringLiteral(" ORDER BY d2, u.id LIMIT ?");
        binds << needed;
        auto query = m_db.exec(sql, binds);
        if (!query)
            return std::nullopt;
        QList<qint64> ids;
        double lastKm = 0;
        while (query->next()) {
            ids.append(query->value(0).toLongLong());
            lastKm = std::sqrt(query->value(1).toDouble()) * KmPerDegree;
        }
        if (wholeEarth || (ids.size() >= needed && lastKm <= radius))
            return ids.mid(std::min<qint64>(offset, ids.size()));
        if (!available) {
            available = matching(filter, needed);
            if (!available)
                return std::nullopt;
        }
        if (ids.size() >= *available)
            return ids.mid(std::min<qint64>(offset, ids.size()));
    }
}

std::optional<QList<qint64>> PeopleFinder::nearestByIndex(
    double lat, double lng, const Filter &filter, int offset, int limit)
{
    // One GiST walk in true distance order (KNN) that filters as it goes: the list's terms
    // and the hidden flag are kept beside each position (see the migrations), so a page costs
    // the people before it in the walk, never a sort of everyone around. PostgreSQL keeps
    // that order only for the distance alone; equal distances are put in id order here.
    const QString point = QStringLiteral("CAST(ST_SetSRID(ST_MakePoint(?, ?), 4326) AS geography)");
    QVariantList binds { lng, lat, filter.exclude };
    QString sql
        = QStringLiteral("SELECT id, position <-> %1 FROM user_positions WHERE NOT hidden AND id <> ?").arg(point);
    // Sex and age band are written into the statement (numbers from closed sets, never the
    // request's text): only then can the planner match the index of that sex and band, also in
    // the plan it keeps for the prepared statement.
    if (filter.sex)
        sql += QStringLiteral(" AND sex = '%1'").arg(*filter.sex == 1 ? 1 : 0);
    if (filter.ageArea) {
        const auto [youngest, oldest] = ageBand(*filter.ageArea);
        sql += QStringLiteral(" AND age BETWEEN %1 AND %2").arg(youngest).arg(oldest);
    }
    if (!filter.city.isEmpty()) {
        sql += QStringLiteral(" AND city = ?");
        binds << filter.city;
    }
    sql += QStringLiteral(" ORDER BY position <-> %1 LIMIT ? OFFSET ?").arg(point);
    binds << lng << lat << limit << offset;
    auto query = m_db.exec(sql, binds);
    if (!query)
        return std::nullopt;
    QList<QPair<double, qint64>> page;
    while (query->next())
        page.append({ query->value(1).toDouble(), query->value(0).toLongLong() });
    std::stable_sort(page.begin(), page.end());
    QList<qint64> out;
    out.reserve(page.size());
    for (const auto &[distance, id] : std::as_const(page))
        out.append(id);
    return out;
}

std::optional<QList<qint64>> PeopleFinder::recentlyActive(const Filter &filter, int offset, int limit)
{
    QVariantList binds;
    const QString sql = QStringLiteral("SELECT u.id FROM users u LEFT JOIN profiles p ON p.uid = u.id WHERE TRUE")
        + filterSql(filter, &binds) + QStringLiteral(" ORDER BY u.active_time DESC, u.id DESC LIMIT ? OFFSET ?");
    binds << limit << offset;
    auto query = m_db.exec(sql, binds);
    if (!query)
        return std::nullopt;
    QList<qint64> ids;
    while (query->next())
        ids.append(query->value(0).toLongLong());
    return ids;
}
