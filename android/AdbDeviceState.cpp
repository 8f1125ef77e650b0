/*
 * Maps adb's state words for one listed phone to AdbDeviceState and, for the two states a person
 * can mend, gives translated instructions that name the phone's serial.
 */
#include "android/AdbDeviceState.h"

#include <QCoreApplication>

AdbDeviceState adbDeviceState(const QString &stateText)
{
    // Comparisons are exact and case-sensitive after trimming; empty or unknown text gives Other.
    const QString state = stateText.trimmed();
    if (state == u"device")
        return AdbDeviceState::Ready;
    if (state == u"unauthorized")
        return AdbDeviceState::Unauthorized;
    // Older adb prints "no permissions" alone, newer ones add the reason and a link.
    if (state.startsWith(u"no permissions"))
        return AdbDeviceState::NoPermissions;
    if (state == u"offline")
        return AdbDeviceState::Offline;
    return AdbDeviceState::Other;
}

QString adbDeviceAdvice(const QString &serial, AdbDeviceState state)
{
    // Every enumerator is listed and there is no default, so a compiler warning can flag a new
    // state left unhandled.
    switch (state) {
    case AdbDeviceState::Unauthorized:
        return QCoreApplication::translate(
                   "AdbDeviceState",
                   "The Android phone %1 is attached but has not allowed this computer to use it yet.\n\n"
                   "Unlock the phone and answer \"Allow\" to the question \"Allow USB debugging?\" (tick "
                   "\"Always allow from this computer\"). If the question does not show, unplug the phone "
                   "and plug it in again.")
            .arg(serial);
    case AdbDeviceState::NoPermissions:
        return QCoreApplication::translate(
                   "AdbDeviceState",
                   "The Android phone %1 is attached, but your user may not open it.\n\n"
                   "Install the Android device rules (Debian package \"android-sdk-platform-tools-common\"), "
                   "add your user to the \"plugdev\" group (sudo usermod -aG plugdev $USER), log out and "
                   "in again, then unplug the phone and plug it in again.")
            .arg(serial);
    case AdbDeviceState::Ready:
    case AdbDeviceState::Offline:
    case AdbDeviceState::Other:
        break;
    }
    // Empty text tells the caller there is nothing for the person to do.
    return {};
}
