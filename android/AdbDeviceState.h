#pragma once

#include <QString>

// What "adb devices" says of an attached phone. Only a Ready phone can be read or written; the
// two states a person can mend get a message saying how.
enum class AdbDeviceState { Ready, Unauthorized, NoPermissions, Offline, Other };

// adb's state words: "device", "unauthorized", "no permissions (…); see […]", "offline", …
[[nodiscard]] AdbDeviceState adbDeviceState(const QString &stateText);

// What the person must do before the phone can be used, in their words; empty for the states
// that need nothing of them (ready, or passing: offline while adb connects, recovery, …).
[[nodiscard]] QString adbDeviceAdvice(const QString &serial, AdbDeviceState state);
