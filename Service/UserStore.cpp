/*
 * Reads and writes accounts in `users`, with their rows in `profiles` and `user_positions`, and
 * builds the JSON object that describes a user. Reads of whole users share one SELECT and one row
 * converter, whose `forOwner` flag decides whether private fields are included. Writers bind their
 * values as parameters, and those that stamp a time take it from the shared clock in milliseconds.
 */
#include "UserStore.h"

#include "ImageStore.h"
#include "ServiceClock.h"
#include "ServiceCrypto.h"
#include "ServiceDatabase.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace {
// NULL becomes an empty string, which keeps "not given" apart from a real 0.
QString optionalNumber(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Fixed notation with six decimals, so 31.5 gives "31.500000"; NULL gives an empty string.
QString optionalCoordinate(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 6);
}

// The columns objectFromRow() reads, in its order.
const QString UserColumns
    = QStringLiteral("SELECT u.id, u.username, u.create_time, u.lastlogin_time, u.status, u.age, u.height, u.weight, "
                     "u.vocation, u.nickname, u.reg_ip, u.signature, u.likes, u.mask_code, u.image, u.sex, u.city, "
                     "u.lng, u.lat, u.credit, p.id, p.city_option, p.sex_option, p.item_option, p.place_option, "
                     "p.start_time, p.end_time, p.price_option, p.comment "
                     "FROM users u LEFT JOIN profiles p ON p.uid = u.id");

// The query must already stand on a row selected with UserColumns. Without `forOwner` the object
// lacks `username`, `reg_ip`, `lng` and `lat`; the keys are absent, not empty.
QJsonObject objectFromRow(const QSqlQuery &query, const QString &baseUrl, bool forOwner)
{
    const auto v = [&](int i) { return query.value(i); };
    const QString id = QString::number(v(0).toLongLong());
    const qint64 createMs = v(2).toLongLong();

    QJsonObject profile;
    // NULL here means the join found no profile. The id is then an empty string, and the text
    // options below come out empty as well.
    profile.insert(QStringLiteral("id"), v(20).isNull() ? QString() : QString::number(v(20).toLongLong()));
    profile.insert(QStringLiteral("uid"), id);
    profile.insert(QStringLiteral("city_option"), v(21).toString());
    profile.insert(QStringLiteral("sex_option"), v(22).toString());
    profile.insert(QStringLiteral("item_option"), v(23).toString());
    profile.insert(QStringLiteral("place_option"), v(24).toString());
    profile.insert(QStringLiteral("start_time"), v(25).toString());
    profile.insert(QStringLiteral("end_time"), v(26).toString());
    profile.insert(QStringLiteral("price_option"), v(27).toString());
    profile.insert(QStringLiteral("comment"), v(28).toString());

    QJsonObject user;
    user.insert(QStringLiteral("id"), id);
    user.insert(QStringLiteral("uid"), id);
    if (forOwner)
        user.insert(QStringLiteral("username"), v(1).toString());
    user.insert(QStringLiteral("create_time"), createMs);
    user.insert(QStringLiteral("lastlogin_time"), v(3).toLongLong());
    // The same moment as `create_time`, but in whole seconds and as a string: 1700000000123
    // becomes "1700000000".
    user.insert(QStringLiteral("reg_time"), QString::number(createMs / 1000));
    user.insert(QStringLiteral("status"), QString::number(v(4).toInt()));
    user.insert(QStringLiteral("age"), optionalNumber(v(5)));
    user.insert(QStringLiteral("height"), optionalNumber(v(6)));
    user.insert(QStringLiteral("weight"), optionalNumber(v(7)));
    user.insert(QStringLiteral("vocation"), v(8).toString());
    user.insert(QStringLiteral("nickname"), v(9).toString());
    if (forOwner)
        user.insert(QStringLiteral("reg_ip"), v(10).toString());
    user.insert(QStringLiteral("signature"), v(11).toString());
    user.insert(QStringLiteral("like"), v(12).toString());
    user.insert(QStringLiteral("mask_code"), v(13).toString());
    user.insert(QStringLiteral("image"), ImageStore::urlFor(baseUrl, v(14).toString()));
    // Anything other than "1" is reported as "0", including an empty or NULL column.
    user.insert(
        QStringLiteral("sex"), v(15).toString() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"));
    user.insert(QStringLiteral("city"), v(16).toString());
    if (forOwner) {
        user.insert(QStringLiteral("lng"), optionalCoordinate(v(17)));
        user.insert(QStringLiteral("lat"), optionalCoordinate(v(18)));
    }
    user.insert(QStringLiteral("profile"), profile);
    user.insert(QStringLiteral("credit"), QString::number(v(19).toInt()));
    return user;
}
} // namespace

