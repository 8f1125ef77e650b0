#pragma once

#include <QString>

// Shows a folder in the desktop's file manager.
bool openFolderInExplorer(const QString &path);
// Opens a web address or a file with the desktop's default handler.
bool openWithShell(const QString &target);
