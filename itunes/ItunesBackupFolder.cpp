/*
 * Reads what an iPhone backup folder holds: its device name, encryption flag, last backup date and
 * whether its address book is present. It also locates stored files by hash and lists the backup
 * folders under a root. Property lists go through readPlist, which folds a missing or unopenable
 * file into a null value, so each reader checks only the type it expects and otherwise answers
 * empty or false. inspectBackup gathers these answers into one BackupSummary.
 */
#include "itunes/ItunesBackupFolder.h"

#include "core/folders/DataFolders.h"
#include "ios/PlistValue.h"

#include <QFile>
#include <QFileInfo>

namespace itunes {

namespace {

// A property list of the folder; a null value when it is missing or not a property list.
PlistValue readPlist(const QString &folderPath, const QString &name)
{
    QFile file(QDir(folderPath).filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        return PlistValue::null(true);
    return PlistValue::parse(file.readAll(), true);
}

} // namespace

QDir defaultBackupRoot()
{
    return QDir(applicationDataDir().filePath(QStringLiteral("Apple Computer/MobileSync/Backup")));
}

QString findBackupFile(const QDir &backup, const QString &hash)
{
    // Tried in this order; for a hash beginning "ab", the last candidate is "ab/" followed by the
    // hash.
    const QString candidates[] = {hash, hash + QStringLiteral(".mddata"), hash.left(2) + u'/' + hash};
    for (const QString &candidate : candidates) {
        const QFileInfo info(backup.filePath(candidate));
        // A directory with a matching name is passed over.
        if (info.isFile())
            return info.absoluteFilePath();
    }
    return {};
}

QString readBackupDeviceName(const QString &folderPath)
{
    const PlistValue info = readPlist(folderPath, QStringLiteral("Info.plist"));
    if (!info.isDict())
        return {};
    const PlistValue name = info.item("Device Name");
    return name.isString() ? name.toString() : QString();
}

bool isBackupEncrypted(const QString &folderPath)
{
    const PlistValue manifest = readPlist(folderPath, QStringLiteral("Manifest.plist"));
    if (!manifest.isDict())
        return false;
    const PlistValue flag = manifest.item("IsEncrypted");
    if (!flag.isBool())
        return false;
    uint8_t value = 0;
    // The value starts at zero, so it reads as false if nothing is written.
    plist_get_bool_val(flag.node(), &value);
    return value != 0;
}

BackupSummary inspectBackup(const QString &folderPath)
{
    const QFileInfo folder(folderPath);
    BackupSummary summary;
    summary.path = folder.absoluteFilePath();
    summary.folderName = folder.fileName();
    const PlistValue info = readPlist(folderPath, QStringLiteral("Info.plist"));
    if (info.isDict()) {
        if (const PlistValue name = info.item("Device Name"); name.isString())
            summary.deviceName = name.toString();
        summary.lastBackup = info.item("Last Backup Date").toDateTime();
    }
    summary.encrypted = isBackupEncrypted(folderPath);
    // Only the address-book database is looked for; the images database does not affect the
    // summary.
    summary.hasAddressBook = !findBackupFile(QDir(folderPath), QString::fromUtf16(kAddressBookFile)).isEmpty();
    return summary;
}

QStringList backupFolders(const QDir &root)
{
    QStringList folders;
    // Only directories, without "." and "..", in the file system's own order.
    const QFileInfoList entries = root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &entry : entries)
        folders.append(entry.absoluteFilePath());
    return folders;
}

} // namespace itunes
