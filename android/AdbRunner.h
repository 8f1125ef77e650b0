#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>

// Runs the Android Debug Bridge program and reads what it printed. The one place that starts
// adb. Every operation blocks until adb has exited or its time limit passed; failures throw
// std::runtime_error with a UTF-8 message. One runner serves one operation at a time.
class AdbRunner final
{
public:
    // A hung adb (a phone that never answers, a server that never starts) must not block the
    // caller for good: every run is bounded.
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    // Installing pushes a whole package to the phone.
    static constexpr std::chrono::milliseconds kInstallTimeout{180000};

    explicit AdbRunner(const QString &program = QStringLiteral("adb"));

    [[nodiscard]] const QString &program() const { return m_program; }
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    [[nodiscard]] std::chrono::milliseconds timeout() const { return m_timeout; }

    [[nodiscard]] QSet<QString> devices();
    // Every listed phone with adb's state words ("device", "unauthorized", ...).
    [[nodiscard]] QHash<QString, QString> deviceStates();
    // Makes sure adb's server runs; true when this call started it (none was running before).
    bool startServer();
    void killServer();
    void forward(const QString &serial, int localPort, int remotePort);
    [[nodiscard]] QSet<QString> listPackages(const QString &serial);
    void install(const QString &serial, const QString &apkPath);
    void am(const QString &serial, const QString &command, const QString &component, const QString &action,
            const QString &data, const QStringList &categories, const QString &mimeType);

    // Parsers of adb's output, public for tests.
    [[nodiscard]] static QSet<QString> parseDevices(const QString &output);
    [[nodiscard]] static QHash<QString, QString> parseDeviceStates(const QString &output);
    [[nodiscard]] static QSet<QString> parsePackages(const QString &output);
    [[nodiscard]] static bool installSucceeded(const QString &output);
    [[nodiscard]] static bool amFailed(const QString &output);
    // Whether adb's output says it has just started its server for this call ("* daemon not
    // running; starting now at tcp:5037"; older versions "... starting it now on port 5037 *").
    [[nodiscard]] static bool reportsServerStart(const QString &output);
    // Latin-1 up to the first zero byte.
    [[nodiscard]] static QString outputText(const QByteArray &bytes);

private:
    // Standard error raises when raiseOnStderr is set, else it is put in front of the output.
    // A program that cannot be started or that overruns its time limit raises either way.
    QString run(const QStringList &arguments, bool raiseOnStderr,
                std::chrono::milliseconds timeout);

    QString m_program;
    std::chrono::milliseconds m_timeout = kDefaultTimeout;
};
