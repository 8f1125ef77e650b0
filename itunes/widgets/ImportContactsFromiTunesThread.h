#pragma once

#include "ui/common/ReportingThread.h"

#include <QDir>

class LocalDb;

// Imports the contacts of an iPhone backup into a local database under the progress dialog:
// reading the backup covers 0 to 50 percent, merging into the database 50 to 100. The work is
// ItunesContactImporter's; this thread only reports it. Run it through TaskRunner:
//
//     TaskRunner task(this, QString());
//     ImportContactsFromiTunesThread worker(info.dir, db.get(), task.form());
//     task.run(worker);
class ImportContactsFromiTunesThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportContactsFromiTunesThread)

public:
    // `db` is not owned and must outlive the thread.
    ImportContactsFromiTunesThread(QDir backupDir, LocalDb *db, ProgressForm *progress, QObject *parent = nullptr);

    // After a successful run.
    [[nodiscard]] qsizetype imported() const { return m_imported; }
    [[nodiscard]] qsizetype merged() const { return m_merged; }

protected:
    void work() override;

private:
    QDir m_backupDir;
    LocalDb *m_db;
    qsizetype m_imported = 0;
    qsizetype m_merged = 0;
};
