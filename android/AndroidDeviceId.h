#pragma once

#include <QString>

// A device identifier names the phone's cache file. Over WiFi it is whatever the phone answered,
// so it must not be able to reach outside the cache folder.
[[nodiscard]] bool isUsableDeviceId(const QString &deviceId);
