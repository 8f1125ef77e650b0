#pragma once

#include "core/model/Contact.h"
#include "ui/common/ReportingThread.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

class LocalDb;

// Copies contacts into a local database under the progress dialog, merging by full name, in one
// transaction: contacts the caller holds (a selection), or those of a whole database or group,
// read one at a time by the worker. A cancel keeps what was copied before it; an error keeps
// nothing of the run.
class BackupContactsToLocalThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackupContactsToLocalThread)

public:
    // `database` is not owned and must outlive the thread. `sourceGroups` names the groups of
    // the database the contacts come from (id -> name), so memberships arrive by name.
    BackupContactsToLocalThread(QList<Contact> contacts, LocalDb *database, ProgressForm *progress,
                                QObject *parent = nullptr, QHash<qint64, QString> sourceGroups = {});
    // The contacts of `source` (of one group when `groupId` is not 0). The thread holds `source`
    // while it runs; nothing else may use it meanwhile.
    BackupContactsToLocalThread(std::shared_ptr<LocalDb> source, qint64 groupId, LocalDb *database,
                                ProgressForm *progress, QObject *parent = nullptr);

protected:
    void work() override;

private:
    QList<Contact> m_contacts;
    LocalDb *m_database;
    QHash<qint64, QString> m_sourceGroups;
    std::shared_ptr<LocalDb> m_source; // when set, read instead of m_contacts
    qint64 m_groupId = 0;
};
