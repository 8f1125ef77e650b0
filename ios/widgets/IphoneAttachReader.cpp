#include "ios/widgets/IphoneAttachReader.h"

#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "ios/IOSCachePath.h"
#include "ios/widgets/IOSSyncToPCThread.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"
#include "ui/common/TaskRunner.h"
#include "ui/common/WinMovable.h"

#include <QMessageBox>

#include <exception>

void IphoneAttachReader::showConnectionTips()
{
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(QCoreApplication::translate("QObject", "Quillmarten Contact Porter"));
    box.setTextFormat(Qt::RichText);
    box.setText(QCoreApplication::translate("MainWindow", "IDS_IPHONE_CONNECTIONS_CONTACTS_SYNC_TIPS"));
    WinMovable mover(&box);
    box.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    box.setStyleSheet(loadStyleSheet(applicationStyleSheetPath()) + QStringLiteral("\r\nQMessageBox{background:#FAFAFA;}"));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

IphoneAttachReader::Result IphoneAttachReader::read(const QString &udid, const std::function<void()> &beforeRead,
                                                    unsigned replyTimeoutMs)
{
    showConnectionTips();
    const QString path = iosCacheDbPath(udid);
    if (path.isEmpty()) {
        showError(tr("The device identifier \"%1\" cannot be used as a file name.").arg(udid));
        return {};
    }
    auto db = std::make_shared<LocalDb>(path, std::make_shared<IOSContactCombineRule>());
    try {
        db->create();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return {};
    }
    if (beforeRead)
        beforeRead();

    TaskRunner task(nullptr, QString());
    IOSSyncToPCThread worker(udid, db.get(), task.form());
    if (replyTimeoutMs > 0)
        worker.setReplyTimeoutMs(replyTimeoutMs);
    if (!task.run(worker))
        return {};
    return {db, worker.deviceName()};
}
