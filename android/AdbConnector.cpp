/*
 * Drives a phone attached by USB through one AdbRunner. installCompanion makes sure the companion
 * package is on the phone: it installs only when the phone's package list lacks it, and first
 * copies the bundled package into the data folder. startBackup and startRestore share
 * startService, which forwards a local TCP port to the same port on the phone, then broadcasts to
 * the companion's receiver with that port in the data URI. Every failure surfaces as
 * std::runtime_error.
 */
#include "android/AdbConnector.h"

#include "core/folders/DataFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <stdexcept>

namespace {

// UTF-8 bytes keep non-ASCII text of translated messages intact in the narrow what() string.
[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

QString packageName()
{
    return QString::fromUtf16(companion::kPackage);
}

} // namespace

AdbConnector::AdbConnector(const QString &serial, const ConnectorPauses &pauses, const QString &adbProgram)
    : m_adb(adbProgram)
    , m_serial(serial)
    , m_pauses(pauses)
{
}

bool AdbConnector::companionPackageBundled()
{
    return QFile::exists(QString::fromUtf16(companion::kPackageResource));
}

void AdbConnector::installCompanion()
{
    // An installed companion is left as it is: nothing is copied and nothing is installed.
    if (m_adb.listPackages(m_serial).contains(packageName()))
        return;
    if (!companionPackageBundled()) {
        // This build carries no companion package: say what the user can do instead of
        // failing an install of nothing.
        raise(QCoreApplication::translate(
            "AdbConnector", "Quillmarten Contacts Sync is not installed on this phone. Please install it from "
                            "Google Play on the phone, then connect the phone again."));
    }
    // adb install takes a file path, so the bundled package is first copied into the data folder
    // under the package's name.
    const QString path = dataRoot().filePath(packageName());
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    if (QFile::exists(path) && !QFile::remove(path))
        raise(QCoreApplication::translate("AdbConnector", "Cannot replace the file %1.").arg(path));
    if (!QFile::copy(QString::fromUtf16(companion::kPackageResource), path))
        raise(QCoreApplication::translate("AdbConnector", "Cannot write the file %1.").arg(path));
    // Owner read and write, so a later run can remove and replace this copy.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    m_adb.install(m_serial, path);
    // Gives the phone the configured time after an install, before anything is asked of the new
    // package.
    QThread::msleep(static_cast<unsigned long>(m_pauses.afterInstall.count()));
}

QString AdbConnector::startService(const QString &uriPattern, int port)
{
    // The forward comes first, so the service started by the broadcast can be reached on the local
    // port.
    m_adb.forward(m_serial, port, port);
    // No action, MIME type or categories; uriPattern.arg(port) fills the pattern's lowest-numbered
    // placeholder with the port.
    m_adb.am(m_serial, QStringLiteral("broadcast"), packageName() + QString::fromUtf16(companion::kReceiver),
             QString(), uriPattern.arg(port), {}, QString());
    QThread::msleep(static_cast<unsigned long>(m_pauses.afterServiceStart.count()));
    // Loopback, because the forward above makes the phone's port reachable on this computer.
    return QStringLiteral("127.0.0.1");
}

QString AdbConnector::startBackup(int port)
{
    return startService(QString::fromUtf16(companion::kBackupUri), port);
}

QString AdbConnector::startRestore(int port)
{
    return startService(QString::fromUtf16(companion::kRestoreUri), port);
}
