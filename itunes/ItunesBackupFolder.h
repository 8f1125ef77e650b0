#pragma once

#include <QDateTime>
#include <QDir>
#include <QList>
#include <QString>

// Where iPhone backups live and what one backup folder holds. A backup is one folder per
// device; its files are named by the SHA-1 of their place on the phone, either at the top of
// the folder (older backups, possibly with ".mddata") or in a subfolder named by the first two
// hex digits (iOS 10 and later, beside a Manifest.db).
namespace itunes {

// The stored names of the two address-book databases; the same in every layout.
inline constexpr char16_t kAddressBookFile[] = u"31bb7ba8914766d4ba40d6dfb6113c8b614be442";
inline constexpr char16_t kImagesFile[] = u"cd6702cea29fe89cf280a76794405adb17f9a0ee";

// "Apple Computer/MobileSync/Backup" under the per-user application data folder (the same base
// as the program's own data folder). Not created.
[[nodiscard]] QDir defaultBackupRoot();

// The backup's file stored under `hash`: "<hash>", "<hash>.mddata" or "<hh>/<hash>", the first
// that is a file. Empty when none is.
[[nodiscard]] QString findBackupFile(const QDir &backup, const QString &hash);

// "Device Name" of the folder's Info.plist (binary or XML); empty when the file is missing,
// unreadable or gives none.
[[nodiscard]] QString readBackupDeviceName(const QString &folderPath);

// True when the folder's Manifest.plist says the backup is encrypted. Without a readable
// Manifest.plist nothing is known, and the answer is false.
[[nodiscard]] bool isBackupEncrypted(const QString &folderPath);

// What a listing shows of one backup folder.
struct BackupSummary
{
    QString path;        // absolute folder path
    QString folderName;  // the folder's own name (the device id, maybe with a suffix)
    QString deviceName;  // from Info.plist; empty when it gives none
    QDateTime lastBackup; // "Last Backup Date" of Info.plist; invalid when absent
    bool encrypted = false;
    bool hasAddressBook = false; // the address-book database was found
};

[[nodiscard]] BackupSummary inspectBackup(const QString &folderPath);

// The sub-folders of `root` in the order the file system gives them; empty when root is missing.
[[nodiscard]] QStringList backupFolders(const QDir &root);

} // namespace itunes
