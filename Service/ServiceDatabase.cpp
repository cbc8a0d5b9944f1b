#include "ServiceDatabase.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
        {
            // What every instance on one database must agree on lives here rather than in a
            // process: the last plain SMS code of each number (written only with --dev, for
            // /dev/sms) and the open push channels with the instance holding each.
            QStringLiteral("ALTER TABLE sms_codes ADD COLUMN dev_code TEXT"),
            QStringLiteral(R"(CREATE TABLE push_channels (
                token_hash BLOB PRIMARY KEY,
                instance TEXT NOT NULL,
                uid INTEGER REFERENCES users(id) ON DELETE SET NULL,
                create_time INTEGER NOT NULL
            ))"),
            QStringLiteral("CREATE INDEX push_channels_uid ON push_channels(uid)"),
            QStringLiteral("CREATE INDEX push_channels_instance ON push_channels(instance)"),
        },
        {
            // PostgreSQL only: the people list's indexes (postgresExtras).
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

// The same steps on PostgreSQL: column types translated, and the few statements where the
// engines have different tools (the R*Tree of positions is a PostGIS geography column with a
// GiST index there; its foreign key replaces the trigger).
QStringList postgresStatements(const QString &sqlite)
{
    if (sqlite.startsWith(QLatin1String("CREATE VIRTUAL TABLE user_positions")))
        return { QStringLiteral("CREATE TABLE user_positions (id BIGINT PRIMARY KEY REFERENCES users(id) ON DELETE "
                                "CASCADE, position geography(Point, 4326) NOT NULL)"),
            QStringLiteral("CREATE INDEX user_positions_gist ON user_positions USING GIST (position)") };
    if (sqlite.startsWith(QLatin1String("INSERT INTO user_positions")))
        return { QStringLiteral("INSERT INTO user_positions (id, position) SELECT id, "
                                "ST_SetSRID(ST_MakePoint(lng, lat), 4326)::geography FROM users WHERE lat IS NOT NULL "
                                "AND lng IS NOT NULL") };
    if (sqlite.startsWith(QLatin1String("CREATE TRIGGER users_drop_position")))
        return {};
    if (!sqlite.startsWith(QLatin1String("CREATE TABLE")) && !sqlite.startsWith(QLatin1String("ALTER TABLE")))
        return { sqlite };
    static const QRegularExpression integer(QStringLiteral("\\bINTEGER\\b"));
    static const QRegularExpression blob(QStringLiteral("\\bBLOB\\b"));
    static const QRegularExpression real(QStringLiteral("\\bREAL\\b"));
    QString sql = sqlite;
    sql.replace(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"),
        QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"));
    sql.replace(integer, QStringLiteral("BIGINT"));
    sql.replace(blob, QStringLiteral("BYTEA"));
    sql.replace(real, QStringLiteral("DOUBLE PRECISION"));
    return { sql };
}

// The people list's indexes on PostgreSQL. The tree is spatial first: the distance walk then
// reaches the nearest people in few pages, and the filter columns beside the position only
// prune what it reads (with the filters first, every age had a tree of its own covering the
// whole map, and a walk read most of them). The two closed filters, sex and age band, split
// the people into eight parts of an index each, so that a list with both, the common case,
// walks only the people it may show; every other list walks the index over everyone. Hidden
// profiles are never listed, so no index holds them. A position is in two indexes.
QStringList peopleListIndexes()
{
    QStringList statements { QStringLiteral("DROP INDEX user_positions_filtered"),
        QStringLiteral("DROP INDEX user_positions_gist"),
        QStringLiteral("CREATE INDEX user_positions_nearby ON user_positions USING GIST (position, sex, city, age, id) "
                       "WHERE NOT hidden") };
    // The age bands of the list's filter (PeopleFinder::ageBand), as they were when this step
    // shipped: a query uses one of these indexes only while its band matches exactly.
    static const int bands[][2] = { { 0, 17 }, { 18, 34 }, { 35, 44 }, { 45, 100000 } };
    for (const int sex : { 0, 1 }) {
        for (int band = 0; band < 4; ++band) {
            const auto [youngest, oldest] = bands[band];
            statements << QStringLiteral("CREATE INDEX user_positions_nearby_%1_%2 ON user_positions USING GIST "
                                         "(position, city, id) WHERE NOT hidden AND sex = '%1' AND age BETWEEN %3 "
                                         "AND %4")
                              .arg(sex)
                              .arg(band)
                              .arg(youngest)
                              .arg(oldest);
        }
    }
    return statements;
}

// Statements PostgreSQL runs at the end of a step, beyond the shared ones (by step number).
const QHash<int, QStringList> &postgresExtras()
{
    static const QHash<int, QStringList> extras = {
        { 7,
            {
                // People nearby come straight off one index walk in distance order (KNN): the
                // list's filters and the hidden flag live beside each position, kept up to date
                // by triggers, so that the walk filters as it goes (btree_gist puts the text and
                // number columns in the same GiST index) instead of joining and sorting everyone.
                QStringLiteral("ALTER TABLE user_positions ADD COLUMN sex TEXT NOT NULL DEFAULT '0', ADD COLUMN age "
                               "BIGINT, ADD COLUMN city TEXT NOT NULL DEFAULT '', ADD COLUMN hidden BOOLEAN NOT NULL "
                               "DEFAULT FALSE"),
                QStringLiteral("UPDATE user_positions g SET sex = u.sex, age = u.age, city = u.city, hidden = "
                               "COALESCE(p.hide_profile, 0) <> 0 FROM users u LEFT JOIN profiles p ON p.uid = u.id "
                               "WHERE u.id = g.id"),
                QStringLiteral(R"(CREATE FUNCTION zelvo_position_terms() RETURNS trigger LANGUAGE plpgsql AS $$
                BEGIN
                    SELECT u.sex, u.age, u.city, COALESCE(p.hide_profile, 0) <> 0
                        INTO NEW.sex, NEW.age, NEW.city, NEW.hidden
                        FROM users u LEFT JOIN profiles p ON p.uid = u.id WHERE u.id = NEW.id;
                    RETURN NEW;
                END $$)"),
                QStringLiteral("CREATE TRIGGER user_positions_terms BEFORE INSERT OR UPDATE OF position ON "
                               "user_positions FOR EACH ROW EXECUTE FUNCTION zelvo_position_terms()"),
                QStringLiteral(R"(CREATE FUNCTION zelvo_user_terms() RETURNS trigger LANGUAGE plpgsql AS $$
                BEGIN
                    UPDATE user_positions SET sex = NEW.sex, age = NEW.age, city = NEW.city WHERE id = NEW.id;
                    RETURN NULL;
                END $$)"),
                QStringLiteral("CREATE TRIGGER users_position_terms AFTER UPDATE OF sex, age, city ON users FOR EACH "
                               "ROW EXECUTE FUNCTION zelvo_user_terms()"),
                QStringLiteral(R"(CREATE FUNCTION zelvo_profile_terms() RETURNS trigger LANGUAGE plpgsql AS $$
                BEGIN
                    UPDATE user_positions SET hidden = COALESCE(NEW.hide_profile, 0) <> 0 WHERE id = NEW.uid;
                    RETURN NULL;
                END $$)"),
                QStringLiteral("CREATE TRIGGER profiles_position_terms AFTER INSERT OR UPDATE OF hide_profile ON "
                               "profiles FOR EACH ROW EXECUTE FUNCTION zelvo_profile_terms()"),
                QStringLiteral("CREATE INDEX user_positions_filtered ON user_positions USING GIST (sex, city, age, "
                               "position)"),
            } },
        { 8, peopleListIndexes() },
    };
    return extras;
}

// The one failure a second try may get past: a lost race, not a broken statement.
thread_local bool lastRetryable = false;
// This thread's transaction: open, a statement of it failed (PostgreSQL then rolls it all
// back at COMMIT without saying so), or its connection was lost and opened again (so that
// later statements would run outside it).
thread_local bool inTransaction = false;
thread_local bool failedInTransaction = false;
thread_local bool brokenTransaction = false;
// The steps that run right before this thread's COMMIT (ServiceDatabase::atCommit).
thread_local std::vector<std::function<bool()>> commitSteps;
// This thread holds the SQLite writer's turn (ServiceDatabase::m_writerBusy).
thread_local bool holdsWriter = false;

// A change that takes SQLite's write lock by itself (outside a transaction).
bool isChange(const QString &sql)
{
    const QStringView text = QStringView(sql).trimmed();
    for (const char *word : { "INSERT", "UPDATE", "DELETE", "REPLACE" }) {
        if (text.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Keeps migrations of instances starting together one after the other.
constexpr qint64 MigrationLockKey = 0x7a656c766f01;

} // namespace

ServiceDatabase::~ServiceDatabase()
{
    // Does nothing if close() was already called, since the name is empty then.
    close();
}

bool ServiceDatabase::isPostgresUrl(const QString &location)
{
    return location.startsWith(QLatin1String("postgresql://")) || location.startsWith(QLatin1String("postgres://"));
}

QString ServiceDatabase::threadConnectionName() const
{
    return m_connection + QStringLiteral("-t%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
}

bool ServiceDatabase::open(const QString &location, QString *error)
{
    close();
    // Counting every allocation takes one mutex of the whole library, for every connection:
    // the handler threads would take turns at malloc. Only possible before SQLite starts,
    // which is before the first connection of the process.
    static const bool uncounted = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    Q_UNUSED(uncounted);
    if (!isPostgresUrl(location) && !makeOwnerOnly(location, error))
        return false;
    m_location = location;
    m_engine = isPostgresUrl(location) ? Engine::PostgreSQL : Engine::SQLite;
    m_instanceId = QStringLiteral("zelvo-service-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_connection = m_instanceId;
    if (!database().isOpen()) {
        if (error) {
            QMutexLocker locker(&m_statementsMutex);
            *error = m_openError;
        }
        close();
        return false;
    }
    return migrate(error);
}

bool ServiceDatabase::configure(QSqlDatabase &db, QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (m_engine == Engine::SQLite) {
        db.setDatabaseName(m_location);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!db.open())
            return fail(db.lastError().text());
        // Sorting in memory and a larger cache keep list queries (people nearby) off the disk.
        // The file is read, not mapped: a connection that finds another's commit unmaps its
        // whole mapping and maps it again, and with a connection per handler thread those
        // unmappings (each one flushing the page tables of every core the process runs on)
        // took writers' throughput down by a third. Unmapped, the people list serves 15%
        // (first pages) to 30% (deep pages) fewer requests.
        const char *pragmas[] = { "PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL",
            "PRAGMA temp_store=MEMORY", "PRAGMA cache_size=-32768", "PRAGMA mmap_size=0" };
        for (const char *pragma : pragmas) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromLatin1(pragma)))
                return fail(QStringLiteral("cannot set %1").arg(QString::fromLatin1(pragma)));
        }
        return true;
    }
    const QUrl url(m_location, QUrl::StrictMode);
    const QString dbName = url.path().mid(1);
    if (!url.isValid() || dbName.isEmpty() || dbName.contains(QLatin1Char('/')))
        return fail(QStringLiteral("--database wants postgresql://USER@HOST:PORT/DB"));
    const QUrlQuery query(url);
    const QString socketDir = query.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    db.setHostName(socketDir.isEmpty() ? url.host() : socketDir);
    if (url.port() > 0)
        db.setPort(url.port());
    db.setDatabaseName(dbName);
    db.setUserName(url.userName(QUrl::FullyDecoded));
    // A password is better kept in ~/.pgpass or PGPASSWORD, which libpq reads by itself.
    if (!url.password().isEmpty())
        db.setPassword(url.password(QUrl::FullyDecoded));
    // The application name tells the other instances which ones are alive (pg_stat_activity).
    db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=%1").arg(m_instanceId));
    if (!db.open())
        return fail(db.lastError().text());
    QSqlQuery setup(db);
    if (!setup.exec(QStringLiteral("SET TIME ZONE 'UTC'")) || !setup.exec(QStringLiteral("SET lock_timeout = '10s'"))
        || !setup.exec(QStringLiteral("SET client_min_messages = warning")))
        return fail(setup.lastError().text());
    return true;
}

QSqlDatabase ServiceDatabase::database()
{
    if (m_connection.isEmpty())
        return {};
    const QString name = threadConnectionName();
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name, false);
    QSqlDatabase db = QSqlDatabase::addDatabase(
        m_engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    QString error;
    if (!configure(db, &error)) {
        {
            QMutexLocker locker(&m_statementsMutex);
            m_openError = error;
        }
        std::fprintf(stderr, "zelvo-service: cannot open the database: %s\n", qPrintable(error));
        db.close();
    }
    return db;
}

QString ServiceDatabase::openExtraConnection(QString *error)
{
    const QString name = m_connection + QStringLiteral("-x") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            m_engine == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        ok = configure(db, error);
    }
    if (!ok) {
        QSqlDatabase::removeDatabase(name);
        return {};
    }
    return name;
}

void ServiceDatabase::close()
{
    if (m_connection.isEmpty())
        return;
    {
        QMutexLocker locker(&m_statementsMutex);
        m_statements.clear();
    }
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        if (!name.startsWith(m_connection + QStringLiteral("-t")))
            continue;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    m_connection.clear();
}

void ServiceDatabase::closeThreadConnection()
{
    if (m_connection.isEmpty())
        return;
    const QString name = threadConnectionName();
    if (!QSqlDatabase::contains(name))
        return;
    QHash<QString, Statement> statements;
    {
        QMutexLocker locker(&m_statementsMutex);
        statements = m_statements.take(name);
    }
    statements.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool ServiceDatabase::isOpen() const
{
    return !m_connection.isEmpty() && QSqlDatabase::database(threadConnectionName(), false).isOpen();
}

int ServiceDatabase::schemaVersion()
{
    // MAX over an empty table still gives one row, holding NULL, so a new file counts as version
    // 0. A failed query also ends as 0.
    const QVariant v = scalar(QStringLiteral("SELECT MAX(version) FROM schema_version"));
    return v.isValid() && !v.isNull() ? v.toInt() : 0;
}

bool ServiceDatabase::migrate(QString *error)
{
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const bool pg = isPostgres();
    if (pg) {
        if (!lock(MigrationLockKey))
            return fail(QStringLiteral("cannot take the migration lock"));
        // Creating the extension needs a database owner; a service running with fewer rights
        // finds it made already (the README's set-up does it).
        for (const char *extension : { "postgis", "btree_gist" }) {
            const QString name = QString::fromLatin1(extension);
            if (!scalar(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = ?"), { name }).isValid()
                && !exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS %1").arg(name))) {
                unlock(MigrationLockKey);
                return fail(QStringLiteral("the database has no %1 (as its owner: CREATE EXTENSION %1)").arg(name));
            }
        }
    }
    const bool ok = [&] {
        const QString created
            = pg ? QStringLiteral("CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)") : QStringLiteral("strftime('%s','now')");
        if (!exec(QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL, applied_time "
                                 "INTEGER NOT NULL DEFAULT (%1))")
                      .arg(created)))
            return fail(QStringLiteral("cannot create schema_version"));
        const auto &steps = migrations();
        for (int version = schemaVersion(); version < steps.size(); ++version) {
            if (!transaction())
                return fail(QStringLiteral("cannot begin migration"));
            bool stepOk = true;
            for (const QString &sql : steps.at(version)) {
                const QStringList statements = pg ? postgresStatements(sql) : QStringList { sql };
                for (const QString &statement : statements)
                    stepOk = stepOk && exec(statement).has_value();
            }
            if (pg) {
                for (const QString &statement : postgresExtras().value(version + 1))
                    stepOk = stepOk && exec(statement).has_value();
            }
            stepOk = stepOk
                && exec(QStringLiteral("INSERT INTO schema_version (version) VALUES (?)"), { version + 1 }).has_value();
            if (!stepOk || !commit()) {
                rollback();
                return fail(QStringLiteral("migration to version %1 failed").arg(version + 1));
            }
        }
        return true;
    }();
    if (pg)
        unlock(MigrationLockKey);
    return ok;
}

bool ServiceDatabase::takeWriterTurn()
{
    if (holdsWriter)
        return false;
    // Past the busy time-out something holds it wrongly: go on, and let SQLite's own lock
    // answer (busy) as it would without the turn.
    std::unique_lock lock(m_writerMutex);
    if (!m_writerFree.wait_for(lock, std::chrono::milliseconds(BusyTimeoutMs), [this] { return !m_writerBusy; }))
        return false;
    m_writerBusy = true;
    holdsWriter = true;
    return true;
}

void ServiceDatabase::endWriterTurn()
{
    if (!holdsWriter)
        return;
    holdsWriter = false;
    {
        std::lock_guard lock(m_writerMutex);
        m_writerBusy = false;
    }
    m_writerFree.notify_one();
}

std::optional<ServiceQuery> ServiceDatabase::exec(const QString &sql, const QVariantList &values)
{
    // On SQLite a change outside a transaction takes the writer's turn for itself.
    struct Turn {
        ServiceDatabase *db = nullptr;
        ~Turn()
        {
            if (db)
                db->endWriterTurn();
        }
    } turn;
    if (m_engine == Engine::SQLite && !holdsWriter && !inTransaction && isChange(sql) && takeWriterTurn())
        turn.db = this;
    return execStatement(sql, values);
}

std::optional<ServiceQuery> ServiceDatabase::execStatement(const QString &sql, const QVariantList &values)
{
    constexpr qsizetype MaxStatements = 512;
    QSqlDatabase db = database();
    if (brokenTransaction) {
        std::fprintf(stderr, "zelvo-service: statement refused: its transaction was lost with the connection\n");
        return std::nullopt;
    }
    const auto failed = [&](const QSqlQuery &query, const char *what) {
        const QSqlError error = query.lastError();
        const QString code = error.nativeErrorCode();
        if (m_engine == Engine::PostgreSQL ? (code == QLatin1String("40001") || code == QLatin1String("40P01"))
                                           : (code == QLatin1String("5") || code == QLatin1String("6")))
            lastRetryable = true;
        std::fprintf(stderr, "zelvo-service: %s: %s\n", what, qPrintable(error.text()));
        if (inTransaction)
            failedInTransaction = true;
        // A server that answers gives a SQLSTATE; none means the connection itself is gone
        // (the server restarted, say): open it again for the next statements.
        if (m_engine == Engine::PostgreSQL && code.isEmpty() && !connectionAlive(db))
            reconnect(db);
    };
    // Without values the statement runs as it is: PostgreSQL prepares only queries and
    // changes, not BEGIN, SET or the schema statements.
    if (values.isEmpty()) {
        auto query = std::make_shared<QSqlQuery>(db);
        if (!query->exec(sql)) {
            failed(*query, "statement failed");
            return std::nullopt;
        }
        return ServiceQuery(std::move(query), nullptr);
    }

    const QString connection = db.connectionName();
    std::shared_ptr<QSqlQuery> query;
    bool cached = false;
    {
        QMutexLocker locker(&m_statementsMutex);
        auto &statements = m_statements[connection];
        const auto found = statements.find(sql);
        if (found != statements.end() && found->lease.expired()) {
            query = found->query;
            cached = true;
        }
    }
    if (!cached) {
        query = std::make_shared<QSqlQuery>(db);
        if (!query->prepare(sql)) {
            failed(*query, "cannot prepare statement");
            return std::nullopt;
        }
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        query->bindValue(int(i), values.at(i));
    if (!query->exec()) {
        failed(*query, "statement failed");
        // A statement that failed may have lost its connection: prepare it afresh next time.
        QMutexLocker locker(&m_statementsMutex);
        m_statements[connection].remove(sql);
        return std::nullopt;
    }
    // The lease ends with the last copy the caller holds; the result is then let go, so a
    // kept statement holds no read open (SQLite) between runs.
    std::shared_ptr<void> lease(nullptr, [query](void *) { query->finish(); });
    QMutexLocker locker(&m_statementsMutex);
    auto &statements = m_statements[connection];
    const auto found = statements.find(sql);
    if (found != statements.end()) {
        if (cached || found->lease.expired())
            found->lease = lease;
    } else if (statements.size() < MaxStatements) {
        statements.insert(sql, Statement { query, lease });
    }
    return ServiceQuery(query, std::move(lease));
}

bool ServiceDatabase::takeRetryableFailure()
{
    return std::exchange(lastRetryable, false);
}

qint64 ServiceDatabase::insert(const QString &sql, const QVariantList &values)
{
    if (m_engine == Engine::PostgreSQL) {
        // No row ids there: the new row tells its own key.
        auto query = exec(sql + QStringLiteral(" RETURNING *"), values);
        if (!query || !query->next())
            return -1;
        const int column = query->record().indexOf(QStringLiteral("id"));
        return column < 0 ? 0 : query->value(column).toLongLong();
    }
    auto query = exec(sql, values);
    if (!query)
        return -1;
    const QVariant id = query->lastInsertId();
    return id.isValid() ? id.toLongLong() : -1;
}

// A failed statement and an empty result look alike to the caller. A NULL in the first row is
// different: it comes back as a valid QVariant that is null, which is why schemaVersion() tests
// for both.
QVariant ServiceDatabase::scalar(const QString &sql, const QVariantList &values)
{
    auto query = exec(sql, values);
    if (!query || !query->next())
        return {};
    return query->value(0);
}

bool ServiceDatabase::transaction(bool immediate)
{
    // Writers of this process take turns here, woken the moment the one before ends, instead
    // of sleeping in SQLite's busy handler and polling the lock.
    if (immediate && m_engine == Engine::SQLite)
        takeWriterTurn();
    const bool begun
        = exec(immediate && m_engine == Engine::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"))
              .has_value();
    if (!begun)
        endWriterTurn();
    inTransaction = begun;
    failedInTransaction = false;
    brokenTransaction = false;
    commitSteps.clear();
    return begun;
}

bool ServiceDatabase::atCommit(std::function<bool()> step)
{
    if (!inTransaction)
        return step();
    commitSteps.push_back(std::move(step));
    return true;
}

bool ServiceDatabase::commit()
{
    // In the order they were asked for; a step may not ask for further steps.
    bool stepFailed = false;
    for (const auto &step : std::exchange(commitSteps, {})) {
        if (brokenTransaction || (failedInTransaction && m_engine == Engine::PostgreSQL))
            break;
        if (!step()) {
            stepFailed = true;
            break;
        }
    }
    const bool broken = brokenTransaction;
    brokenTransaction = false;
    bool committed = false;
    if (broken) {
        // Nothing of it is left on the server.
    } else if (stepFailed || (m_engine == Engine::PostgreSQL && failedInTransaction)) {
        exec(QStringLiteral("ROLLBACK"));
    } else {
        committed = exec(QStringLiteral("COMMIT")).has_value();
        if (!committed && m_engine == Engine::SQLite)
            exec(QStringLiteral("ROLLBACK"));
    }
    inTransaction = false;
    failedInTransaction = false;
    endWriterTurn();
    return committed;
}

void ServiceDatabase::rollback()
{
    commitSteps.clear();
    const bool broken = brokenTransaction;
    brokenTransaction = false;
    if (!broken)
        exec(QStringLiteral("ROLLBACK"));
    inTransaction = false;
    failedInTransaction = false;
    endWriterTurn();
}

bool ServiceDatabase::connectionAlive(QSqlDatabase &db)
{
    QSqlQuery probe(db);
    // Inside a failed transaction the server refuses the probe, but with a SQLSTATE.
    return probe.exec(QStringLiteral("SELECT 1")) || !probe.lastError().nativeErrorCode().isEmpty();
}

void ServiceDatabase::reconnect(QSqlDatabase &db)
{
    {
        QMutexLocker locker(&m_statementsMutex);
        m_statements.remove(db.connectionName());
    }
    db.close();
    QString error;
    if (configure(db, &error))
        std::fprintf(stderr, "zelvo-service: the database connection was lost and is open again\n");
    else
        std::fprintf(stderr, "zelvo-service: the database connection was lost: %s\n", qPrintable(error));
    if (inTransaction)
        brokenTransaction = true;
}

QString ServiceDatabase::forUpdate(const QString &table) const
{
    if (m_engine != Engine::PostgreSQL)
        return {};
    return table.isEmpty() ? QStringLiteral(" FOR UPDATE") : QStringLiteral(" FOR UPDATE OF %1").arg(table);
}

bool ServiceDatabase::hasTable(const QString &name)
{
    return (m_engine == Engine::PostgreSQL
            ? scalar(QStringLiteral("SELECT 1 FROM pg_tables WHERE schemaname = current_schema() AND tablename = ?"),
                { name })
            : scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"), { name }))
        .isValid();
}

QString ServiceDatabase::emptyBlob() const
{
    return m_engine == Engine::PostgreSQL ? QStringLiteral("''::bytea") : QStringLiteral("X''");
}

QString ServiceDatabase::dateTimeOf(const QString &secondsExpression) const
{
    return m_engine == Engine::PostgreSQL
        ? QStringLiteral("to_char(to_timestamp(%1) AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')").arg(secondsExpression)
        : QStringLiteral("datetime(%1, 'unixepoch')").arg(secondsExpression);
}

bool ServiceDatabase::tryLock(qint64 key)
{
    if (m_engine != Engine::PostgreSQL)
        return true;
    return scalar(QStringLiteral("SELECT pg_try_advisory_lock(?)"), { key }).toBool();
}

bool ServiceDatabase::lock(qint64 key)
{
    if (m_engine != Engine::PostgreSQL)
        return true;
    return exec(QStringLiteral("SELECT pg_advisory_lock(?)"), { key }).has_value();
}

void ServiceDatabase::unlock(qint64 key)
{
    if (m_engine == Engine::PostgreSQL)
        exec(QStringLiteral("SELECT pg_advisory_unlock(?)"), { key });
}
