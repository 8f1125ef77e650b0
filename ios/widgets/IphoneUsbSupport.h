#pragma once

#include <QCoreApplication>
#include <QProcessEnvironment>
#include <QStringList>

// The start-up check for the iPhone USB service (usbmuxd), without which no iPhone is seen.
// It only informs: the program starts either way.
class IphoneUsbSupport final
{
    Q_DECLARE_TR_FUNCTIONS(IphoneUsbSupport)

public:
    // Installed when a service address is configured (USBMUXD_SOCKET_ADDRESS), or one of
    // `serviceFiles` (the service's socket or program) exists.
    [[nodiscard]] static bool isInstalled(const QProcessEnvironment &environment, const QStringList &serviceFiles);
    [[nodiscard]] static bool isInstalled();
    // The usual places of the service's socket and program.
    [[nodiscard]] static QStringList defaultServiceFiles();

    // When the service is missing, asks whether to show how to install it, and shows it on Yes.
    // GUI thread only.
    static void check();
};
