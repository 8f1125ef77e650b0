#pragma once

#include "android/SimpleProtocol.h"
#include "ui/common/ReportingThread.h"

#include <QString>

class AndroidContactsDb;

// Reads a whole Android phone into its cache under a progress dialog. The conversation is
// AndroidContactReader's; this thread only reports it. The cache's file is replaced only when the
// whole phone was read. Run it through TaskRunner:
//
//     TaskRunner task(this, QString());
//     SyncRestoreThread worker(db.get(), androidLocalPort(devId), task.form());
//     if (task.run(worker)) addDeviceNode(db, worker.deviceName(), devId, DEVICE_ANDROID);
class SyncRestoreThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncRestoreThread)

public:
    SyncRestoreThread(AndroidContactsDb *cache, int port, ProgressForm *form, QObject *parent = nullptr,
                      simpleprotocol::Limits limits = {});

    // After a successful run: the name the phone gave itself.
    [[nodiscard]] QString deviceName() const { return m_deviceName; }
    [[nodiscard]] qint64 received() const { return m_received; }

protected:
    void work() override;

private:
    AndroidContactsDb *m_cache;
    int m_port;
    simpleprotocol::Limits m_limits;
    QString m_deviceName;
    qint64 m_received = 0;
};
