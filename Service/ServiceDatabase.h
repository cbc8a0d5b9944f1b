#pragma once

#include <QHash>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// A query's result as ServiceDatabase::exec hands it out. While one is held, the prepared
// statement behind it is not reused for another run.
class ServiceQuery {
public:
    ServiceQuery(std::shared_ptr<QSqlQuery> query, std::shared_ptr<void> lease)
        : m_query(std::move(query))
        , m_lease(std::move(lease))
    {
    }

    bool next() { return m_query->next(); }
    QVariant value(int index) const { return m_query->value(index); }
    void finish() { m_query->finish(); }
    int numRowsAffected() const { return m_query->numRowsAffected(); }
    QSqlRecord record() const { return m_query->record(); }
    QVariant lastInsertId() const { return m_query->lastInsertId(); }
    operator const QSqlQuery &() const { return *m_query; }

private:
    std::shared_ptr<QSqlQuery> m_query;
    std::shared_ptr<void> m_lease;
};

// The service's store: a SQLite file (WAL journal, foreign keys on) by default, or a
// PostgreSQL database named by a postgresql:// URL. The schema is brought up to date by
// numbered migrations at start. Every statement runs with bound values only.
//
// Each thread that touches the store gets its own connection (QtSql connections belong to
// the thread that opened them), made on first use from the same settings, so handlers on
// several threads never share one.
class ServiceDatabase {
public:
    enum class Engine { SQLite, PostgreSQL };

    ServiceDatabase() = default;
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;

    // `location`: a file path (SQLite) or postgresql://USER[:PASSWORD]@HOST[:PORT]/DB
    // (`?host=/socket/folder` for a Unix socket).
    bool open(const QString &location, QString *error);
    void close();
    bool isOpen() const;
    static bool isPostgresUrl(const QString &location);

    // Names this process on the database (its connections' application name).
    QString instanceId() const { return m_instanceId; }
    Engine engine() const { return m_engine; }
    bool isPostgres() const { return m_engine == Engine::PostgreSQL; }

    int schemaVersion();

    // Runs `sql` with the values bound in order; none on failure (logged without values).
    // Statements with values are prepared once per connection and kept (at most a few hundred
    // texts): on PostgreSQL that spares the PREPARE and DEALLOCATE round trips of each run.
    std::optional<ServiceQuery> exec(const QString &sql, const QVariantList &values = {});
    // Runs an INSERT and answers the new row's id (0 for a table without one), or -1.
    qint64 insert(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // One transaction of the calling thread's connection; its statements are the ones this
    // thread runs until commit() or rollback(). `immediate`: SQLite takes the write lock at
    // once (BEGIN IMMEDIATE), so that of two writers on other threads or processes the second
    // waits (the busy time-out) instead of failing when it first read from an older snapshot;
    // every transaction here writes. commit() answers false, and nothing is kept, when any
    // statement of the transaction failed on PostgreSQL or its connection was lost.
    bool transaction(bool immediate = true);
    bool commit();
    void rollback();
    // Runs `step` as the last statement of this thread's transaction, right before its COMMIT
    // (at once outside one). For a row every transaction writes (the fee account): its row
    // lock is then held only for the COMMIT, not for the whole transaction. A step that fails
    // makes the transaction roll back, and commit() answer false.
    bool atCommit(std::function<bool()> step);
    // Whether a statement of this thread failed, since the last call, by losing a race that a
    // second try may win (PostgreSQL: a deadlock or a serialization failure; SQLite: the file
    // was busy); clears it.
    bool takeRetryableFailure();

    // The dialect where the two engines differ.
    // Takes the rows a SELECT reads for the rest of the transaction (PostgreSQL); SQLite has
    // only one writer at a time anyway. `table` names the alias locked in a join.
    QString forUpdate(const QString &table = {}) const;
    bool hasTable(const QString &name);
    // An empty blob literal.
    QString emptyBlob() const;
    // Seconds since 1970 as a readable UTC date-time, for the admin listings.
    QString dateTimeOf(const QString &secondsExpression) const;

    // A lock on `key` across every instance on this database, held by this connection until
    // released or closed (PostgreSQL advisory lock). SQLite has one instance: always true.
    bool tryLock(qint64 key);
    bool lock(qint64 key);
    void unlock(qint64 key);

    // The connection of the calling thread (made on first use).
    QSqlDatabase database();
    // Closes the calling thread's connection and its prepared statements, as the thread ends
    // (a connection is only ever used, and closed, by the thread that made it).
    void closeThreadConnection();
    // A new connection with the same settings, not tied to a thread's slot (the caller
    // removes it with QSqlDatabase::removeDatabase). Empty on failure.
    QString openExtraConnection(QString *error);

private:
    bool configure(QSqlDatabase &db, QString *error);
    static bool connectionAlive(QSqlDatabase &db);
    void reconnect(QSqlDatabase &db);
    bool migrate(QString *error);
    QString threadConnectionName() const;
    std::optional<ServiceQuery> execStatement(const QString &sql, const QVariantList &values);
    // SQLite: one writer of this process at a time (false: not taken, already held or waited
    // out). endWriterTurn() is a no-op for a thread that holds none.
    bool takeWriterTurn();
    void endWriterTurn();

    struct Statement {
        std::shared_ptr<QSqlQuery> query;
        std::weak_ptr<void> lease;
    };
    // How long a SQLite writer waits for the lock (another process's) or for its turn.
    static constexpr int BusyTimeoutMs = 5000;
    std::mutex m_writerMutex;
    std::condition_variable m_writerFree;
    bool m_writerBusy = false; // under m_writerMutex
    QMutex m_statementsMutex;
    QHash<QString, QHash<QString, Statement>> m_statements; // connection -> SQL -> prepared

    Engine m_engine = Engine::SQLite;
    QString m_connection; // prefix of the per-thread connection names
    QString m_location;
    QString m_instanceId;
    QString m_openError; // under m_statementsMutex
};
