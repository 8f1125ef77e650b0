/*
 * Sends a list of contacts to an Android phone through its cache. The constructor only stores the
 * contacts, cache, port and limits. work forwards AndroidContactWriter's progress and cancel hooks
 * to ReportingThread, runs the writer over the stored list, and marks success with the writer's
 * summary only when the outcome is Done.
 */
#include "android/widgets/SyncBackupThread.h"

#include "android/AndroidContactWriter.h"

SyncBackupThread::SyncBackupThread(QList<Contact> contacts, AndroidContactsDb *cache, int port, ProgressForm *form,
                                   QObject *parent, simpleprotocol::Limits limits)
    : ReportingThread(form, parent)
    , m_contacts(std::move(contacts))
    , m_cache(cache)
    , m_port(port)
    , m_limits(std::move(limits))
{
}

void SyncBackupThread::work()
{
    AndroidContactWriter::Hooks hooks;
    hooks.progress = [this](const QString &status, int percent, const QString &text) {
        progressPercent(status, percent, text);
    };
    hooks.canceled = [this] { return canceled(); };
    AndroidContactWriter writer(*m_cache, m_port, hooks, m_limits);
    // The list belongs to the thread, so the source built over it stays valid for the whole run.
    if (writer.run(AndroidContactWriter::listSource(m_contacts)) == AndroidContactWriter::Outcome::Done)
        succeed(writer.successText());
}
