#include "cli/AndroidReadCommand.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidDeviceId.h"
#include "android/AndroidLocalPort.h"
#include "android/AndroidWifiConnector.h"
#include "core/folders/DataFolders.h"
#include "cli/CliError.h"
#include "cli/TerminalProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextStream>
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
    static const bool loaded = translator.load(QStringLiteral(":/en.qm"));
    if (loaded)
        QCoreApplication::installTranslator(&translator);
}

} // namespace

QString AndroidReadCommand::name() const
{
    return QStringLiteral("android-read");
}

QString AndroidReadCommand::summary() const
{
    return QStringLiteral("Read every contact of an Android phone into its cache database.\n"
                          "SERIAL is the phone's adb serial (USB); IP is the WiFi address the companion app shows.\n"
                          "The cache is replaced only when the whole phone was read.");
}

QList<CliArgument> AndroidReadCommand::arguments() const
{
    return {{QStringLiteral("SERIAL|IP"), QStringLiteral("adb serial of a USB phone, or the phone's WiFi address.")}};
}

QList<CliOption> AndroidReadCommand::options() const
{
    return {{QStringLiteral("db"), QStringLiteral("PATH"),
             QStringLiteral("Database file to write (default: the phone's cache in the data folder).")},
            {QStringLiteral("port"), QStringLiteral("N"),
             QStringLiteral("Local TCP port of the companion connection (default: 42222 and up).")}};
}

void AndroidReadCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    installCatalogue();
    const QString target = invocation.argument(0).trimmed();
    if (target.isEmpty())
        throw CliError::usage(QStringLiteral("missing SERIAL or IP"));

    PAndroidConnector connector;
    QString deviceId;
    try {
        if (isWifiAddress(target)) {
            auto wifi = std::make_shared<AndroidWifiConnector>();
            wifi->hello(target);
            deviceId = wifi->identifier();
            connector = wifi;
        } else {
            connector = std::make_shared<AdbConnector>(target);
            deviceId = target;
        }
    } catch (const WifiServiceTimeoutException &) {
        throw CliError::failure(QStringLiteral("no companion app answers at %1 (port %2)")
                                    .arg(target)
                                    .arg(companion::kWifiPort));
    }
    if (!isUsableDeviceId(deviceId) && !invocation.option(QStringLiteral("db")))
        throw CliError::failure(QStringLiteral("the phone gave an unusable identifier '%1'").arg(deviceId));

    int port = androidLocalPort(deviceId);
    if (const auto given = invocation.option(QStringLiteral("port"))) {
        bool ok = false;
        port = given->toInt(&ok);
        if (!ok || port <= 0 || port > 65535)
            throw CliError::usage(QStringLiteral("invalid port '%1'").arg(*given));
    }
    const QString path = invocation.option(QStringLiteral("db"))
                             .value_or(dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(deviceId));

    // Read into a file of its own and put it in place only at the end: a failed reading must
    // not cost the cache of the last good one.
    const QString staging = path + QStringLiteral(".reading-%1").arg(QCoreApplication::applicationPid());
    TerminalProgress terminal(QStringLiteral("Reading"));
    AndroidContactReader::Hooks hooks;
    hooks.progress = [&terminal](const QString &, qint64 done, qint64 total, const QString &) {
        terminal.update(done, total);
    };
    QString deviceName;
    qint64 received = 0;
    try {
        AndroidContactsDb cache(staging, connector);
        cache.create();
        AndroidContactReader reader(cache, port, hooks);
        reader.run();
        cache.close();
        deviceName = reader.deviceName();
        received = reader.received();
    } catch (const std::exception &e) {
        QFile::remove(staging);
        throw CliError::failure(QString::fromUtf8(e.what()));
    }
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        QFile::remove(staging);
        throw CliError::failure(QStringLiteral("cannot replace %1").arg(path));
    }
    if (!QFile::rename(staging, path)) {
        QFile::remove(staging);
        throw CliError::failure(QStringLiteral("cannot write %1").arg(path));
    }

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("device"), deviceName},
                                   {QStringLiteral("id"), deviceId},
                                   {QStringLiteral("contacts"), received},
                                   {QStringLiteral("path"), path}});
    } else {
        out << QStringLiteral("Read %1 contacts from '%2' (%3) into %4\n").arg(received).arg(deviceName, deviceId, path);
    }
}
