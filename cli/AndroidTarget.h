#pragma once

#include "android/AndroidContactReader.h"
#include "android/IAndroidConnector.h"

#include <QString>

#include <optional>

class CliInvocation;
struct CliOption;

// The Android phone a command names: by its adb serial (USB) or by the WiFi address its companion
// app shows.
struct AndroidTarget
{
    PAndroidConnector connector;
    QString deviceId;
};

// Reaches the phone (a WiFi phone is greeted for its identifier, on the companion's WiFi port
// unless the --wifi-port option names another) and installs the English catalogue the phone's
// messages come from. Throws CliError.
[[nodiscard]] AndroidTarget connectAndroidTarget(const QString &target, const CliInvocation &invocation);

// The --port option, checked; none when it was not given. Throws CliError.
[[nodiscard]] std::optional<int> androidPortOption(const CliInvocation &invocation);

// The options every Android command takes: --port and --wifi-port.
[[nodiscard]] QList<CliOption> androidPortOptions();

// Reads the whole phone into the cache at `path` with a progress line on the terminal, replacing
// the cache only when the reading finished: the refresh attaching a phone does. Throws CliError.
AndroidContactReader::Refreshed readAndroidPhoneIntoCache(const QString &path, const PAndroidConnector &connector,
                                                          int port);
