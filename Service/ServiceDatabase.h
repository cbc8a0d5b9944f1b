#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <optional>

// The service's SQLite file: WAL journal, foreign keys on, and the schema brought up to date
// by numbered migrations at start. Every statement runs with bound values only.
class ServiceDatabase {
public:
    ServiceDatabase() = default;
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;

    bool open(const QString &filePath, QString *error);
    void close();
    bool isOpen() const;

    int schemaVersion();

    // Runs `sql` with the values bound in order; none on failure (logged without values).
    std::optional<QSqlQuery> exec(const QString &sql, const QVariantList &values = {});
    // Runs an INSERT and answers the new row id, or -1.
    qint64 insert(const QString &sql, const QVariantList &values = {});
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    bool transaction();
    bool commit();
    void rollback();

private:
    bool migrate(QString *error);

    QString m_connection;
};
