// Builds the read-only region database "zone" from its text source: zv-make-zone SOURCE OUTPUT
// Lines "KEY NAME" at the left margin are provinces, indented lines their cities; '#' starts a comment.
// The file is written next to OUTPUT and renamed into place, so a failed run never leaves half a database.
#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// Both fields stay text as read; a key must parse as a number, but is never converted, so a
// leading zero survives into the database.
struct City {
    QString key;
    QString name;
};
struct Province {
    QString key;
    QString name;
    QList<City> cities;
};

// Returns the exit code as well as printing, so main can report and leave in one statement.
int fail(const QString &message)
{
    std::fprintf(stderr, "zv-make-zone: %s\n", qPrintable(message));
    return 1;
}

// Fills provinces in source order and stops at the first bad line, with its number in error;
// entries read before that line stay in the list. A source with no entries still returns true, so
// main checks for an empty list itself.
bool parse(const QString &path, QList<Province> &provinces, QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read %1").arg(path);
        return false;
    }
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QSet<QString> keys;
    int lineNo = 0;
    while (!in.atEnd()) {
        const QString raw = in.readLine();
        ++lineNo;
        // The trimmed copy is what gets split; raw is kept because its first character decides
        // between province and city.
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Only the first space splits, so "1101 North Bay" gives key "1101" and name "North Bay".
        // With no space, left(-1) returns the whole line and the check below rejects it.
        const qsizetype space = line.indexOf(u' ');
        const QString key = line.left(space);
        const QString name = space < 0 ? QString() : line.mid(space + 1).trimmed();
        bool numeric = false;
        key.toLongLong(&numeric);
        if (space < 0 || name.isEmpty() || !numeric) {
            error = QStringLiteral("line %1: expected \"KEY NAME\"").arg(lineNo);
            return false;
        }
        // One set covers provinces and cities together, which is stricter than the schema, where
        // UNIQUE applies to each table separately. Keys compare as text, so "01" and "1" differ.
        if (keys.contains(key)) {
            error = QStringLiteral("line %1: key %2 used twice").arg(lineNo).arg(key);
            return false;
        }
        keys.insert(key);
        // raw has a first character here, since blank lines were skipped above.
        const bool indented = raw.front().isSpace();
        if (!indented) {
            provinces.append({ key, name, {} });
            continue;
        }
        if (provinces.isEmpty()) {
            error = QStringLiteral("line %1: a city before any province").arg(lineNo);
            return false;
        }
        // A city belongs to the latest province above it; the key only confirms this by its first
        // two characters. Under province 1100, city 1101 passes and 1201 is an error.
        if (key.left(2) != provinces.last().key.left(2)) {
            error = QStringLiteral("line %1: city %2 does not belong to province %3")
                        .arg(lineNo)
                        .arg(key, provinces.last().key);
            return false;
        }
        provinces.last().cities.append({ key, name });
    }
    return true;
}

bool write(const QString &path, const QList<Province> &provinces, QString &error)
{
    const QString connection = QStringLiteral("zv-make-zone");
    bool ok = false;
    {
        // The inner block makes db and the queries go out of scope before removeDatabase, which
        // needs the connection to be no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            const char *schema[] = {
                "PRAGMA journal_mode = OFF",
                "CREATE TABLE T_Province (ProID INTEGER PRIMARY KEY, ProName TEXT NOT NULL, ProSort TEXT NOT NULL "
                "UNIQUE)",
                "CREATE TABLE T_City (CityID INTEGER PRIMARY KEY, CityName TEXT NOT NULL, ProID TEXT NOT NULL "
                "REFERENCES T_Province(ProSort), CitySort TEXT NOT NULL UNIQUE)",
                "CREATE INDEX T_City_ProID ON T_City(ProID)",
            };
            ok = db.transaction();
            for (const char *statement : schema)
                ok = ok && q.exec(QString::fromLatin1(statement));
            // Each insert is prepared once and rebound for every row; values bind by position, so
            // their order must follow the column list.
            QSqlQuery pro(db), city(db);
            ok = ok && pro.prepare(QStringLiteral("INSERT INTO T_Province (ProName, ProSort) VALUES (?, ?)"));
            ok = ok && city.prepare(QStringLiteral("INSERT INTO T_City (CityName, ProID, CitySort) VALUES (?, ?, ?)"));
            for (const Province &p : provinces) {
                if (!ok)
                    break;
                pro.addBindValue(p.name);
                pro.addBindValue(p.key);
                ok = pro.exec();
                for (const City &c : p.cities) {
                    city.addBindValue(c.name);
                    // The city's ProID holds the province's key, matching ProSort, and not the
                    // integer ProID of T_Province.
                    city.addBindValue(p.key);
                    city.addBindValue(c.key);
                    ok = ok && city.exec();
                }
            }
            if (ok)
                ok = db.commit();
            // Any of the four objects may have failed, so their texts are joined, before the
            // queries are finished and the connection closed.
            if (!ok)
                error = q.lastError().text() + pro.lastError().text() + city.lastError().text() + db.lastError().text();
            pro.finish();
            city.finish();
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return fail(QStringLiteral("usage: zv-make-zone SOURCE OUTPUT"));
    QList<Province> provinces;
    QString error;
    if (!parse(args[1], provinces, error))
        return fail(error);
    if (provinces.isEmpty())
        return fail(QStringLiteral("no provinces in %1").arg(args[1]));

    const QString output = args[2];
    const QString temp = output + QStringLiteral(".tmp");
    // A leftover temporary file would already contain the tables and make CREATE TABLE fail.
    QFile::remove(temp);
    if (!write(temp, provinces, error)) {
        QFile::remove(temp);
        return fail(error);
    }
    // QFile::rename does not overwrite an existing file, so the old database goes first, and only
    // once the new one is complete.
    QFile::remove(output);
    if (!QFile::rename(temp, output))
        return fail(QStringLiteral("cannot move the database to %1").arg(output));
    return 0;
}
