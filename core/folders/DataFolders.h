#pragma once

#include <QDir>
#include <QString>

// Where the program keeps its files. Everything lives under one per-user data root, which a
// redirect file can move elsewhere.

inline constexpr char16_t kProductId[] = u"7C2B90E4A1D35F68B04E9DA17F3C5E21";
inline constexpr char16_t kMakerFolder[] = u"QuillMarten";
inline constexpr char16_t kIosCacheFolder[] = u"ios_cache";
inline constexpr char16_t kAndroidCacheFolder[] = u"android_cache";
inline constexpr char16_t kIosVirtualFolder[] = u"ios_virtual";
inline constexpr char16_t kAndroidVirtualFolder[] = u"android_virtual";

// The per-user application data folder: the XDG data home (XDG_DATA_HOME honoured). Not created.
[[nodiscard]] QDir applicationDataDir();
// The folder named by "QuillMarten/<product id>.redirect", or empty when absent or dangling.
[[nodiscard]] QString readRedirect();
// Computed once per process, created (with parents) on every call.
[[nodiscard]] QDir dataRoot();
// The user's local databases ("*.db"); created when missing.
[[nodiscard]] QDir localDbFolder();
// dataRoot() joined with a sub-folder name; created when create is true.
[[nodiscard]] QDir dataSubFolder(const QString &name, bool create);

// Forgets the cached data root, so the next dataRoot() reads the environment again.
// For tests that switch XDG_DATA_HOME; the program itself never calls it.
void resetDataRootCache();
