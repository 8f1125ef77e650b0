/*
 * Refreshes an Android phone's cache from the phone. work closes the cache database, then lets
 * AndroidContactReader rebuild the cache file at the database's path over the given port. Progress
 * and cancellation pass through hooks. The received count is kept after every run, but the device
 * name and success are set only when the read finished.
 */
#include "android/widgets/SyncRestoreThread.h"

#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"

SyncRestoreThread::SyncRestoreThread(AndroidContactsDb *cache, int port, ProgressForm *form, QObject *parent,
                                     simpleprotocol::Limits limits)
    : ReportingThread(form, parent)
    , m_cache(cache)
    , m_port(port)
    , m_limits(std::move(limits))
{
}

void SyncRestoreThread::work()
{
    AndroidContactReader::Hooks hooks;
    hooks.progress = [this](const QString &status, qint64 done, qint64 total, const QString &text) {
        progress(status, done, total, text);
    };
    hooks.canceled = [this] { return canceled(); };
    // The cache file is replaced under the database, which opens the new one on its next use.
    m_cache->close();
    // The reader works from the path and connector, not from the open database object.
    const AndroidContactReader::Refreshed read =
        AndroidContactReader::refreshCache(m_cache->path(), m_cache->connector(), m_port, hooks, m_limits);
    // Recorded whatever the outcome, so after a failed or cancelled run received() still tells how
    // far the read got.
    m_received = read.received;
    if (read.outcome == AndroidContactReader::Outcome::Done) {
        // Set only on Done, so deviceName() stays empty after a failed run.
        m_deviceName = read.deviceName;
        succeed();
    }
}
