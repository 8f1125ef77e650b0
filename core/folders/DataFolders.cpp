/*
 * Resolves the per-user data root once per process and hands out folders beneath it. dataRoot
 * reads the redirect file, or falls back to the maker folder in the application data folder. It
 * appends the product id and caches the result under a mutex. Sub-folders are joined onto that
 * root and created on demand, and resetDataRootCache empties the cache so the next call resolves
 * the root again.
 */
#include "core/folders/DataFolders.h"

#include <QFile>
#include <QMutex>
#include <QStandardPaths>

namespace {

QMutex cacheMutex;
QString cachedRoot;

} // namespace

QDir applicationDataDir()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString readRedirect()
{
    const QString path = applicationDataDir().filePath(QString::fromUtf16(kMakerFolder) + u'/'
                                                       + QString::fromUtf16(kProductId)
                                                       + QStringLiteral(".redirect"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    // Content stops at the first NUL byte, so a file padded with zero bytes still names its
    // folder.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Taken exactly as written: a target with a stray line break names no folder and is ignored.
    const QString target = QString::fromUtf8(bytes);
    return !target.isEmpty() && QFile::exists(target) ? target : QString();
}

QDir dataRoot()
{
    QString root;
    {
        QMutexLocker lock(&cacheMutex);
        // An empty cache means not yet computed, so the redirect is read only once until a reset.
        if (cachedRoot.isEmpty()) {
            QString base = readRedirect();
            if (base.isEmpty())
                base = applicationDataDir().filePath(QString::fromUtf16(kMakerFolder));
            // The product id is appended to a redirect target as well, so the redirect names the
            // parent of the root, not the root itself.
            cachedRoot = QDir(base).absoluteFilePath(QString::fromUtf16(kProductId));
        }
        root = cachedRoot;
    }
    // Runs outside the lock on every call, so a root deleted while the program runs is made again.
    QDir().mkpath(root);
    return QDir(root);
}

QDir dataSubFolder(const QString &name, bool create)
{
    const QString path = dataRoot().filePath(name);
    // mkpath is called only when the folder is missing.
    if (create && !QDir(path).exists())
        QDir().mkpath(path);
    return QDir(path);
}

QDir localDbFolder()
{
    return dataSubFolder(QStringLiteral("data"), true);
}

void resetDataRootCache()
{
    QMutexLocker lock(&cacheMutex);
    cachedRoot.clear();
}
