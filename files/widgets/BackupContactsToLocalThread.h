#pragma once

#include "core/model/Contact.h"
#include "ui/common/ReportingThread.h"

#include <QHash>
#include <QList>
#include <QString>

class LocalDb;

// Copies contacts the caller holds (a device's, another database's, a selection) into a local
// database under the progress dialog, merging by full name, in one transaction. A cancel keeps
// what was copied before it; an error keeps nothing of the run.
class BackupContactsToLocalThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupContactsToLocalThread)

public:
    // `database` is not owned and must outlive the thread. `sourceGroups` names the groups of
    // the database the contacts come from (id -> name), so memberships arrive by name.
    BackupContactsToLocalThread(QList<Contact> contacts, LocalDb *database, ProgressForm *progress,
                                QObject *parent = nullptr, QHash<qint64, QString> sourceGroups = {});

protected:
    void work() override;

private:
    QList<Contact> m_contacts;
    LocalDb *m_database;
    QHash<qint64, QString> m_sourceGroups;
};
