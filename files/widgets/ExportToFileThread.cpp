/*
 * Exports contacts to a file on the worker thread with ContactFileExporter. The contacts come
 * either from the list given to the constructor or from a LocalDb read one contact at a time. work
 * checks the format code, picks the matching ContactSource and runs the exporter with a callback
 * that both reports progress and carries a cancel. It then reports the count and keeps the written
 * path.
 */
#include "files/widgets/ExportToFileThread.h"

#include "files/export/ContactFileExporter.h"
#include "files/export/ContactSource.h"
#include "files/export/ExportFormat.h"

#include <QFileInfo>

#include <optional>

ExportToFileThread::ExportToFileThread(QList<Contact> contacts, int format, QString path, ProgressForm *progress,
                                       QObject *parent)
    : ReportingThread(progress, parent)
    , m_contacts(std::move(contacts))
    , m_format(format)
    , m_path(std::move(path))
{
}

ExportToFileThread::ExportToFileThread(std::shared_ptr<LocalDb> source, qint64 groupId, int format, QString path,
                                       ProgressForm *progress, QObject *parent)
    : ReportingThread(progress, parent)
    , m_source(std::move(source))
    , m_groupId(groupId)
    , m_format(format)
    , m_path(std::move(path))
{
}

void ExportToFileThread::work()
{
    // Codes 1 to 4 as the window passes them; 6, PDF, prints the cards off the GUI thread.
    if ((m_format < int(ExportFormat::VCard) || m_format > int(ExportFormat::Html)) && m_format != int(ExportFormat::Pdf)) {
        fail(tr("Unknown export format %1.").arg(m_format));
        return;
    }
    ExportFormat format = ExportFormat(m_format);
    // Html written to a file ending in .doc, in any case such as "List.DOC", is exported as Word.
    if (format == ExportFormat::Html && QFileInfo(m_path).suffix().compare(u"doc", Qt::CaseInsensitive) == 0)
        format = ExportFormat::Word;

    const QString status = tr("IDS_EXPORTING_CONTACTS_TO_FILE");
    ContactListSource listed(m_contacts);
    // optional so the database source is built only when one was given; listed exists either way
    // and is empty in that case.
    std::optional<LocalDbContactSource> read;
    if (m_source)
        read.emplace(*m_source, m_groupId); // lists the ids only; each contact is read when written
    ContactSource &source = read ? static_cast<ContactSource &>(*read) : listed;
    const auto result = ContactFileExporter::run(source, format, m_path, [this, &status](qsizetype i, qsizetype n) {
        // false from here tells the exporter to stop.
        if (canceled())
            return false;
        progress(status, i, n, tr("Contacts:%1/%2").arg(i).arg(n));
        return true;
    });
    if (result.canceled)
        return; // the user closed the dialog: nothing to report, nothing written
    // Keeps the path the exporter reports rather than m_path.
    m_writtenPath = result.path;
    succeed(tr("IDS_SUC_EXPORT_%1_CONTACTS_TO_FILE").arg(result.written));
}
