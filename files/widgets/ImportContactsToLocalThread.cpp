#include "files/widgets/ImportContactsToLocalThread.h"

#include "files/import/AbsImport.h"
#include "files/import/ContactFileImporter.h"
#include "files/import/ImportFormat.h"

ImportContactsToLocalThread::ImportContactsToLocalThread(QString path, int format, LocalDb *database,
                                                         ProgressForm *progress, QObject *parent)
    : ReportingThread(progress, parent)
    , m_path(std::move(path))
    , m_format(format)
    , m_database(database)
{
}

void ImportContactsToLocalThread::work()
{
    if (m_format != int(ImportFormat::VCard) && m_format != int(ImportFormat::Csv)) {
        fail(tr("Unknown import format %1.").arg(m_format));
        return;
    }
    const auto importer = createImporter(ImportFormat(m_format));
    importer->open(m_path); // a file that cannot be read fails before the database is touched

    const QString status = tr("IDS_IMPORTING_CONTACTS_TO_DB");
    const auto result = ContactFileImporter::run(*importer, *m_database, [this, &status](qsizetype i, qsizetype n) {
        if (canceled())
            return false;
        progress(status, i, n, tr("Contacts:%1/%2").arg(i).arg(n));
        return true;
    });
    if (result.canceled)
        return; // rolled back; the dialog is gone

    QString tips = result.merged != 0
                       ? tr("IDS_SUC_IMPORT_%1_CONTACTS_TO_DB_%2_MERGED").arg(result.imported).arg(result.merged)
                       : tr("IDS_SUC_IMPORT_%1_CONTACTS_TO_DB").arg(result.imported);
    // Cards that could not be read are not hidden behind a plain success.
    if (result.unreadable != 0)
        tips += u' ' + tr("%1 cards could not be read and were skipped.").arg(result.unreadable);
    // Nor is text that may have come out garbled.
    if (!result.warnings.isEmpty())
        tips += u' ' + tr("%1 cards hold text in a missing or wrong character set, which may read wrongly; check them.")
                           .arg(result.warnings.size());
    succeed(tips);
}
