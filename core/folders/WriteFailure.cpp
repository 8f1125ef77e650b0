#include "core/folders/WriteFailure.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace writefailure {

namespace {

// Below this, a failed write is taken for a full disk: files are written in far smaller pieces
// than this, and a write that failed with more room left failed for another reason.
constexpr qint64 kNearlyFullBytes = 1 << 20;

} // namespace

QString diskFullText()
{
    return QStringLiteral("disk full — free some space and try again");
}

QString inUseText()
{
    return QStringLiteral("in use by another program — try again when it has finished");
}

QString reason(const QString &path, const QString &deviceError)
{
    // Qt reports a full disk on a buffered write as "Unknown error": the space left tells.
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    if (storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNearlyFullBytes)
        return diskFullText();
    if (deviceError.isEmpty() || deviceError == u"Unknown error")
        return QStringLiteral("the file could not be written");
    return deviceError;
}

} // namespace writefailure
