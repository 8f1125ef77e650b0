#include "android/widgets/AndroidPhoneLoader.h"

#include "android/AndroidContactsDb.h"
#include "android/AndroidDeviceId.h"
#include "android/AndroidLocalPort.h"
#include "android/widgets/SyncRestoreThread.h"
#include "core/folders/DataFolders.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/TaskRunner.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("AndroidPhoneLoader", text);
}

} // namespace

std::optional<AndroidPhoneReading> readAndroidPhone(QWidget *parent, const QString &deviceId,
                                                    const PAndroidConnector &connector)
{
    if (!isUsableDeviceId(deviceId)) {
        showError(tr("The phone sent an identifier that cannot name its cache: \"%1\".").arg(deviceId));
        return std::nullopt;
    }
    const QString path = dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(deviceId);
    auto db = std::make_shared<AndroidContactsDb>(path, connector);
    QString deviceName;
    {
        TaskRunner task(parent, QString());
        SyncRestoreThread worker(db.get(), androidLocalPort(deviceId), task.form());
        if (!task.run(worker))
            return std::nullopt;
        deviceName = worker.deviceName();
    }
    AndroidPhoneReading result;
    result.db = db;
    result.deviceName = deviceName.isEmpty() ? deviceId : deviceName;
    return result;
}
