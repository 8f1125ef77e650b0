#pragma once

#include "core/localdb/StagedFile.h"
#include "ios/MobileSyncSession.h"

#include <QString>

#include <functional>

class LocalDb;

// Reads every contact of one attached iPhone into a contact database: recreates the database and
// pulls the contacts inside one transaction, rolled back on any failure or cancel. Throws
// std::runtime_error with the message to show.
class IOSCacheReader final
{
public:
    enum class Outcome { Done, Canceled };

    // `db` is where run() reads into; refresh() makes its own.
    IOSCacheReader(const QString &udid, LocalDb *db = nullptr);

    void setReplyTimeoutMs(unsigned ms) { m_replyTimeoutMs = ms; }
    // Asked after every batch the phone sends; true stops the read.
    void setCanceled(std::function<bool()> canceled) { m_canceled = std::move(canceled); }

    Outcome run();
    // Reads the phone into a fresh file beside `cachePath` and puts it in place only when the
    // whole phone was read: a failed or canceled read keeps the last good cache. The command
    // line and the window's reading thread both come here.
    // With Replace::Never the read fails instead of putting its file over an existing one.
    Outcome refresh(const QString &cachePath, StagedFile::Replace replace = StagedFile::Replace::Existing);

    // Valid once the device has been connected.
    [[nodiscard]] const QString &deviceName() const { return m_deviceName; }
    [[nodiscard]] qsizetype contactCount() const { return m_contactCount; }
    [[nodiscard]] quint64 deviceLinkVersion() const { return m_deviceLinkVersion; }

private:
    Outcome readInto(LocalDb &db);

    QString m_udid;
    LocalDb *m_db;
    unsigned m_replyTimeoutMs = MobileSyncSession::kDefaultReplyTimeoutMs;
    std::function<bool()> m_canceled;
    QString m_deviceName;
    qsizetype m_contactCount = 0;
    quint64 m_deviceLinkVersion = 0;
};
