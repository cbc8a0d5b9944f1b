/*
 * Carries out one customer service command per run and returns its exit code. The command line
 * settles which database to open, the stores are built on that one database object, and the
 * command then prints rows as tab-separated text or settles a dispute through the appointment
 * book. A refused command line gives 2, a database or command failure 1, success 0.
 */
#include "ServiceAdmin.h"

#include "AppointmentBook.h"
#include "InstanceBus.h"
#include "Ledger.h"
#include "NoticeQueue.h"
#include "PushChannel.h"
#include "ServiceClock.h"
#include "ServiceDatabase.h"
#include "UserStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

namespace {

// A tab or line break inside a value would break the columns for whoever reads the output, so each
// becomes a space and a row stays one line.
void printLine(const QStringList &fields)
{
    QStringList clean;
    for (QString f : fields) {
        f.replace(QLatin1Char('\t'), QLatin1Char(' '));
        f.replace(QLatin1Char('\n'), QLatin1Char(' '));
        f.replace(QLatin1Char('\r'), QLatin1Char(' '));
        clean << f;
    }
    std::fprintf(stdout, "%s\n", clean.join(QLatin1Char('\t')).toUtf8().constData());
}

// Prints the rows of `sql` with a header line of column names.
bool printQuery(ServiceDatabase &db, const QString &sql)
{
    auto q = db.exec(sql);
    if (!q)
        return false;
    // The column names are known before the first next(), so an empty result still prints its
    // header.
    const QSqlRecord record = q->record();
    QStringList header;
    for (int i = 0; i < record.count(); ++i)
        header << record.fieldName(i);
    printLine(header);
    while (q->next()) {
        QStringList row;
        for (int i = 0; i < record.count(); ++i)
            row << q->value(i).toString();
        printLine(row);
    }
    return true;
}

int usage()
{
    std::fprintf(stderr,
        "usage: zelvo-service admin [--data-dir DIR | --database URL] disputes | complaints | reports | settle EID "
        "REFUND\n");
    return 2;
}

} // namespace

int ServiceAdmin::run(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Set before AppDataLocation is asked for below, since Qt builds that path from the
    // application name.
    QCoreApplication::setApplicationName(QStringLiteral("zelvo-service"));
    QCommandLineParser parser;
    const QCommandLineOption dataOption(
        QStringLiteral("data-dir"), QStringLiteral("Folder of the database."), QStringLiteral("DIR"));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
        QStringLiteral("The service's PostgreSQL database instead of the folder's SQLite file."),
        QStringLiteral("URL"));
    parser.addOption(dataOption);
    parser.addOption(databaseOption);
    parser.addPositionalArgument(QStringLiteral("admin"), QStringLiteral("admin"));
    // parse() leaves an unknown option to the check below, where process() would print Qt's
    // message and exit. A refund of -5 reads as an option too and ends in usage().
    parser.parse(app.arguments());
    QStringList args = parser.positionalArguments();
    if (!parser.unknownOptionNames().isEmpty() || args.size() < 2 || args.at(0) != QLatin1String("admin"))
        return usage();
    args.removeFirst();

    QString dataDir = parser.value(dataOption);
    if (dataDir.isEmpty()) {
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (dataDir.isEmpty())
            dataDir = QDir::homePath() + QStringLiteral("/.local/share/zelvo-service");
    }
    QString location = parser.value(databaseOption);
    // open() takes any text without a PostgreSQL prefix as an SQLite path and creates the file, so
    // a mistyped URL has to stop here.
    if (!location.isEmpty() && !ServiceDatabase::isPostgresUrl(location)) {
        std::fprintf(stderr, "zelvo-service admin: --database wants postgresql://USER@HOST:PORT/DB\n");
        return 2;
    }
    if (location.isEmpty()) {
        location = QDir(dataDir).filePath(QStringLiteral("zelvo.sqlite"));
        // open() would create and migrate a missing file, and a wrong folder would then look like
        // a service without disputes.
        if (!QFile::exists(location)) {
            std::fprintf(stderr, "zelvo-service admin: no database in %s\n", qPrintable(dataDir));
            return 1;
        }
    }
    // Declared before the stores that take it, so it is destroyed after them.
    ServiceDatabase db;
    QString error;
    if (!db.open(location, &error)) {
        std::fprintf(stderr, "zelvo-service admin: cannot open database: %s\n", qPrintable(error));
        return 1;
    }
    ServiceClock clock;
    UserStore users(db, clock);
    // Not attached: a notice reaches an open channel only through the running instances'
    // bus (PostgreSQL), else it waits for the user's next poll.
    PushChannel push(db, clock);
    InstanceBus bus(db);
    push.setBus(&bus);
    NoticeQueue notices(db, clock, push);
    Ledger ledger(db, clock);
    AppointmentBook book(db, clock, ledger, users, notices);

    const QString command = args.at(0);
    if (command == QLatin1String("disputes") && args.size() == 1) {
        // Times are stored in milliseconds and dateTimeOf wants seconds; the integer division
        // drops the rest, so 5999 becomes 5. The eid column is the number that settle takes.
        return printQuery(db,
                   QStringLiteral("SELECT id AS eid, uid_ask, uid_recv, coins, back_coins, back_content, "
                                  "answer_content, %1 AS since FROM appointments WHERE state = '6' ORDER BY id")
                       .arg(db.dateTimeOf(QStringLiteral("update_time / 1000"))))
            ? 0
            : 1;
    }
    if (command == QLatin1String("complaints") && args.size() == 1) {
        return printQuery(db,
                   QStringLiteral("SELECT id, eid, uid, complainer, content, %1 AS time FROM complaints ORDER BY id")
                       .arg(db.dateTimeOf(QStringLiteral("create_time / 1000"))))
            ? 0
            : 1;
    }
    if (command == QLatin1String("reports") && args.size() == 1) {
        if (!db.hasTable(QStringLiteral("reports"))) {
            std::fprintf(stdout, "no reports\n");
            return 0;
        }
        return printQuery(db, QStringLiteral("SELECT * FROM reports ORDER BY id")) ? 0 : 1;
    }
    if (command == QLatin1String("settle") && args.size() == 3) {
        // The id must be a whole number above zero. The refund goes on as text, and a refusal by
        // settleDispute comes back in r.info.
        const auto eid = AppointmentBook::wholeCoins(args.at(1));
        if (!eid || *eid <= 0)
            return usage();
        const auto r = book.settleDispute(*eid, args.at(2));
        if (!r.ok()) {
            std::fprintf(stderr, "zelvo-service admin: %s\n", r.info.toUtf8().constData());
            return 1;
        }
        std::fprintf(stdout, "settled %lld: back %lld, receiver %lld, fee %lld\n", static_cast<long long>(*eid),
            static_cast<long long>(r.appointment.value(QStringLiteral("back_coins")).toInteger()),
            static_cast<long long>(r.appointment.value(QStringLiteral("recv_user_coins")).toInteger()),
            static_cast<long long>(r.appointment.value(QStringLiteral("zelvo_coins")).toInteger()));
        return 0;
    }
    // Reached by an unknown command and by a known one with the wrong number of arguments, such as
    // disputes 5, after the database was opened.
    return usage();
}
