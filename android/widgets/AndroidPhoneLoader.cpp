/*
 * Reads a phone into a staging file next to its cache file, then swaps that file in.
 * readAndroidPhone checks the identifier and creates the staging database. It runs
 * SyncRestoreThread under TaskRunner, then closes and releases the staging database. It replaces
 * the cache file with the staging file and returns a fresh AndroidContactsDb opened on the final
 * path. Each failure shows an error and returns nullopt; any failure before the swap leaves the
 * previous cache file untouched.
 */
#include "android/widgets/AndroidPhoneLoader.h"

#include "android/AndroidContactsDb.h"
#include "android/AndroidDeviceId.h"
#include "android/AndroidLocalPort.h"
#include "android/widgets/SyncRestoreThread.h"
#include "core/folders/DataFolders.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/TaskRunner.h"

#include <QCoreApplication>
#include <QFile>

#include <exception>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AndroidPhoneLoader", text);
}

} // namespace

std::optional<AndroidPhoneReading> readAndroidPhone(QWidget *parent, const QString &deviceId,
                                                    const PAndroidConnector &connector)
{
    // The identifier becomes a file name below, so it is checked before any path is built from it.
    if (!isUsableDeviceId(deviceId)) {
        showError(tr("The phone sent an identifier that cannot name its cache: \"%1\".").arg(deviceId));
        return std::nullopt;
    }
    const QString path = dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(deviceId);
    // The staging file is the cache path plus ".reading", in the same folder, so the later rename
    // stays within one directory.
    const QString staging = path + QStringLiteral(".reading");
    auto reading = std::make_shared<AndroidContactsDb>(staging, connector);
    try {
        reading->create();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return std::nullopt;
    }

    QString deviceName;
    {
        // The block scope destroys the worker and its dialog before the staging database is closed
        // and renamed.
        TaskRunner task(parent, QString());
        SyncRestoreThread worker(reading.get(), androidLocalPort(deviceId), task.form());
        if (!task.run(worker)) {
            // A failed or cancelled run deletes only the staging file; the cache at `path` is not
            // touched.
            reading->remove();
            return std::nullopt;
        }
        deviceName = worker.deviceName();
    }
    reading->close();
    // Drops this function's reference to the staging database so nothing here holds the file while
    // it is renamed.
    reading.reset();
    // QFile::rename does not overwrite an existing target, so the old cache is removed first; if
    // either step fails, the staging file is discarded.
    if ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(staging, path)) {
        QFile::remove(staging);
        showError(tr("Cannot write the file %1.").arg(path));
        return std::nullopt;
    }
    AndroidPhoneReading result;
    result.db = std::make_shared<AndroidContactsDb>(path, connector);
    // A phone that sent no name is listed under its identifier.
    result.deviceName = deviceName.isEmpty() ? deviceId : deviceName;
    return result;
}
