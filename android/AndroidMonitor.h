#pragma once

#include <QMutex>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QWaitCondition>

#include <atomic>
#include <chrono>
#include <memory>

class QThread;

// Notices Android phones attached and detached by USB: asks adb for its device list every few
// seconds on a thread of its own and announces every change. A phone counts as attached once adb
// can use it; one that waits for the person (not yet allowed, no permission) is announced with
// what to do, once per state. Signals are emitted from that
// thread; receivers in the GUI thread get them queued. Destroying the monitor stops the polling
// (at once, not after the pause) and stops the adb server if this program started it: a server
// the person or another tool had running is theirs and is left alone.
class AndroidMonitor final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AndroidMonitor)

public:
    static constexpr std::chrono::milliseconds kPollInterval{3000};

    explicit AndroidMonitor(QObject *parent = nullptr, std::chrono::milliseconds pollInterval = kPollInterval,
                            const QString &adbProgram = QStringLiteral("adb"));
    ~AndroidMonitor() override;

    // Connect to the signals first, so that a phone attached before start-up is reported. Once.
    void startPolling();
    [[nodiscard]] QSet<QString> knownDevices() const;
    // Whether the server adb runs now was started by this monitor's calls.
    [[nodiscard]] bool startedServer() const { return m_startedServer; }

signals:
    void deviceConnected(QString devid);
    void deviceDisconnected(QString devid);
    void deviceNeedsAttention(QString devid, QString advice);

private:
    void pollLoop();
    void pollOnce();
    void noteServerStart(bool started);

    const std::chrono::milliseconds m_interval;
    const QString m_adbProgram;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_stop = false;
    QSet<QString> m_known;
    QHash<QString, QString> m_waiting; // polling thread only: serial -> state already announced
    QString m_lastError; // polling thread only: a lasting failure is logged once, not every poll
    std::atomic<bool> m_startedServer{false};
    std::unique_ptr<QThread> m_thread;
};
