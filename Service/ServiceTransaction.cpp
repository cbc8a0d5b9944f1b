#include "ServiceTransaction.h"

#include "ServiceDatabase.h"

ServiceTransaction::ServiceTransaction(ServiceDatabase &db)
    : m_db(db)
{
    // PostgreSQL takes row locks as the statements reach the rows (and the UPDATEs carry the
    // state they expect); SQLite has one writer, so take the write lock at once.
    m_active = m_db.exec(m_db.isPostgres() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")).has_value();
}

ServiceTransaction::~ServiceTransaction()
{
    rollback();
}

bool ServiceTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_db.exec(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void ServiceTransaction::rollback()
{
    if (!m_active)
        return;
    m_db.exec(QStringLiteral("ROLLBACK"));
    m_active = false;
}
