#pragma once

#include "ios/MobileSyncSession.h"

#include <QString>

class LocalDb;

// Reads every contact of one attached iPhone into its cache database: recreates the database,
// pulls the contacts inside one transaction and rolls back on any failure, so a failed read
// leaves an empty cache. Throws std::runtime_error with the message to show.
class IOSCacheReader final
{
public:
    IOSCacheReader(const QString &udid, LocalDb *db);

    void setReplyTimeoutMs(unsigned ms) { m_replyTimeoutMs = ms; }
    void run();

    // Valid once the device has been connected.
    [[nodiscard]] const QString &deviceName() const { return m_deviceName; }
    [[nodiscard]] qsizetype contactCount() const { return m_contactCount; }
    [[nodiscard]] quint64 deviceLinkVersion() const { return m_deviceLinkVersion; }

private:
    QString m_udid;
    LocalDb *m_db;
    unsigned m_replyTimeoutMs = MobileSyncSession::kDefaultReplyTimeoutMs;
    QString m_deviceName;
    qsizetype m_contactCount = 0;
    quint64 m_deviceLinkVersion = 0;
};
