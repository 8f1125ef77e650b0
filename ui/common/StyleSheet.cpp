#include "ui/common/StyleSheet.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &cache()
{
    static QString text;
    return text;
}

} // namespace

QString loadStyleSheet(const QString &path)
{
    const QMutexLocker lock(&cacheMutex());
    QString &sheet = cache();
    if (!sheet.isEmpty())
        return sheet;

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return sheet;
    QByteArray bytes = file.readAll();
    // A stray NUL ends the sheet, as it would for the style engine reading a C string.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // UTF-8, so that font family names outside ASCII survive.
    sheet = QString::fromUtf8(bytes);
    return sheet;
}
