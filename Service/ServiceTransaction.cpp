#include "ServiceTransaction.h"

#include "ServiceDatabase.h"

ServiceTransaction::ServiceTransaction(ServiceDatabase &db)
    : m_db(db)
{
    // PostgreSQL takes row locks as the statements reach the rows (and the UPDATEs carry the
    // state they expect); SQLite has one writer, so take the write lock at once.
    m_active = m_db.transaction(true);
}

ServiceTransaction::~ServiceTransaction()
{
    rollback();
}

bool ServiceTransaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    return m_db.commit();
}

void ServiceTransaction::rollback()
{
    if (!m_active)
        return;
    m_db.rollback();
    m_active = false;
}
