#pragma once

#include <QString>

// Shows a folder in the desktop's file manager.
bool openFolderInExplorer(const QString &path);
// Opens a web address or a file with the desktop's default handler.
bool openWithShell(const QString &target);

class QWidget;

// The window's hand-offs: when no file manager or browser takes the target, a box says so and
// shows the path or address, selectable and with a Copy button, so the user can open it by hand.
// `what` says in a sentence what could not be opened.
void openFolderOrShowPath(const QString &path, const QString &what);
void openOrShowAddress(const QString &target, const QString &what);
// The box alone.
void showUnopenedTarget(const QString &what, const QString &target);
