#pragma once

#include "ServiceFixture.h"

#include <QList>
#include <QString>

#include <memory>
#include <string>
#include <vector>

// For the benchmarks: the store and the number of zelvo-service instances from the command
// line, `--database sqlite|postgresql` (PostgreSQL: a database in the test session's cluster,
// so run them through scripts/with-test-session.sh), `--instances N` (default 1, all on
// that one database) and `--handler-threads N` (default: the service's, the cores), started
// as fixtures. `--instance-cpus K` runs instance i on CPUs i*K to i*K+K-1 only (with K handler
// threads unless told otherwise), as if each instance had a machine of K cores to itself;
// `--database-cpus LIST` (taskset's form, say 8-14) puts the benchmark's own load and the
// test session's PostgreSQL server on those CPUs, apart from the instances.
class ZVServiceInstances {
public:
    // Takes its options out of argc / argv, so the rest can go to Google Benchmark.
    ZVServiceInstances(int *argc, char **argv, bool dev = true, const QStringList &extraArgs = {});
    // The later instances stop first: the first one owns the database.
    ~ZVServiceInstances();
    ZVServiceInstances(const ZVServiceInstances &) = delete;
    ZVServiceInstances &operator=(const ZVServiceInstances &) = delete;

    bool isRunning() const;
    ZVServiceFixture &first() { return *m_instances.front(); }
    int count() const { return int(m_instances.size()); }
    quint16 port(int i) const { return m_instances[size_t(i % count())]->port(); }
    // "SQLite, 1 instance, 1 handler thread", "PostgreSQL, 4 instances, handler threads: the cores".
    QString describe() const;

private:
    void pinDatabaseSide(const QString &cpus);

    std::vector<std::unique_ptr<ZVServiceFixture>> m_instances;
    int m_handlerThreads = 0;
    int m_instanceCpus = 0;
    QString m_databaseCpus;
};

// One kept-alive HTTP/1.1 connection on a plain blocking socket: sends a request, reads one
// whole reply. Cheap enough on the client side for load runs from many threads.
class ZVBlockingConnection {
public:
    explicit ZVBlockingConnection(quint16 port);
    ~ZVBlockingConnection();
    ZVBlockingConnection(const ZVBlockingConnection &) = delete;
    ZVBlockingConnection &operator=(const ZVBlockingConnection &) = delete;

    // Answers the reply's HTTP status, or 0 when the connection failed.
    int exchange(const std::string &request);

    // A client POST with the common query (`token` as usertoken) and a form body.
    static std::string post(const QString &path, const QString &token, const QByteArray &body);

private:
    int m_fd = -1;
    std::string m_buffer;
};
