#include "files/export/ContactSource.h"

#include "core/localdb/LocalDb.h"

LocalDbContactSource::LocalDbContactSource(LocalDb &db, qint64 groupId)
    : m_db(db)
{
    // List rows carry no picture bytes: only the ids are kept, the full contact is loaded later.
    const QList<ContactSummary> rows = db.listContactSummaries(groupId, QString());
    m_ids.reserve(rows.size());
    for (const ContactSummary &row : rows)
        m_ids.append(row.id());
}

Contact LocalDbContactSource::contactAt(qsizetype index)
{
    return m_db.loadContact(m_ids.at(index));
}
