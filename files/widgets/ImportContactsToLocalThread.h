#pragma once

#include "ui/common/ReportingThread.h"

#include <QString>

class LocalDb;

// Imports a vCard (format 1) or CSV (format 2) file into a local database under the progress
// dialog, merging contacts by full name, all in one transaction.
class ImportContactsToLocalThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportContactsToLocalThread)

public:
    // `database` is not owned and must outlive the thread.
    ImportContactsToLocalThread(QString path, int format, LocalDb *database, ProgressForm *progress,
                                QObject *parent = nullptr);

protected:
    void work() override;

private:
    QString m_path;
    int m_format;
    LocalDb *m_database;
};
