/*
 * Checks a device identifier one character at a time before it becomes a file name in the cache
 * folder, and builds that path only for an identifier that passes.
 */
#include "ios/IOSCachePath.h"

#include "core/folders/DataFolders.h"

bool isValidUdid(const QString &udid)
{
    if (udid.isEmpty() || udid.size() > 64)
        return false;
    for (const QChar c : udid) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || u == u'-';
        if (!ok)
            return false;
    }
    return true;
}

QString iosCacheDbPath(const QString &udid)
{
    if (!isValidUdid(udid))
        return {};
    return dataSubFolder(QString::fromUtf16(kIosCacheFolder), true).filePath(udid);
}
