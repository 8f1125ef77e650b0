#include "ios/IOSCacheReader.h"

#include "core/localdb/LocalDb.h"
#include "ios/BackgroundSyncHandler.h"
#include "ios/IOSSyncContactHandler.h"

#include <QCoreApplication>
#include <QDebug>

#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void raiseWithPrefix(const char *prefix, const std::exception &e)
{
    throw std::runtime_error(
        (QCoreApplication::translate("IOSSyncToPCThread", prefix) + QString::fromUtf8(e.what())).toStdString());
}

} // namespace

IOSCacheReader::IOSCacheReader(const QString &udid, LocalDb *db)
    : m_udid(udid)
    , m_db(db)
{
}

void IOSCacheReader::run()
{
    std::unique_ptr<IOSSyncContactHandler> handler;
    try {
        m_db->create();
        handler = std::make_unique<IOSSyncContactHandler>(m_db);
    } catch (const std::exception &e) {
        raiseWithPrefix(QT_TRANSLATE_NOOP("IOSSyncToPCThread", "Create db file failed:"), e);
    }

    // Declared after the handler so that the device connection is freed first.
    MobileSyncSession session(m_udid, SyncAnchors::contactsNow());
    session.setReplyTimeoutMs(m_replyTimeoutMs);
    try {
        session.connect();
        m_deviceName = session.deviceName();
        m_deviceLinkVersion = session.deviceLinkVersion();
    } catch (const std::exception &e) {
        raiseWithPrefix(QT_TRANSLATE_NOOP("IOSSyncToPCThread", "Protocol error:"), e);
    }

    const PageCacheLimit pageCache(*m_db);
    // The whole pull or nothing: an error anywhere rolls back what was stored of it.
    LocalDb::Transaction transaction(*m_db);
    {
        const QStringList indexes = m_db->suspendIndexes();
        {
            // Storing overlaps with receiving; the handler's thread is done before the commit.
            BackgroundSyncHandler background(*handler);
            session.getAllRecords(background);
            background.finish();
        }
        if (handler->pendingItemCount() > 0)
            qDebug("IOS Sync, %lld items named no person of this pull",
                   static_cast<long long>(handler->pendingItemCount()));
        m_db->restoreIndexes(indexes);
        transaction.commit();
        m_contactCount = handler->contactCount();
    }
}