// Each pair holds the key used in the user object and the column behind it; they differ for
// `like`, stored as `likes`. The second names are also the whitelist update() checks against, so
// adding a pair makes that column writable.
const QList<QPair<QString, QString>> &UserStore::updatableFields()
{
    static const QList<QPair<QString, QString>> fields = {
        { QStringLiteral("nickname"), QStringLiteral("nickname") },
        { QStringLiteral("age"), QStringLiteral("age") },
        { QStringLiteral("height"), QStringLiteral("height") },
        { QStringLiteral("weight"), QStringLiteral("weight") },
        { QStringLiteral("signature"), QStringLiteral("signature") },
        { QStringLiteral("vocation"), QStringLiteral("vocation") },
        { QStringLiteral("like"), QStringLiteral("likes") },
        { QStringLiteral("mask_code"), QStringLiteral("mask_code") },
        { QStringLiteral("city"), QStringLiteral("city") },
        { QStringLiteral("image"), QStringLiteral("image") },
    };
    return fields;
}

UserStore::UserStore(ServiceDatabase &db, const ServiceClock &clock)
    : m_db(db)
    , m_clock(clock)
{
}

std::optional<qint64> UserStore::idForUsername(const QString &username)
{
    const QVariant id = m_db.scalar(QStringLiteral("SELECT id FROM users WHERE username = ?"), { username });
    if (!id.isValid())
        return std::nullopt;
    return id.toLongLong();
}

std::optional<UserStore::Credentials> UserStore::credentials(const QString &username)
{
    auto query = m_db.exec(
        QStringLiteral("SELECT id, password_salt, password_hash, password_iterations FROM users WHERE username = ?"),
        { username });
    // A failed query and an unknown name give the same empty answer, so the caller can't tell them
    // apart.
    if (!query || !query->next())
        return std::nullopt;
    Credentials c;
    c.uid = query->value(0).toLongLong();
    c.salt = query->value(1).toByteArray();
    c.key = query->value(2).toByteArray();
    c.iterations = query->value(3).toInt();
    return c;
}

bool UserStore::exists(qint64 uid)
{
    return m_db.scalar(QStringLiteral("SELECT 1 FROM users WHERE id = ?"), { uid }).isValid();
}

