/*
 * Builds and runs the two searches that give user ids in order. nearest counts matches in a
 * growing box and then ranks those inside it, while recentlyActive sorts by activity time alone.
 * Both add their conditions through filterSql. Placeholders are positional, so values have to be
 * appended in the order in which their SQL pieces are joined.
 */
#include "PeopleFinder.h"

#include "ServiceDatabase.h"

#include <QVariantList>

#include <cmath>

namespace {

constexpr double KmPerDegree = 111.32;
constexpr double FirstRadiusKm = 0.25;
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
    // The text starts with AND, so it must follow a WHERE condition, and the query has to name
    // users u and profiles p. COALESCE treats a user without a profile row as not hidden.
    QString sql = QStringLiteral(" AND u.id <> ? AND COALESCE(p.hide_profile, 0) = 0");
    *binds << filter.exclude;
    if (filter.sex) {
        sql += QStringLiteral(" AND u.sex = ?");
        *binds << QString::number(*filter.sex);
    }
    if (filter.ageArea) {
        // Both ends are inclusive. ageArea is used as the index directly, so the caller must keep
        // it within 0 to 3.
        static const int bounds[][2] = { { 0, 17 }, { 18, 34 }, { 35, 44 }, { 45, 100000 } };
        sql += QStringLiteral(" AND u.age BETWEEN ? AND ?");
        *binds << bounds[*filter.ageArea][0] << bounds[*filter.ageArea][1];
    }
    if (!filter.city.isEmpty()) {
        sql += QStringLiteral(" AND u.city = ?");
        *binds << filter.city;
    }
    return sql;
}

const QString FromBox = QStringLiteral(" FROM user_positions g JOIN users u ON u.id = g.id LEFT JOIN profiles p ON "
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

std::optional<QList<qint64>> PeopleFinder::nearest(double lat, double lng, const Filter &filter, int offset, int limit)
{
    // Widen a box until it holds enough matches. The last of them lies within radius × √2,
    // so the box of that radius holds every one of the nearest `needed`.
    const qint64 needed = qint64(offset) + limit;
    double radius = FirstRadiusKm;
    for (;;) {
        QVariantList binds = boxBinds(boxAround(lat, lng, radius));
        // The inner LIMIT ends the count once enough rows are found, so a crowded area is not
        // counted in full.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM (SELECT 1") + FromBox + filterSql(filter, &binds)
            + QStringLiteral(" LIMIT ?)");
        binds << needed;
        const QVariant count = m_db.scalar(sql, binds);
        if (!count.isValid())
            return std::nullopt;
        // With offset 20 and limit 20 the box must hold 40 matches. If there are fewer, doubling
        // from 0.25 km passes the whole-earth radius at 32768 km, so the loop ends.
        if (count.toLongLong() >= needed || radius >= WholeEarthKm)
            break;
        radius *= 2;
    }

    // Order by the flat-earth distance, which ranks correctly at these scales.
    const double cosLat = std::cos(qDegreesToRadians(lat));
    QVariantList binds = boxBinds(boxAround(lat, lng, std::min(radius * M_SQRT2, WholeEarthKm)));
    // Longitude differences are scaled by the cosine of the latitude, squared like the rest: at 60
    // degrees the factor is 0.25, so a degree of longitude weighs half a degree of latitude.
    // Squared distances rank the same without a root, and the id breaks ties so that pages do not
    // overlap.
    QString sql = QStringLiteral("SELECT u.id") + FromBox + filterSql(filter, &binds)
        + QStringLiteral(" ORDER BY (u.lat - ?) * (u.lat - ?) + (u.lng - ?) * (u.lng - ?) * ?, u.id LIMIT ? OFFSET ?");
    binds << lat << lat << lng << lng << cosLat * cosLat << limit << offset;
    auto query = m_db.exec(sql, binds);
    if (!query)
        return std::nullopt;
    QList<qint64> ids;
    while (query->next())
        ids.append(query->value(0).toLongLong());
    return ids;
}

std::optional<QList<qint64>> PeopleFinder::recentlyActive(const Filter &filter, int offset, int limit)
{
    QVariantList binds;
    // WHERE 1 gives the conditions from filterSql something to attach to. Positions are not
    // joined, so users without one are found too.
    const QString sql = QStringLiteral("SELECT u.id FROM users u LEFT JOIN profiles p ON p.uid = u.id WHERE 1")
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
