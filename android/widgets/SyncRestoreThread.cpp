#include "android/widgets/SyncRestoreThread.h"

#include "android/AndroidContactReader.h"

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
    AndroidContactReader reader(*m_cache, m_port, hooks, m_limits);
    const AndroidContactReader::Outcome outcome = reader.run();
    m_received = reader.received();
    if (outcome == AndroidContactReader::Outcome::Done) {
        m_deviceName = reader.deviceName();
        succeed();
    }
}
