#pragma once

#include "android/SimpleProtocol.h"
#include "core/model/Contact.h"
#include "ui/common/ReportingThread.h"

#include <QList>

class AndroidContactsDb;

// Transfers contacts to an Android phone under a progress dialog: merged into the phone's cache,
// then sent. The work is AndroidContactWriter's; this thread only reports it. On success the
// dialog shows how many contacts went and how many were merged; on failure the cache is as it
// was, and the caller reads the phone again.
class SyncBackupThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SyncBackupThread)

public:
    SyncBackupThread(QList<Contact> contacts, AndroidContactsDb *cache, int port, ProgressForm *form,
                     QObject *parent = nullptr, simpleprotocol::Limits limits = {});

protected:
    void work() override;

private:
    QList<Contact> m_contacts;
    AndroidContactsDb *m_cache;
    int m_port;
    simpleprotocol::Limits m_limits;
};
