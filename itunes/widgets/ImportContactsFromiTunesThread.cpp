/*
 * Runs the iTunes contact import on the worker thread. The importer's per-contact hooks are turned
 * into progress percentages and tied to the reporting thread's cancel flag. The imported and
 * merged counts are kept and reported only on success.
 */
#include "itunes/widgets/ImportContactsFromiTunesThread.h"

#include "itunes/ItunesContactImporter.h"

ImportContactsFromiTunesThread::ImportContactsFromiTunesThread(QDir backupDir, LocalDb *db, ProgressForm *progress,
                                                               QObject *parent)
    : ReportingThread(progress, parent)
    , m_backupDir(std::move(backupDir))
    , m_db(db)
{
}

void ImportContactsFromiTunesThread::work()
{
    using Phase = itunes::ItunesContactImporter::Phase;
    itunes::ItunesContactImporter::Hooks hooks;
    const QString reading = tr("IDS_READING_CONTACTS_FROM_ITUNES");
    const QString writing = tr("IDS_WRITING_CONTACTS_FROM_ITUNES_TO_LOCALDB");
    hooks.progress = [&](Phase phase, qsizetype done, qsizetype total) {
        // Reading fills the first half of the bar, writing the second.
        const double half = total > 0 ? double(done) / double(total) * 50.0 : 0.0;
        // Example: 30 of 120 contacts read gives 25 percent, and 30 of 120 written gives 75. A
        // zero total shows 0 while reading and 50 while writing.
        const int percent = phase == Phase::Reading ? int(half) : int(half + 50.0);
        progressPercent(phase == Phase::Reading ? reading : writing, percent,
                        tr("Contacts:%1/%2").arg(done).arg(total));
    };
    // The importer polls this before each contact.
    hooks.canceled = [this] { return canceled(); };

    itunes::ItunesContactImporter importer(m_backupDir, hooks);
    const auto result = importer.run(*m_db);
    if (result.canceled)
        return; // nothing written, or rolled back; the dialog is gone
    m_imported = result.imported;
    m_merged = result.merged;
    const qsizetype total = result.imported + result.merged;
    // Without merges the message gives one total; otherwise it splits new contacts from merged
    // ones.
    succeed(result.merged == 0
                ? tr("IDS_SUC_IMPORT_%1_CONTACTS_FROM_ITUNES").arg(total)
                : tr("IDS_SUC_IMPORT_%1_CONTACTS_FROM_ITUNES_%2_MERGED").arg(result.imported).arg(result.merged));
}
