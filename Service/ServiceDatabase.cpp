#include "ServiceDatabase.h"

#include <QFile>
#include <QSqlError>
#include <QStringList>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each entry brings the schema from version i to i + 1. Append; never edit a shipped step.
const QList<QStringList> &migrations()
{
    static const QList<QStringList> steps = {
        {
            QStringLiteral(R"(CREATE TABLE users (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                username TEXT NOT NULL UNIQUE,
                password_hash BLOB NOT NULL,
                password_salt BLOB NOT NULL,
                password_iterations INTEGER NOT NULL,
                create_time INTEGER NOT NULL,
                lastlogin_time INTEGER NOT NULL DEFAULT 0,
                status INTEGER NOT NULL DEFAULT 1,
                sex TEXT NOT NULL DEFAULT '0',
                age INTEGER,
                height INTEGER,
                weight INTEGER,
                nickname TEXT NOT NULL DEFAULT '',
                vocation TEXT NOT NULL DEFAULT '',
                signature TEXT NOT NULL DEFAULT '',
                likes TEXT NOT NULL DEFAULT '',
                mask_code TEXT NOT NULL DEFAULT '',
                city TEXT NOT NULL DEFAULT '',
                image TEXT NOT NULL DEFAULT '',
                reg_ip TEXT NOT NULL DEFAULT '',
                lng REAL,
                lat REAL,
                credit INTEGER NOT NULL DEFAULT 0,
                is_push INTEGER NOT NULL DEFAULT 1
            ))"),
            QStringLiteral(R"(CREATE TABLE profiles (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
                city_option TEXT NOT NULL DEFAULT '',
                sex_option TEXT NOT NULL DEFAULT '',
                item_option TEXT NOT NULL DEFAULT '',
                place_option TEXT NOT NULL DEFAULT '',
                start_time TEXT NOT NULL DEFAULT '',
                end_time TEXT NOT NULL DEFAULT '',
                price_option TEXT NOT NULL DEFAULT '',
                comment TEXT NOT NULL DEFAULT ''
            ))"),
            QStringLiteral(R"(CREATE TABLE sessions (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                token_lookup TEXT NOT NULL,
                token_hash BLOB NOT NULL,
                create_time INTEGER NOT NULL,
                last_used INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX sessions_lookup ON sessions(token_lookup)"),
            QStringLiteral("CREATE INDEX sessions_uid ON sessions(uid)"),
            QStringLiteral(R"(CREATE TABLE sms_codes (
                username TEXT PRIMARY KEY,
                code_hash BLOB NOT NULL,
                sent_time INTEGER NOT NULL,
                expire_time INTEGER NOT NULL,
                wrong_tries INTEGER NOT NULL DEFAULT 0
            ))"),
            QStringLiteral(R"(CREATE TABLE login_failures (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                username TEXT NOT NULL,
                fail_time INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX login_failures_user ON login_failures(username, fail_time)"),
            QStringLiteral(R"(CREATE TABLE images (
                name TEXT PRIMARY KEY,
                uid INTEGER REFERENCES users(id) ON DELETE SET NULL,
                kind TEXT NOT NULL,
                bytes INTEGER NOT NULL,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral(R"(CREATE TABLE photos (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                big_name TEXT NOT NULL REFERENCES images(name),
                small_name TEXT NOT NULL REFERENCES images(name),
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX photos_uid ON photos(uid, id)"),
            QStringLiteral(R"(CREATE TABLE push_tokens (
                token TEXT PRIMARY KEY,
                device TEXT NOT NULL UNIQUE,
                uid INTEGER REFERENCES users(id) ON DELETE SET NULL,
                create_time INTEGER NOT NULL,
                bind_time INTEGER
            ))"),
            QStringLiteral("CREATE INDEX push_tokens_uid ON push_tokens(uid)"),
            QStringLiteral(R"(CREATE TABLE notices (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                msg TEXT NOT NULL,
                create_time INTEGER NOT NULL,
                polled INTEGER NOT NULL DEFAULT 0
            ))"),
            QStringLiteral("CREATE INDEX notices_pending ON notices(uid, polled, id)"),
        },
        {
            QStringLiteral(R"(CREATE TABLE feedback (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                content TEXT NOT NULL,
                contact TEXT NOT NULL,
                image TEXT REFERENCES images(name) ON DELETE SET NULL,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral(R"(CREATE TABLE social_accounts (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                service TEXT NOT NULL,
                name TEXT NOT NULL,
                open_id TEXT NOT NULL UNIQUE,
                UNIQUE (service, name)
            ))"),
            QStringLiteral(R"(CREATE TABLE social_tokens (
                token_hash BLOB PRIMARY KEY,
                account_id INTEGER NOT NULL REFERENCES social_accounts(id) ON DELETE CASCADE,
                client_id TEXT NOT NULL,
                expire_time INTEGER NOT NULL
            ))"),
            QStringLiteral(R"(CREATE TABLE social_posts (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                account_id INTEGER NOT NULL REFERENCES social_accounts(id) ON DELETE CASCADE,
                content TEXT NOT NULL,
                create_time INTEGER NOT NULL
            ))"),
        },
        {
            // Appointments and the coins behind them. Balances live in coin_accounts ("user:ID",
            // "escrow:EID", "fee"); every movement is a ledger row, a top-up one with no source.
            QStringLiteral("CREATE TABLE IF NOT EXISTS demo_people (uid INTEGER PRIMARY KEY REFERENCES users(id) ON "
                           "DELETE CASCADE)"),
            QStringLiteral(R"(CREATE TABLE coin_accounts (
                account TEXT PRIMARY KEY,
                balance INTEGER NOT NULL DEFAULT 0 CHECK (balance >= 0)
            ))"),
            QStringLiteral(R"(CREATE TABLE ledger (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                create_time INTEGER NOT NULL,
                kind TEXT NOT NULL,
                from_account TEXT,
                to_account TEXT NOT NULL,
                amount INTEGER NOT NULL CHECK (amount > 0),
                eid INTEGER,
                ref TEXT NOT NULL DEFAULT ''
            ))"),
            QStringLiteral("CREATE INDEX ledger_from ON ledger(from_account)"),
            QStringLiteral("CREATE INDEX ledger_to ON ledger(to_account)"),
            QStringLiteral(R"(CREATE TABLE appointments (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid_ask INTEGER NOT NULL REFERENCES users(id),
                uid_recv INTEGER NOT NULL REFERENCES users(id),
                city TEXT NOT NULL DEFAULT '',
                item TEXT NOT NULL DEFAULT '',
                place TEXT NOT NULL DEFAULT '',
                begintime TEXT NOT NULL DEFAULT '',
                endtime TEXT NOT NULL DEFAULT '',
                begindate TEXT NOT NULL,
                enddate TEXT NOT NULL,
                coins INTEGER NOT NULL CHECK (coins >= 0),
                state TEXT NOT NULL DEFAULT '0',
                content TEXT NOT NULL DEFAULT '',
                address TEXT NOT NULL DEFAULT '',
                create_time INTEGER NOT NULL,
                update_time INTEGER NOT NULL,
                lapse_time INTEGER NOT NULL,
                start_time INTEGER,
                close_time INTEGER,
                fail_type TEXT NOT NULL DEFAULT '',
                back_coins INTEGER NOT NULL DEFAULT 0,
                recv_user_coins INTEGER NOT NULL DEFAULT 0,
                zelvo_coins INTEGER NOT NULL DEFAULT 0,
                back_content TEXT NOT NULL DEFAULT '',
                answer_content TEXT NOT NULL DEFAULT ''
            ))"),
            QStringLiteral("CREATE INDEX appointments_ask ON appointments(uid_ask, id)"),
            QStringLiteral("CREATE INDEX appointments_recv ON appointments(uid_recv, id)"),
            QStringLiteral("CREATE INDEX appointments_state ON appointments(state, lapse_time)"),
            QStringLiteral(R"(CREATE TABLE chats (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                eid INTEGER NOT NULL REFERENCES appointments(id),
                sender INTEGER NOT NULL REFERENCES users(id),
                recipient INTEGER NOT NULL REFERENCES users(id),
                message TEXT NOT NULL,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX chats_eid ON chats(eid, id)"),
            QStringLiteral(R"(CREATE TABLE complaints (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                eid INTEGER NOT NULL REFERENCES appointments(id),
                uid INTEGER NOT NULL REFERENCES users(id),
                complainer INTEGER NOT NULL REFERENCES users(id),
                content TEXT NOT NULL,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral(R"(CREATE TABLE pay_orders (
                order_id TEXT PRIMARY KEY,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                payer TEXT NOT NULL DEFAULT '',
                coins INTEGER NOT NULL CHECK (coins > 0),
                create_time INTEGER NOT NULL,
                paid_time INTEGER
            ))"),
        },
        {
            // People nearby, follows, reports and the saved dating preferences. A profile whose
            // hide_profile is NULL was never saved: it reads back empty and is not hidden.
            QStringLiteral("ALTER TABLE profiles ADD COLUMN hide_profile INTEGER"),
            QStringLiteral("ALTER TABLE profiles ADD COLUMN save_time INTEGER"),
            QStringLiteral("ALTER TABLE users ADD COLUMN active_time INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("UPDATE users SET active_time = lastlogin_time"),
            QStringLiteral("CREATE INDEX users_active ON users(active_time)"),
            // Last known positions as degenerate boxes; users.lat/lng keep the exact values.
            QStringLiteral("CREATE VIRTUAL TABLE user_positions USING rtree(id, min_lat, max_lat, min_lng, max_lng)"),
            QStringLiteral("INSERT INTO user_positions (id, min_lat, max_lat, min_lng, max_lng) SELECT id, lat, lat, "
                           "lng, lng FROM users WHERE lat IS NOT NULL AND lng IS NOT NULL"),
            // An R*Tree has no foreign keys.
            QStringLiteral("CREATE TRIGGER users_drop_position AFTER DELETE ON users BEGIN DELETE FROM "
                           "user_positions WHERE id = old.id; END"),
            QStringLiteral(R"(CREATE TABLE follows (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                fid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                create_time INTEGER NOT NULL,
                UNIQUE (uid, fid)
            ))"),
            QStringLiteral("CREATE INDEX follows_list ON follows(uid, id)"),
            QStringLiteral(R"(CREATE TABLE reports (
                id INTEGER PRIMARY KEY AUTOINCREMENT,
                reporter INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                reported INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX reports_pair ON reports(reporter, reported, create_time)"),
            QStringLiteral("ALTER TABLE notices ADD COLUMN other INTEGER"),
            QStringLiteral("ALTER TABLE notices ADD COLUMN type TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE notices ADD COLUMN object_type TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("ALTER TABLE notices ADD COLUMN object_id TEXT NOT NULL DEFAULT ''"),
            QStringLiteral("CREATE INDEX notices_list ON notices(uid, id)"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS demo_people (uid INTEGER PRIMARY KEY REFERENCES users(id) ON "
                           "DELETE CASCADE)"),
        },
        {
            // Open payment orders, found by account (bounded per account) and by age (lapsing).
            QStringLiteral("CREATE INDEX pay_orders_open ON pay_orders(uid, create_time) WHERE paid_time IS NULL"),
            QStringLiteral("CREATE INDEX pay_orders_lapse ON pay_orders(create_time) WHERE paid_time IS NULL"),
        },
        {
            // In-app purchases: the store stand-in's transactions, and the ones the service has
            // credited (once each: the primary key). Then indexes for the people list's filters,
            // and the open failures' split.
            QStringLiteral(R"(CREATE TABLE store_transactions (
                transaction_id TEXT PRIMARY KEY,
                uid INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
                purchase_id TEXT NOT NULL,
                product_id TEXT NOT NULL,
                quantity INTEGER NOT NULL CHECK (quantity > 0),
                coins INTEGER NOT NULL CHECK (coins > 0),
                purchase_time INTEGER NOT NULL,
                UNIQUE (uid, purchase_id)
            ))"),
            QStringLiteral(R"(CREATE TABLE store_credits (
                transaction_id TEXT PRIMARY KEY REFERENCES store_transactions(transaction_id) ON DELETE CASCADE,
                uid INTEGER NOT NULL,
                coins INTEGER NOT NULL,
                credit_time INTEGER NOT NULL
            ))"),
            // The people list's filters (city, sex, age band) as index ranges, so counting who
            // a filter can find never walks every position.
            QStringLiteral("CREATE INDEX users_city_filter ON users(city, sex, age)"),
            QStringLiteral("CREATE INDEX users_sex_filter ON users(sex, age)"),
            QStringLiteral("CREATE INDEX users_age_filter ON users(age)"),
            // Failures still waiting for an answer were split with the receiver's share rounded
            // down: they take the share the receiver's screen shows (rest x 0.85, half to even).
            QStringLiteral("UPDATE appointments SET recv_user_coins = ((coins - back_coins) * 85) / 100 + CASE WHEN "
                           "((coins - back_coins) * 85) % 100 > 50 OR (((coins - back_coins) * 85) % 100 = 50 AND "
                           "(((coins - back_coins) * 85) / 100) % 2 = 1) THEN 1 ELSE 0 END WHERE state IN ('3', '6')"),
            QStringLiteral(
                "UPDATE appointments SET zelvo_coins = coins - back_coins - recv_user_coins WHERE state IN ('3', '6')"),
        },
    };
    return steps;
}

