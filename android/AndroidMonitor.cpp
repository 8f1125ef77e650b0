#include "android/AndroidMonitor.h"

#include "android/AdbDeviceState.h"
#include "android/AdbRunner.h"
#include "core/log/LogCategories.h"

#include <QMutexLocker>
#include <QThread>

#include <exception>

AndroidMonitor::AndroidMonitor(QObject *parent, std::chrono::milliseconds pollInterval, const QString &adbProgram)
    : QObject(parent)
    , m_interval(pollInterval)
    , m_adbProgram(adbProgram)
{
}

AndroidMonitor::~AndroidMonitor()
{
    if (m_thread) {
        {
            QMutexLocker lock(&m_mutex);
            m_stop = true;
            m_wake.wakeAll();
        }
        // A running poll ends within the runner's time limit.
        m_thread->wait();
        m_thread.reset();
        if (!m_startedServer) {
            qCDebug(lcAdb, "Android monitor, adb server left running: it was running before this program");
            return;
        }
        try {
            AdbRunner runner(m_adbProgram);
            runner.setTimeout(std::chrono::seconds(5));
            runner.killServer();
        } catch (const std::exception &e) {
            qCDebug(lcAdb, "Android monitor, kill-server: %s", e.what());
        }
    }
}

void AndroidMonitor::startPolling()
{
    if (m_thread)
        return;
    m_thread.reset(QThread::create([this] { pollLoop(); }));
    m_thread->setObjectName(QStringLiteral("AndroidMonitor"));
    m_thread->start();
}

QSet<QString> AndroidMonitor::knownDevices() const
{
    QMutexLocker lock(&m_mutex);
    return m_known;
}

void AndroidMonitor::noteServerStart(bool started)
{
    if (started && !m_startedServer.exchange(true))
        qCDebug(lcAdb, "Android monitor, adb server started by this program");
}

void AndroidMonitor::pollLoop()
{
    // Before the first poll, which would otherwise start the server itself and fail on its
    // notice: whether a server was running decides whether it is stopped at the end.
    try {
        AdbRunner runner(m_adbProgram);
        noteServerStart(runner.startServer());
    } catch (const std::exception &e) {
        qCDebug(lcAdb, "Android monitor, adb start-server: %s", e.what());
    }
    for (;;) {
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop)
                return;
        }
        pollOnce();
        QMutexLocker lock(&m_mutex);
        if (!m_stop)
            m_wake.wait(&m_mutex, QDeadlineTimer(m_interval));
    }
}

void AndroidMonitor::pollOnce()
{
    QHash<QString, QString> states;
    try {
        AdbRunner runner(m_adbProgram);
        states = runner.deviceStates();
    } catch (const std::exception &e) {
        // adb prints to its error stream while its server starts: the next poll catches up.
        const QString error = QString::fromUtf8(e.what());
        // A server stopped meanwhile (by someone else) and started again by this poll is ours.
        noteServerStart(AdbRunner::reportsServerStart(error));
        if (error != m_lastError)
            qCDebug(lcAdb, "Android monitor, adb devices: %s", e.what());
        m_lastError = error;
        return;
    }
    m_lastError.clear();
    const QSet<QString> known = knownDevices();
    QSet<QString> listed;
    QHash<QString, QString> waiting;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        const AdbDeviceState state = adbDeviceState(it.value());
        // A phone in use that adb briefly sees offline (a USB hiccup) is not detached for it.
        if (state == AdbDeviceState::Ready || (state == AdbDeviceState::Offline && known.contains(it.key())))
            listed.insert(it.key());
        else if (!adbDeviceAdvice(it.key(), state).isEmpty())
            waiting.insert(it.key(), it.value());
    }
    for (auto it = waiting.cbegin(); it != waiting.cend(); ++it) {
        if (m_waiting.value(it.key()) != it.value())
            emit deviceNeedsAttention(it.key(), adbDeviceAdvice(it.key(), adbDeviceState(it.value())));
    }
    m_waiting = waiting;
    QStringList appeared;
    QStringList gone;
    {
        QMutexLocker lock(&m_mutex);
        for (const QString &serial : std::as_const(listed)) {
            if (!m_known.contains(serial))
                appeared.append(serial);
        }
        for (const QString &serial : std::as_const(m_known)) {
            if (!listed.contains(serial))
                gone.append(serial);
        }
    }
    for (const QString &serial : std::as_const(appeared)) {
        {
            QMutexLocker lock(&m_mutex);
            m_known.insert(serial);
        }
        emit deviceConnected(serial);
    }
    for (const QString &serial : std::as_const(gone)) {
        {
            QMutexLocker lock(&m_mutex);
            m_known.remove(serial);
        }
        emit deviceDisconnected(serial);
    }
}
