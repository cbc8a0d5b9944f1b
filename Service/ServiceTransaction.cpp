/*
 * Ties a database transaction to a scope: the constructor begins it, and the destructor rolls back
 * whatever commit() has not closed.
 */
#include "ServiceTransaction.h"

#include "ServiceDatabase.h"

ServiceTransaction::ServiceTransaction(ServiceDatabase &db)
    : m_db(db)
{
    m_active = m_db.exec(QStringLiteral("BEGIN IMMEDIATE")).has_value();
}

ServiceTransaction::~ServiceTransaction()
{
    rollback();
}

bool ServiceTransaction::commit()
{
    if (!m_active)
        return false;
    // A failed COMMIT can leave the transaction open, so it is rolled back explicitly.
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