// The file holds password and session hashes, numbers and registration addresses: it and its
// journal are the owner's alone. SQLite gives a new journal the database file's mode; files
// left by an older version are tightened too.
bool makeOwnerOnly(const QString &filePath, QString *error)
{
    const QByteArray path = QFile::encodeName(filePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(filePath);
        return false;
    }
    ::close(fd);
    for (const char *suffix : { "", "-wal", "-shm" }) {
        const QByteArray file = path + suffix;
        if (::chmod(file.constData(), 0600) != 0 && errno != ENOENT) {
            if (error)
                *error = QStringLiteral("cannot make %1 owner-only").arg(QFile::decodeName(file));
            return false;
        }
    }
    return true;
}

} // namespace

ServiceDatabase::~ServiceDatabase()
{
    close();
}

bool ServiceDatabase::open(const QString &filePath, QString *error)
{
    close();
    if (!makeOwnerOnly(filePath, error))
        return false;
    m_connection = QStringLiteral("zelvo-service-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(filePath);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    // Sorting in memory and a larger cache keep list queries (people nearby) off the disk.
    const char *pragmas[] = { "PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL",
        "PRAGMA temp_store=MEMORY", "PRAGMA cache_size=-32768", "PRAGMA mmap_size=268435456" };
    for (const char *pragma : pragmas) {
        if (!exec(QString::fromLatin1(pragma))) {
            if (error)
                *error = QStringLiteral("cannot set %1").arg(QString::fromLatin1(pragma));
            return false;
        }
    }
    return migrate(error);
}

void ServiceDatabase::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
    m_connection.clear();
}