// Adds the user and an empty profile in one transaction, so neither is left without the other. The
// caller supplies a password that is already hashed.
std::optional<qint64> UserStore::create(
    const QString &username, const QString &sex, const PasswordHasher::Hash &password, const QString &regIp)
{
    if (!m_db.transaction())
        return std::nullopt;
    const qint64 now = m_clock.nowMs();
    const qint64 uid = m_db.insert(QStringLiteral("INSERT INTO users (username, password_hash, password_salt, "
                                                  "password_iterations, create_time, lastlogin_time, sex, reg_ip) "
                                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        { username, password.key, password.salt, password.iterations, now, now, sex, regIp });
    // The order of the tests matters: the profile needs the new uid, and the commit is reached
    // only after both inserts. A failure in any of them rolls back.
    if (uid < 0 || m_db.insert(QStringLiteral("INSERT INTO profiles (uid) VALUES (?)"), { uid }) < 0
        || !m_db.commit()) {
        m_db.rollback();
        return std::nullopt;
    }
    return uid;
}

// Key, salt and iteration count change together, since a key can be checked only with the salt and
// count it was derived with. True means the statement ran, not that a row matched.
bool UserStore::setPassword(qint64 uid, const PasswordHasher::Hash &password)
{
    return m_db
        .exec(QStringLiteral(
                  "UPDATE users SET password_hash = ?, password_salt = ?, password_iterations = ? WHERE id = ?"),
            { password.key, password.salt, password.iterations, uid })
        .has_value();
}

// Replaces the password only while the stored salt and hash are still those in `was`. If another
// change got in after credentials() was read, no row matches and the newer password stays.
bool UserStore::replacePassword(const Credentials &was, const PasswordHasher::Hash &password)
{
    return m_db
        .exec(
            QStringLiteral("UPDATE users SET password_hash = ?, password_salt = ?, password_iterations = ? WHERE id = "
                           "? AND password_salt = ? AND password_hash = ?"),
            { password.key, password.salt, password.iterations, was.uid, was.salt, was.key })
        .has_value();
}

// A login also counts as activity. The result is dropped, so a failed stamp does not reach the
// caller.
void UserStore::touchLogin(qint64 uid)
{
    const qint64 now = m_clock.nowMs();
    m_db.exec(QStringLiteral("UPDATE users SET lastlogin_time = ?, active_time = ? WHERE id = ?"), { now, now, uid });
}

bool UserStore::update(qint64 uid, const QList<QPair<QString, QVariant>> &values)
{
    // With nothing to set, the statement below would have an empty SET list, which is not valid
    // SQL.
    if (values.isEmpty())
        return true;
    QStringList assignments;
    QVariantList binds;
    for (const auto &[column, value] : values) {
        bool known = false;
        // Column names go into the SQL text and can't be bound, so each must match a listed column
        // exactly. One unknown name refuses the whole update before anything is written.
        for (const auto &field : updatableFields())
            known = known || field.second == column;
        if (!known)
            return false;
        assignments << column + QStringLiteral(" = ?");
        binds << value;
    }
    // Placeholders are filled in order, so the uid comes last, after the values. Columns
    // `nickname` and `age` give "nickname = ?, age = ?" with the binds nickname, age, uid.
    binds << uid;
    return m_db
        .exec(QStringLiteral("UPDATE users SET %1 WHERE id = ?").arg(assignments.join(QStringLiteral(", "))), binds)
        .has_value();
}

std::optional<QJsonObject> UserStore::userObject(qint64 uid, const QString &baseUrl, bool forOwner)
{
    return fetchOne(uid, baseUrl, forOwner);
}

std::optional<QJsonObject> UserStore::publicUser(qint64 uid, const QString &baseUrl)
{
    return fetchOne(uid, baseUrl, false);
}

// Fetches many users with one query and answers them in the order of `uids`. Ids without a user
// are skipped and repeated ids are repeated: for 7, 3, 7 with no user 3, the result holds user 7
// twice. A failed query gives an empty list.
QList<QJsonObject> UserStore::publicUsers(const QList<qint64> &uids, const QString &baseUrl)
{
    QList<QJsonObject> out;
    if (uids.isEmpty())
        return out;
    QStringList marks;
    QVariantList binds;
    for (const qint64 uid : uids) {
        marks << QStringLiteral("?");
        binds << uid;
    }
    auto query
        = m_db.exec(UserColumns + QStringLiteral(" WHERE u.id IN (%1)").arg(marks.join(QLatin1Char(','))), binds);
    if (!query)
        return out;
    // SQL promises no order for rows matched by IN, so they are gathered by id first and then
    // picked in the caller's order.
    QHash<qint64, QJsonObject> byId;
    while (query->next())
        byId.insert(query->value(0).toLongLong(), objectFromRow(*query, baseUrl, false));
    for (const qint64 uid : uids) {
        const auto found = byId.constFind(uid);
        if (found != byId.constEnd())
            out.append(found.value());
    }
    return out;
}

std::optional<QJsonObject> UserStore::fetchOne(qint64 uid, const QString &baseUrl, bool forOwner)
{
    auto query = m_db.exec(UserColumns + QStringLiteral(" WHERE u.id = ?"), { uid });
    if (!query || !query->next())
        return std::nullopt;
    return objectFromRow(*query, baseUrl, forOwner);
}

// Inserts a user with ready-made details, then the profile, then the position if there is one.
// Unlike create(), it opens no transaction, so a caller that wants all of them or none has to hold
// one around the call.
std::optional<qint64> UserStore::createSeeded(const Seed &seed)
{
    // Random bytes as the key: no password derives to it, so the account has no password.
    const QByteArray salt = ServiceCrypto::randomBytes(16);
    const QByteArray key = ServiceCrypto::randomBytes(32);
    // An unset number is bound as a typed NULL, which optionalNumber() later shows as an empty
    // string, not as 0.
    const auto orNull
        = [](const std::optional<int> &v) { return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::LongLong)); };
    // A null QString binds as NULL; the text columns want "".
    const auto t = [](const QString &s) { return s.isNull() ? QStringLiteral("") : s; };
    const qint64 now = m_clock.nowMs();
    const qint64 uid = m_db.insert(
        QStringLiteral(
            "INSERT INTO users (username, password_hash, password_salt, password_iterations, create_time, "
            "lastlogin_time, active_time, sex, age, height, weight, nickname, vocation, signature, likes, "
            "mask_code, city, image, credit) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        { seed.username, key, salt, PasswordHasher::DefaultIterations, now, seed.activeTime, seed.activeTime,
            seed.sex == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"), orNull(seed.age),
            orNull(seed.height), orNull(seed.weight), t(seed.nickname), t(seed.vocation), t(seed.signature),
            t(seed.like), t(seed.maskCode), t(seed.city), t(seed.image), seed.credit });
    if (uid < 0)
        return std::nullopt;
    // `hide` has three states: unset stores NULL for both the flag and the save time, while true
    // or false stores 1 or 0 with the current time.
    const QVariant hide = seed.hide ? QVariant(*seed.hide ? 1 : 0) : QVariant(QMetaType(QMetaType::LongLong));
    const QVariant saved = seed.hide ? QVariant(now) : QVariant(QMetaType(QMetaType::LongLong));
    if (m_db.insert(QStringLiteral("INSERT INTO profiles (uid, city_option, sex_option, item_option, place_option, "
                                   "start_time, end_time, price_option, comment, hide_profile, save_time) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            { uid, t(seed.cityOption), t(seed.sexOption), t(seed.itemOption), t(seed.placeOption), t(seed.startTime),
                t(seed.endTime), t(seed.priceOption), t(seed.comment), hide, saved })
        < 0)
        return std::nullopt;
    // A position needs both coordinates; with only one of them the user is created without a
    // position.
    if (seed.lat && seed.lng && !setPosition(uid, *seed.lat, *seed.lng))
        return std::nullopt;
    return uid;
}

