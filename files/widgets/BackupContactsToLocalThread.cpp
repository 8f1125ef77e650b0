#include "files/widgets/BackupContactsToLocalThread.h"

#include "core/localdb/ContactCopy.h"

BackupContactsToLocalThread::BackupContactsToLocalThread(QList<Contact> contacts, LocalDb *database,
                                                         ProgressForm *progress, QObject *parent,
                                                         QHash<qint64, QString> sourceGroups)
    : ReportingThread(progress, parent)
    , m_contacts(std::move(contacts))
    , m_database(database)
    , m_sourceGroups(std::move(sourceGroups))
{
}

void BackupContactsToLocalThread::work()
{
    const QString status = tr("IDS_IMPORTING_CONTACTS_TO_LOCALDB");
    const ContactCopier::Result result =
        ContactCopier::run(m_contacts, m_sourceGroups, *m_database, [this, &status](qsizetype i, qsizetype n) {
            if (canceled())
                return false;
            progress(status, i, n, tr("Contacts:%1/%2").arg(i).arg(n));
            return true;
        });
    if (result.merged != 0)
        succeed(tr("IDS_SUC_IMPORT_%1_TO_LOCALDB_%2_MERGED").arg(result.copied - result.merged).arg(result.merged));
    else
        succeed(tr("IDS_SUC_IMPORT_%1_TO_LOCALDB").arg(result.copied));
}
