#include "ios/widgets/IOSSyncToPCThread.h"

#include "ios/IOSCacheReader.h"

IOSSyncToPCThread::IOSSyncToPCThread(const QString &udid, LocalDb *db, ProgressForm *progress, QObject *parent)
    : ReportingThread(progress, parent)
    , m_udid(udid)
    , m_db(db)
    , m_replyTimeoutMs(MobileSyncSession::kDefaultReplyTimeoutMs)
{
}

void IOSSyncToPCThread::work()
{
    // The phone does not say how many records are coming, so the bar stays at 99 throughout.
    progressPercent(tr("IDS_RECEIVING_CONTACTS_FROM_IOS"), 99);
    IOSCacheReader reader(m_udid, m_db);
    reader.setReplyTimeoutMs(m_replyTimeoutMs);
    try {
        reader.run();
    } catch (...) {
        m_deviceName = reader.deviceName();
        throw;
    }
    m_deviceName = reader.deviceName();
    m_contactCount = reader.contactCount();
    if (m_contactCount == 0) {
        // An empty phone is rare; a phone whose contacts live in iCloud is not.
        succeed(tr("The iPhone sent no contacts. This usually means they are kept in iCloud: "
                   "turn off Contacts in the iPhone's iCloud settings, then connect it again."));
        return;
    }
    succeed();
}
