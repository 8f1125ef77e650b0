/*
 * Implements the android-read command. It checks that an explicit --db target may be replaced,
 * connects to the phone named by the first argument, and picks the local port and the cache path.
 * It then hands them to readAndroidPhoneIntoCache and reports the device name, identifier, contact
 * count and path as text or JSON. The check on the target file runs before the phone is contacted,
 * so a refused path costs no connection.
 */
#include "cli/AndroidReadCommand.h"

#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidDeviceId.h"
#include "android/AndroidLocalPort.h"
#include "core/folders/DataFolders.h"
#include "cli/AndroidTarget.h"
#include "cli/CliError.h"
#include "cli/ContactDatabase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <exception>

QString AndroidReadCommand::name() const
{
    return QStringLiteral("android-read");
}

QString AndroidReadCommand::headline() const
{
    return QStringLiteral("Read an Android phone into its cache database.");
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
    return QList<CliOption>{{QStringLiteral("db"), QStringLiteral("PATH"),
                             QStringLiteral("Database file to write (default: the phone's cache in the data folder).")}}
           + androidPortOptions();
}

namespace {

// The read replaces the file: an earlier read of a phone may be replaced, anything else may be
// somebody's document and is left alone.
void refuseForeignTarget(const QString &path)
{
    // A dangling symbolic link does not exist but is a link, so it goes on to the isFile test,
    // fails it and is refused rather than written through.
    const QFileInfo target(path);
    if (!target.exists() && !target.isSymLink())
        return;
    if (!target.isFile())
        throw CliError::failure(QStringLiteral("%1 exists and is not a file; give the path of a database").arg(path));
    (void)ContactDatabase::open(path, path);
}

} // namespace

void AndroidReadCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    // Checked before connecting, so a path that may not be replaced is refused without reaching
    // the phone.
    if (const auto target = invocation.option(QStringLiteral("db")))
        refuseForeignTarget(QFileInfo(*target).absoluteFilePath());
    const auto [connector, deviceId] = connectAndroidTarget(invocation.argument(0).trimmed(), invocation);
    // The identifier becomes the default cache file name, so an unusable one is fatal only when no
    // --db path replaces that name.
    if (!isUsableDeviceId(deviceId) && !invocation.option(QStringLiteral("db")))
        throw CliError::failure(QStringLiteral("the phone gave an unusable identifier '%1'").arg(deviceId));
    // A given --port wins; otherwise the port is derived from the device identifier.
    const int port = androidPortOption(invocation).value_or(androidLocalPort(deviceId));
    const QString path = invocation.option(QStringLiteral("db"))
                             .value_or(dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(deviceId));

    const AndroidContactReader::Refreshed read = readAndroidPhoneIntoCache(path, connector, port);
    const QString &deviceName = read.deviceName;
    const qint64 received = read.received;

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("device"), deviceName},
                                   {QStringLiteral("id"), deviceId},
                                   {QStringLiteral("contacts"), received},
                                   {QStringLiteral("path"), path}});
    } else {
        out << QStringLiteral("Read %1 contacts from '%2' (%3) into %4\n").arg(received).arg(deviceName, deviceId, path);
    }
}
