#pragma once

#include <QString>

// Why a write failed, in words a person can act on, the same wherever files and databases are
// written.
namespace writefailure {

// The file system has no room left (or SQLite found it so).
[[nodiscard]] QString diskFullText();
// Another program holds the database.
[[nodiscard]] QString inUseText();
// The reason to show for a failed write of `path`: disk full when its file system has no room
// left, else the device's own text, or a plain one where the device has none.
[[nodiscard]] QString reason(const QString &path, const QString &deviceError);

} // namespace writefailure