bool ServiceDatabase::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(m_connection, false).isOpen();
}

int ServiceDatabase::schemaVersion()
{
    const QVariant v = scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

bool ServiceDatabase::migrate(QString *error)
{
    if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_time "
                             "INTEGER NOT NULL DEFAULT (strftime('%s','now')))"))) {
        if (error)
            *error = QStringLiteral("cannot create schema_version");
        return false;
    }
    const auto &steps = migrations();
    for (int version = schemaVersion(); version < steps.size(); ++version) {
        if (!transaction()) {
            if (error)
                *error = QStringLiteral("cannot begin migration");
            return false;
        }
        bool ok = true;
        for (const QString &sql : steps.at(version)) {
            if (!exec(sql)) {
                ok = false;
                break;
            }
        }
        ok = ok && exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), { version + 1 });
        if (!ok || !commit()) {
            rollback();
            if (error)
                *error = QStringLiteral("migration to version %1 failed").arg(version + 1);
            return false;
        }
    }
    return true;
}

std::optional<QSqlQuery> ServiceDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connection, false));
    if (!query.prepare(sql)) {
        std::fprintf(stderr, "zelvo-service: cannot prepare statement: %s\n", qPrintable(query.lastError().text()));
        return std::nullopt;
    }
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        std::fprintf(stderr, "zelvo-service: statement failed: %s\n", qPrintable(query.lastError().text()));
        return std::nullopt;
    }
    return query;
}

qint64 ServiceDatabase::insert(const QString &sql, const QVariantList &values)
{
    auto query = exec(sql, values);
    if (!query)
        return -1;
    const QVariant id = query->lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

QVariant ServiceDatabase::scalar(const QString &sql, const QVariantList &values)
{
    auto query = exec(sql, values);
    if (!query || !query->next())
        return {};
    return query->value(0);
}

bool ServiceDatabase::transaction()
{
    return QSqlDatabase::database(m_connection, false).transaction();
}

bool ServiceDatabase::commit()
{
    return QSqlDatabase::database(m_connection, false).commit();
}

void ServiceDatabase::rollback()
{
    QSqlDatabase::database(m_connection, false).rollback();
}
