#pragma once

#include "ui/common/ReportingThread.h"

#include <QString>

class LocalDb;

// Reads one attached iPhone into its cache database under a progress dialog. On failure the
// dialog shows why and the cache holds no contacts; after a successful run deviceName() names
// the phone for the tree.
class IOSSyncToPCThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IOSSyncToPCThread)

public:
    IOSSyncToPCThread(const QString &udid, LocalDb *db, ProgressForm *progress, QObject *parent = nullptr);

    [[nodiscard]] const QString &deviceName() const { return m_deviceName; }
    [[nodiscard]] qsizetype contactCount() const { return m_contactCount; }
    void setReplyTimeoutMs(unsigned ms) { m_replyTimeoutMs = ms; }

protected:
    void work() override;

private:
    QString m_udid;
    LocalDb *m_db;
    QString m_deviceName;
    qsizetype m_contactCount = 0;
    unsigned m_replyTimeoutMs;
};
