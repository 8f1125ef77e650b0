/*
 * Starts adb once per operation through run, which bounds both the start and the finish by a
 * timeout. run turns a failed start, an overrun or a crash into std::runtime_error and reads both
 * streams as Latin-1. Each operation builds its argument list ("-s serial" for commands bound to
 * one phone) and chooses whether any standard error means failure. Static parsers then read only
 * the lines they know. install and am decide success from the printed text, with standard error
 * merged in front of it.
 */
#include "android/AdbRunner.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <stdexcept>

namespace {

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

// QTextStream needs a non-const string, hence the copy; "\n" and "\r\n" both end a line, and empty
// text gives an empty list.
QStringList lines(const QString &text)
{
    QStringList result;
    QString copy = text;
    QTextStream stream(&copy, QIODevice::ReadOnly);
    QString line;
    while (stream.readLineInto(&line))
        result.append(line);
    return result;
}

} // namespace

AdbRunner::AdbRunner(const QString &program)
    : m_program(program)
{
}

QString AdbRunner::outputText(const QByteArray &bytes)
{
    // The text stops at the first zero byte: "device\0xyz" gives "device". Latin-1 maps every byte
    // to a character, so decoding cannot fail.
    const qsizetype zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

QString AdbRunner::run(const QStringList &arguments, bool raiseOnStderr, std::chrono::milliseconds timeout)
{
    QProcess process;
    // Opened for writing too, so that standard input can be closed below and adb sees its end at
    // once if it reads it.
    process.start(m_program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(int(timeout.count()))) {
        // Without this, a missing adb would read as "no devices" and "forwarded".
        if (process.error() == QProcess::FailedToStart)
            raise(QStringLiteral("adb not found (%1): %2").arg(m_program, process.errorString()));
        raise(QStringLiteral("adb could not be started: %1").arg(process.errorString()));
    }
    process.closeWriteChannel();
    // The same limit applies again to the run itself, so a call may wait up to twice the timeout.
    if (!process.waitForFinished(int(timeout.count()))) {
        // The killed process is waited for, up to 5 s, so it has ended before the exception
        // leaves.
        process.kill();
        process.waitForFinished(5000);
        // Whole seconds by integer division: 30000 ms shows as 30.
        raise(QStringLiteral("adb %1 did not finish within %2 seconds.")
                  .arg(arguments.join(u' '))
                  .arg(timeout.count() / 1000));
    }
    if (process.exitStatus() == QProcess::CrashExit)
        raise(QStringLiteral("adb %1 crashed.").arg(arguments.join(u' ')));
    const QString err = outputText(process.readAllStandardError());
    const QString out = outputText(process.readAllStandardOutput());
    if (err.isEmpty())
        return out;
    if (raiseOnStderr)
        raise(err);
    // %0 takes err and %1 takes out, giving "err\nout".
    return QStringLiteral("%0\n%1").arg(err, out);
}

QSet<QString> AdbRunner::parseDevices(const QString &output)
{
    const QHash<QString, QString> states = parseDeviceStates(output);
    return {states.keyBegin(), states.keyEnd()};
}

QHash<QString, QString> AdbRunner::parseDeviceStates(const QString &output)
{
    QHash<QString, QString> result;
    // Every line up to and including the header is skipped; output without the header gives an
    // empty result.
    bool listing = false;
    for (const QString &line : lines(output)) {
        const QString trimmed = line.trimmed();
        if (!listing) {
            listing = trimmed.compare(u"List of devices attached", Qt::CaseInsensitive) == 0;
            continue;
        }
        // "<serial><white space><state>". The state is not always the six letters of "device"
        // ("offline", "unauthorized", "no permissions (…)"), so the serial is the first word and
        // the state all that follows it.
        static const QRegularExpression separator(QStringLiteral("\\s+"));
        // Lines with no white space, blank ones included, find no match (-1) and are dropped.
        // "emulator-5554\tdevice" gives "emulator-5554" → "device". A serial listed twice keeps
        // its last state.
        const qsizetype split = trimmed.indexOf(separator);
        if (split > 0)
            result.insert(trimmed.left(split), trimmed.mid(split).trimmed());
    }
    return result;
}

QSet<QString> AdbRunner::parsePackages(const QString &output)
{
    QSet<QString> result;
    for (const QString &line : lines(output)) {
        const QString trimmed = line.trimmed();
        // mid(8) skips the eight characters of "package:": "package:a.b" gives "a.b".
        if (trimmed.startsWith(u"package:"))
            result.insert(trimmed.mid(8).trimmed());
    }
    return result;
}

bool AdbRunner::installSucceeded(const QString &output)
{
    for (const QString &line : lines(output)) {
        // Any line that is exactly "Success" after trimming, in any case, counts, wherever it
        // stands in the output.
        if (line.trimmed().compare(u"Success", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool AdbRunner::amFailed(const QString &output)
{
    for (const QString &line : lines(output)) {
        if (line.trimmed().toLower().startsWith(u"error:"))
            return true;
    }
    return false;
}

QSet<QString> AdbRunner::devices()
{
    // Here standard error alone is a failure, so a listing is never built from error text.
    return parseDevices(run({QStringLiteral("devices")}, true, m_timeout));
}

QHash<QString, QString> AdbRunner::deviceStates()
{
    return parseDeviceStates(run({QStringLiteral("devices")}, true, m_timeout));
}

bool AdbRunner::startServer()
{
    // Standard error is not fatal here: it is merged into the text, so reportsServerStart sees any
    // message printed there.
    return reportsServerStart(run({QStringLiteral("start-server")}, false, m_timeout));
}

bool AdbRunner::reportsServerStart(const QString &output)
{
    return output.contains(QLatin1String("daemon not running"), Qt::CaseInsensitive)
        || output.contains(QLatin1String("daemon started"), Qt::CaseInsensitive);
}

void AdbRunner::killServer()
{
    (void)run({QStringLiteral("kill-server")}, false, m_timeout);
}

void AdbRunner::forward(const QString &serial, int localPort, int remotePort)
{
    (void)run({QStringLiteral("-s"), serial, QStringLiteral("forward"), QStringLiteral("tcp:%0").arg(localPort),
               QStringLiteral("tcp:%0").arg(remotePort)},
              true, m_timeout);
}

QSet<QString> AdbRunner::listPackages(const QString &serial)
{
    return parsePackages(
        run({QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("-l")}, true,
            m_timeout));
}

void AdbRunner::install(const QString &serial, const QString &apkPath)
{
    // The limit is at least kInstallTimeout, even with a shorter runner timeout.
    const QString output = run({QStringLiteral("-s"), serial, QStringLiteral("install"), apkPath}, false,
                               std::max(m_timeout, kInstallTimeout));
    if (!installSucceeded(output))
        raise(output.trimmed().isEmpty() ? QStringLiteral("adb install printed nothing.") : output);
}

void AdbRunner::am(const QString &serial, const QString &command, const QString &component, const QString &action,
                   const QString &data, const QStringList &categories, const QString &mimeType)
{
    // Each optional part is added only when non-empty, and each category gets its own "-c".
    QStringList arguments{QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("am"), command};
    if (!component.isEmpty())
        arguments << QStringLiteral("-n") << component;
    if (!action.isEmpty())
        arguments << QStringLiteral("-a") << action;
    if (!data.isEmpty())
        arguments << QStringLiteral("-d") << data;
    for (const QString &category : categories)
        arguments << QStringLiteral("-c") << category;
    if (!mimeType.isEmpty())
        arguments << QStringLiteral("-t") << mimeType;
    const QString output = run(arguments, false, m_timeout);
    // Failure is a line starting with "error:" in either stream; other standard error is
    // tolerated.
    if (amFailed(output))
        raise(output);
}
