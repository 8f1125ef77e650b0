/*
 * Pulls every contact record of one device into a contact database. A failure to set up or connect
 * is wrapped in a translated message. run() reads into the database given at construction.
 * refresh() reads into a staging file and keeps it only when the read is Done. readInto() stores
 * batches on a background thread inside one transaction with indexes suspended, and commits only
 * after that thread has finished.
 */
#include "ios/IOSCacheReader.h"

#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/log/LogCategories.h"
#include "ios/BackgroundSyncHandler.h"
#include "ios/IOSSyncContactHandler.h"

#include <QCoreApplication>

#include <memory>
#include <stdexcept>

namespace {

[[noreturn]] void raiseWithPrefix(const char *prefix, const std::exception &e)
{
    // The prefix is translated in the IOSSyncToPCThread context, which matches the
    // QT_TRANSLATE_NOOP marks at the call sites, and the exception's own text follows it.
    throw std::runtime_error(
        (QCoreApplication::translate("IOSSyncToPCThread", prefix) + QString::fromUtf8(e.what())).toStdString());
}

} // namespace

IOSCacheReader::IOSCacheReader(const QString &udid, LocalDb *db)
    : m_udid(udid)
    , m_db(db)
{
}

IOSCacheReader::Outcome IOSCacheReader::run()
{
    return readInto(*m_db);
}

IOSCacheReader::Outcome IOSCacheReader::refresh(const QString &cachePath, StagedFile::Replace replace)
{
    // Stays Canceled when the callback never runs, so only a read that finished reports Done.
    Outcome outcome = Outcome::Canceled;
    refreshCacheFile(cachePath, [&](const QString &staging) {
        LocalDb db(staging, std::make_shared<IOSContactCombineRule>());
        outcome = readInto(db);
        // Closed inside the callback, before refreshCacheFile acts on its result.
        db.close();
        return outcome == Outcome::Done;
    }, replace);
    return outcome;
}

IOSCacheReader::Outcome IOSCacheReader::readInto(LocalDb &db)
{
    std::unique_ptr<IOSSyncContactHandler> handler;
    try {
        db.create();
        handler = std::make_unique<IOSSyncContactHandler>(&db);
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

    const PageCacheLimit pageCache(db);
    // The whole pull or nothing: an error anywhere rolls back what was stored of it.
    LocalDb::Transaction transaction(db);
    {
        const QStringList indexes = db.suspendIndexes();
        {
            // Storing overlaps with receiving; the handler's thread is done before the commit.
            BackgroundSyncHandler background(*handler);
            // Returning here leaves the transaction uncommitted and skips restoreIndexes, and the
            // destructor of background drops any batches still queued.
            if (!session.getAllRecords(background, m_canceled) || (m_canceled && m_canceled())) {
                qCDebug(lcIos, "IOS Sync, User canceled.");
                return Outcome::Canceled;
            }
            // Rethrows a storing failure, so the commit is reached only when every batch was
            // stored.
            background.finish();
        }
        if (handler->pendingItemCount() > 0)
            qCDebug(lcIos, "IOS Sync, %lld items named no person of this pull",
                    static_cast<long long>(handler->pendingItemCount()));
        db.restoreIndexes(indexes);
        transaction.commit();
        // Read after the commit, so contactCount() keeps its old value when a pull fails or is
        // canceled.
        m_contactCount = handler->contactCount();
    }
    return Outcome::Done;
}
