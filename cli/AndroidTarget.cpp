/*
 * Turns a command's SERIAL|IP argument into a connector and a device identifier, parses the --port
 * and --wifi-port options, and runs the shared read of a phone into its cache with a terminal
 * progress line. A dotted numeric address selects the WiFi connector, which greets the companion
 * app for the identifier. Anything else is taken as an adb serial, which is also the identifier.
 * Exceptions from the Android layer leave these functions as CliError failures.
 */
#include "cli/AndroidTarget.h"

#include "android/AdbConnector.h"
#include "android/AdbRunner.h"
#include "android/AndroidWifiConnector.h"
#include "cli/CliCommand.h"
#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "cli/TerminalProgress.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>

#include <exception>

namespace {

bool isWifiAddress(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return pattern.match(text).hasMatch();
}

// The phone's messages come from the English catalogue; without it the user would read keys.
void installCatalogue()
{
    static QTranslator translator;
    // The static initialiser loads the catalogue once per process; when it fails to load, no
    // translator is installed.
    static const bool loaded = translator.load(QStringLiteral(":/en.qm"));
    if (loaded)
        QCoreApplication::installTranslator(&translator);
}

// A TCP port option, checked; none when it was not given. Throws CliError.
std::optional<int> portOption(const CliInvocation &invocation, const QString &name)
{
    const auto given = invocation.option(name);
    if (!given)
        return std::nullopt;
    bool ok = false;
    const int port = given->toInt(&ok);
    // Rejects text that is not an integer and anything outside 1 to 65535, for example 0, 65536 or
    // 80a.
    if (!ok || port <= 0 || port > 65535)
        throw CliError::usage(QStringLiteral("invalid port '%1'").arg(*given));
    return port;
}

} // namespace

AndroidTarget connectAndroidTarget(const QString &target, const CliInvocation &invocation)
{
    installCatalogue();
    if (target.isEmpty())
        throw CliError::usage(QStringLiteral("missing SERIAL or IP"));
    // Read before the try block, so an invalid --wifi-port reaches the caller as a usage error and
    // is not recast as a failure by the handlers below.
    const int wifiPort = portOption(invocation, QStringLiteral("wifi-port")).value_or(companion::kWifiPort);
    AndroidTarget result;
    try {
        if (isWifiAddress(target)) {
            auto wifi = std::make_shared<AndroidWifiConnector>(ConnectorPauses{}, wifiPort);
            wifi->hello(target);
            result.deviceId = wifi->identifier();
            result.connector = wifi;
        } else {
            // The first adb command of a session starts adb's server and says so on its error
            // stream, which the connector's commands would take for a failure.
            (void)AdbRunner().startServer();
            result.connector = std::make_shared<AdbConnector>(target);
            result.deviceId = target;
        }
    } catch (const WifiServiceTimeoutException &) {
        throw CliError::failure(
            QStringLiteral("no companion app answers at %1 (port %2)").arg(target).arg(wifiPort));
    } catch (const std::exception &e) {
        throw CliError::failure(QString::fromUtf8(e.what()));
    }
    return result;
}

std::optional<int> androidPortOption(const CliInvocation &invocation)
{
    return portOption(invocation, QStringLiteral("port"));
}

QList<CliOption> androidPortOptions()
{
    return {{QStringLiteral("port"), QStringLiteral("N"),
             QStringLiteral("Local TCP port of the companion connection (default: 42222 and up).")},
            {QStringLiteral("wifi-port"), QStringLiteral("N"),
             QStringLiteral("TCP port on which a WiFi phone's companion app is greeted (default: %1).")
                 .arg(companion::kWifiPort)}};
}

AndroidContactReader::Refreshed readAndroidPhoneIntoCache(const QString &path, const PAndroidConnector &connector,
                                                          int port)
{
    TerminalProgress terminal(QStringLiteral("Reading"));
    AndroidContactReader::Hooks hooks;
    // Only the counts are used: the progress line shows done out of total.
    hooks.progress = [&terminal](const QString &, qint64 done, qint64 total, const QString &) {
        terminal.update(done, total);
    };
    hooks.canceled = interruption::requested;
    try {
        AndroidContactReader::Refreshed read = AndroidContactReader::refreshCache(path, connector, port, hooks);
        if (read.outcome == AndroidContactReader::Outcome::Canceled)
            throw CliError::interrupted(interruption::signalNumber(),
                                        QStringLiteral("reading interrupted, the last complete read is kept"));
        return read;
    } catch (const CliError &) {
        // An interruption raised above leaves unchanged; only other exceptions are reworded as
        // failures.
        throw;
    } catch (const std::exception &e) {
        throw CliError::failure(QString::fromUtf8(e.what()));
    }
}