// Keeps the position in two places: plain numbers in `users`, and a form for spatial lookup in
// `user_positions`. Both have to be written together, or the two would disagree.
bool UserStore::setPosition(qint64 uid, double lat, double lng)
{
    auto current = m_db.exec(QStringLiteral("SELECT lat, lng FROM users WHERE id = ?"), { uid });
    if (!current)
        return false;
    // An unchanged position costs one read and no writes. The null test matters because a NULL
    // reads as 0.0: without it, a first position at 0, 0 would pass for unchanged and not be
    // stored.
    if (current->next() && !current->value(0).isNull() && current->value(0).toDouble() == lat
        && current->value(1).toDouble() == lng)
        return true;
    // Ends the read before the same table is written.
    current->finish();
    if (!m_db.exec(QStringLiteral("UPDATE users SET lat = ?, lng = ? WHERE id = ?"), { lat, lng, uid }))
        return false;
    // PostGIS takes x before y, so longitude is bound before latitude, the reverse of the UPDATE
    // above. 4326 is the id of WGS 84, with coordinates in degrees.
    if (m_db.isPostgres())
        return m_db
            .exec(QStringLiteral("INSERT INTO user_positions (id, position) VALUES (?, "
                                 "CAST(ST_SetSRID(ST_MakePoint(?, ?), 4326) AS geography)) ON CONFLICT (id) DO UPDATE "
                                 "SET position = excluded.position"),
                { uid, lng, lat })
            .has_value();
    // The other database stores ranges, so the point becomes a box of no size, with each minimum
    // equal to its maximum. REPLACE overwrites the earlier box of the same user.
    return m_db
        .exec(QStringLiteral("INSERT OR REPLACE INTO user_positions (id, min_lat, max_lat, min_lng, max_lng) "
                             "VALUES (?, ?, ?, ?, ?)"),
            { uid, lat, lat, lng, lng })
        .has_value();
}

bool UserStore::touchActive(qint64 uid)
{
    // Activity to the minute is enough to order a list, and spares a write per request.
    const qint64 now = m_clock.nowMs();
    // The condition does the sparing: a row stamped ActiveResolutionMs ago or less does not match
    // and stays as it is. That still answers true, because the statement ran.
    return m_db
        .exec(QStringLiteral("UPDATE users SET active_time = ? WHERE id = ? AND active_time < ?"),
            { now, uid, now - ActiveResolutionMs })
        .has_value();
}

bool UserStore::isPushOn(qint64 uid)
{
    // An unknown user gives an invalid QVariant, which reads as 0, so push counts as off.
    return m_db.scalar(QStringLiteral("SELECT is_push FROM users WHERE id = ?"), { uid }).toInt() != 0;
}

bool UserStore::setPush(qint64 uid, bool on)
{
    return m_db.exec(QStringLiteral("UPDATE users SET is_push = ? WHERE id = ?"), { on ? 1 : 0, uid }).has_value();
}
