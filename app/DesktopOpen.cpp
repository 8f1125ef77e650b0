#include "app/DesktopOpen.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

bool openFolderInExplorer(const QString &path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool openWithShell(const QString &target)
{
    // A web address opens as it is; anything else is a local file.
    const QUrl url(target, QUrl::StrictMode);
    if (url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1)
        return QDesktopServices::openUrl(url);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath()));
}
