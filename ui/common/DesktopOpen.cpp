#include "ui/common/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

bool openFolderInExplorer(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openWithShell(const QString &target)
{
    // A web address opens as it is; anything else is a local file. One-letter schemes are
    // drive letters of pasted Windows paths, not schemes.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch())
        return QDesktopServices::openUrl(QUrl(target, QUrl::TolerantMode));
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
}
