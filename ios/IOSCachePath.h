#pragma once

#include <QString>

// A device identifier becomes a file name, so only the characters phones use are let through:
// letters, digits and '-', at most 64 of them. Anything else could name a path outside the cache.
[[nodiscard]] bool isValidUdid(const QString &udid);

// The cache database of an iPhone: the file named by its udid in "ios_cache" of the data root,
// whose folder is created when missing. Empty for an identifier that is not a valid udid.
[[nodiscard]] QString iosCacheDbPath(const QString &udid);
