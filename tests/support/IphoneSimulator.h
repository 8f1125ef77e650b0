#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#if !defined(QCP_PEERS_DIR) || !defined(QCP_IOS_DATA_DIR)
#error "QCP_PEERS_DIR and QCP_IOS_DATA_DIR must name the simulators' and the fixtures' folders"
#endif

namespace testing {

// The simulated iPhone (tests/peers/iphone_sim.py) as a child process, serving usbmuxd on a
// socket in a private folder. The library is pointed at that socket through
// USBMUXD_SOCKET_ADDRESS, and every test checks that it still is before it talks to a device,
// so no test ever reaches a real phone.
class IphoneSimulator final
{
public:
    IphoneSimulator()
    {
        m_socketPath = m_dir.filePath(QStringLiteral("usbmuxd.sock"));
        qputenv("USBMUXD_SOCKET_ADDRESS", socketAddress().toUtf8());
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("python3"),
                        {QStringLiteral(QCP_PEERS_DIR "/iphone_sim.py"), QStringLiteral("--socket"),
                         m_socketPath});
        if (!m_process.waitForStarted(10000) || !waitForLine(QStringLiteral("ready ")).startsWith(u"ready"))
            qFatal("the iPhone simulator did not start");
    }

    ~IphoneSimulator()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    IphoneSimulator(const IphoneSimulator &) = delete;
    IphoneSimulator &operator=(const IphoneSimulator &) = delete;

    [[nodiscard]] QString socketAddress() const { return QStringLiteral("UNIX:") + m_socketPath; }

    // Stops the test process when the library would not talk to this simulator.
    void requireOwnSocket() const
    {
        const QByteArray current = qgetenv("USBMUXD_SOCKET_ADDRESS");
        if (current != socketAddress().toUtf8() || m_socketPath.isEmpty())
            qFatal("USBMUXD_SOCKET_ADDRESS does not name the simulator's socket; refusing to run");
    }

    // `device`: udid, name, fixture (a file name under tests/data/ios), dl_version, batch_size,
    // misbehave, reason.
    void attach(QJsonObject device)
    {
        if (device.contains(u"fixture"))
            device[u"fixture"] = fixturePath(device[u"fixture"].toString());
        const QString udid = device[u"udid"].toString();
        command("attach " + QJsonDocument(device).toJson(QJsonDocument::Compact));
        QCOMPARE_EQ_OR_FATAL(waitForLine(QStringLiteral("attached ")), QStringLiteral("attached ") + udid);
    }

    void detach(const QString &udid)
    {
        command("detach " + udid.toUtf8());
        QCOMPARE_EQ_OR_FATAL(waitForLine(QStringLiteral("detached ")), QStringLiteral("detached ") + udid);
    }

    [[nodiscard]] static QString fixturePath(const QString &name)
    {
        return QStringLiteral(QCP_IOS_DATA_DIR "/") + name;
    }

    // Lines the simulator printed that start with `prefix`, read so far.
    [[nodiscard]] QStringList linesStartingWith(const QString &prefix)
    {
        drain(0);
        QStringList found;
        for (const QString &line : std::as_const(m_lines))
            if (line.startsWith(prefix))
                found << line;
        return found;
    }

private:
    static void QCOMPARE_EQ_OR_FATAL(const QString &actual, const QString &expected)
    {
        if (actual != expected)
            qFatal("simulator: expected \"%s\", got \"%s\"", qPrintable(expected), qPrintable(actual));
    }

    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(5000);
    }

    void drain(int waitMs)
    {
        m_process.waitForReadyRead(waitMs);
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QString waitForLine(const QString &prefix)
    {
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            while (m_next < m_lines.size()) {
                const QString line = m_lines.at(m_next++);
                if (line.startsWith(prefix) || line.startsWith(u"error"))
                    return line;
            }
            drain(100);
        }
        return {};
    }

    QTemporaryDir m_dir;
    QString m_socketPath;
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_next = 0;
};

} // namespace testing
