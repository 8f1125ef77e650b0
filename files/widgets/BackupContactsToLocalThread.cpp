/*
 * Runs a contact copy into the local database on the worker thread with ContactCopier. The source
 * is either the list held in m_contacts or the database in m_source, which work chooses by whether
 * m_source is set. Progress and cancel share one callback, and the result picks the success
 * message.
 */
#include "files/widgets/BackupContactsToLocalThread.h"

#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"

BackupContactsToLocalThread::BackupContactsToLocalThread(QList<Contact> contacts, LocalDb *database,
                                                         ProgressForm *progress, QObject *parent,
                                                         QHash<qint64, QString> sourceGroups)
    : ReportingThread(progress, parent)
    , m_contacts(std::move(contacts))
    , m_database(database)
    , m_sourceGroups(std::move(sourceGroups))
{
}

BackupContactsToLocalThread::BackupContactsToLocalThread(std::shared_ptr<LocalDb> source, qint64 groupId,
                                                         LocalDb *database, ProgressForm *progress, QObject *parent)
    : ReportingThread(progress, parent)
    , m_database(database)
    , m_source(std::move(source))
    , m_groupId(groupId)
{
}

void BackupContactsToLocalThread::work()
{
    const QString status = tr("IDS_IMPORTING_CONTACTS_TO_LOCALDB");
    // Returning false once canceled tells the copier to stop; otherwise it reports i of n to the
    // progress dialog.
    const ContactCopier::Progress report = [this, &status](qsizetype i, qsizetype n) {
        if (canceled())
            return false;
        progress(status, i, n, tr("Contacts:%1/%2").arg(i).arg(n));
        return true;
    };
    const ContactCopier::Result result = m_source ? ContactCopier::run(*m_source, m_groupId, *m_database, report)
                                                  : ContactCopier::run(m_contacts, m_sourceGroups, *m_database, report);
    // copied includes merged contacts: 10 copied with 3 merged reports 7 new and 3 merged.
    if (result.merged != 0)
        succeed(tr("IDS_SUC_IMPORT_%1_TO_LOCALDB_%2_MERGED").arg(result.copied - result.merged).arg(result.merged));
    else
        succeed(tr("IDS_SUC_IMPORT_%1_TO_LOCALDB").arg(result.copied));
}
