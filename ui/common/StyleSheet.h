#pragma once

#include <QString>

// The application style sheet, read once per process and shared by every window. `path` is
// used only by the call that fills the cache; an unreadable file yields an empty sheet and the
// next call tries again. Safe to call from any thread.
QString loadStyleSheet(const QString &path);

// The resource every window passes to loadStyleSheet.
inline QString applicationStyleSheetPath()
{
    return QStringLiteral(":/res/style.css");
}
