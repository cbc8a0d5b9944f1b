/*
 * Finds the region database file and reads provinces and cities from it. Both loaders pass their
 * SQL and two column names to select(), which looks up the path anew, opens a connection of its
 * own, copies the rows into JSON objects and closes everything again. The only state kept between
 * calls is the override path and a counter for connection names.
 */
#include "ZVRegionDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <atomic>

namespace {

QString &overridePath()
{
    static QString path;
    return path;
}

QString searchDefault()
{
    const QDir app(QCoreApplication::applicationDirPath());
    const QStringList candidates = {
        app.filePath(QStringLiteral("zone")),
        app.filePath(QStringLiteral("../share/zelvo/zone")),
        app.filePath(QStringLiteral("../Resources/zone")),
        app.filePath(QStringLiteral("../../Resources/zone")),
    };
    // The order of the list is the order of preference; a folder of the same name does not count
    // as a match.
    for (const QString &c : candidates)
        if (QFileInfo(c).isFile())
            return QDir::cleanPath(c);
    return {};
}

// Runs one SELECT on a fresh read-only connection and copies two text columns of each row.
bool select(const QString &sql, const QVariantList &binds, const QString &nameColumn, const QString &keyColumn,
    QList<QJsonObject> *rows)
{
    rows->clear();
    const QString path = ZVRegionDatabase::databasePath();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    static std::atomic<int> counter { 0 };
    // Qt keeps connections in a global table by name, and adding a name twice replaces the earlier
    // connection. The atomic counter gives every query its own.
    const QString connection = QStringLiteral("zv-zone-%1").arg(counter++);
    bool ok = false;
    {
        // The database and query objects live only in this block: both must be gone before
        // removeDatabase(), which otherwise warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            query.setForwardOnly(true);
            ok = query.prepare(sql);
            // Values fill the question marks in list order.
            for (const QVariant &v : binds)
                query.addBindValue(v);
            ok = ok && query.exec();
            if (ok) {
                const QSqlRecord record = query.record();
                const int name = record.indexOf(nameColumn);
                const int key = record.indexOf(keyColumn);
                // A missing column fails the load rather than yielding rows of empty texts.
                ok = name >= 0 && key >= 0;
                while (ok && query.next())
                    rows->append(QJsonObject {
                        { nameColumn, query.value(name).toString() }, { keyColumn, query.value(key).toString() } });
                // next() returns false both at the end and on a read error; only the query's last
                // error tells them apart.
                ok = ok && !query.lastError().isValid();
            }
            query.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    // Rows read before a failure are dropped, so callers never get a partial list.
    if (!ok)
        rows->clear();
    return ok;
}

} // namespace

QString ZVRegionDatabase::databasePath()
{
    return overridePath().isEmpty() ? searchDefault() : overridePath();
}

void ZVRegionDatabase::setDatabasePath(const QString &path)
{
    overridePath() = path;
}

bool ZVRegionDatabase::loadProvinces(QList<QJsonObject> *rows)
{
    return select(
        QStringLiteral("SELECT * FROM T_Province"), {}, QStringLiteral("ProName"), QStringLiteral("ProSort"), rows);
}

bool ZVRegionDatabase::loadCities(const QString &provinceKey, QList<QJsonObject> *rows)
{
    return select(QStringLiteral("SELECT * FROM T_City WHERE ProID = ?"), { provinceKey }, QStringLiteral("CityName"),
        QStringLiteral("CitySort"), rows);
}
