#pragma once

#include "core/model/Contact.h"
#include "ui/common/ReportingThread.h"

#include <QList>
#include <QString>

// Writes contacts to a file under the progress dialog. Format codes: 1 vCard, 2 CSV, 3 text,
// 4 HTML (a ".doc" path gives the Word page, which is the same HTML), 6 PDF (printed cards).
class ExportToFileThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExportToFileThread)

public:
    ExportToFileThread(QList<Contact> contacts, int format, QString path, ProgressForm *progress,
                       QObject *parent = nullptr);

    // The file written (HTML and Word pages sit in a folder of their own); empty until success.
    [[nodiscard]] QString writtenPath() const { return m_writtenPath; }

protected:
    void work() override;

private:
    QList<Contact> m_contacts;
    int m_format;
    QString m_path;
    QString m_writtenPath;
};
