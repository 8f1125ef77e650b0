#pragma once

#include "core/model/Contact.h"
#include "ui/common/ReportingThread.h"

#include <QList>
#include <QString>

#include <memory>

class LocalDb;

// Writes contacts to a file under the progress dialog. Format codes: 1 vCard, 2 CSV, 3 text,
// 4 HTML (a ".doc" path gives the Word page, which is the same HTML), 6 PDF (printed cards).
class ExportToFileThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportToFileThread)

public:
    ExportToFileThread(QList<Contact> contacts, int format, QString path, ProgressForm *progress,
                       QObject *parent = nullptr);
    // The contacts of `source` (of one group when `groupId` is not 0), read one at a time as
    // they are written. The thread holds `source` while it runs; nothing else may use it meanwhile.
    ExportToFileThread(std::shared_ptr<LocalDb> source, qint64 groupId, int format, QString path,
                       ProgressForm *progress, QObject *parent = nullptr);

    // The file written (HTML and Word pages sit in a folder of their own); empty until success.
    [[nodiscard]] QString writtenPath() const { return m_writtenPath; }

protected:
    void work() override;

private:
    QList<Contact> m_contacts;
    std::shared_ptr<LocalDb> m_source; // when set, read instead of m_contacts
    qint64 m_groupId = 0;
    int m_format;
    QString m_path;
    QString m_writtenPath;
};
