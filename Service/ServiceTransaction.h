#pragma once

class ServiceDatabase;

// One write transaction, taken with BEGIN IMMEDIATE on SQLite so that a second writer (another
// request, or the admin command on the same file) waits instead of failing half-way; a plain
// BEGIN on PostgreSQL, where writers lock rows. Rolled back unless committed.
class ServiceTransaction {
public:
    explicit ServiceTransaction(ServiceDatabase &db);
    ~ServiceTransaction();
    ServiceTransaction(const ServiceTransaction &) = delete;
    ServiceTransaction &operator=(const ServiceTransaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    ServiceDatabase &m_db;
    bool m_active = false;
};
