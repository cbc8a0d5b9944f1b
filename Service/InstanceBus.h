#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>

class ServiceDatabase;

// Events between the instances sharing one PostgreSQL database, over its LISTEN/NOTIFY on a
// connection of their own (no broker beside the database). An event sent inside a transaction
// leaves when it commits. On SQLite there is only ever one instance, and nothing is sent.
class InstanceBus : public QObject {
    Q_OBJECT
public:
    // NOTIFY carries at most 8000 bytes.
    static constexpr qsizetype MaxEventBytes = 7800;

    explicit InstanceBus(ServiceDatabase &db, QObject *parent = nullptr);
    ~InstanceBus() override;

    // Starts listening (PostgreSQL); answers false with `error` set when it cannot.
    bool start(QString *error);
    // Whether other instances may share the database.
    bool isShared() const;
    QString instanceId() const;

    // Checks the listening connection and opens it again when it was lost (the database
    // restarted, say); events sent meanwhile are missed, the notices stay for the next poll.
    void keepListening();

    // Sends `event` under `topic` to every other instance; answers whether it went out.
    bool publish(const QString &topic, const QJsonObject &event);
    void subscribe(const QString &topic, std::function<void(const QJsonObject &)> handler);

private:
    bool listen(QString *error);
    void stopListening();
    void received(const QString &name, const QVariant &payload);

    ServiceDatabase &m_db;
    QString m_listener; // the listening connection's name
    QHash<QString, std::function<void(const QJsonObject &)>> m_handlers;
};
