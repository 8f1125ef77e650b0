/*
 * Decides whether the usbmuxd service looks installed and, at start-up, tells the user how to
 * install it when it does not. A non-empty USBMUXD_SOCKET_ADDRESS or the first existing listed
 * file ends the check; the overload taking both inputs lets the caller choose them.
 */
#include "ios/widgets/IphoneUsbSupport.h"

#include "ui/common/MessageBoxes.h"

#include <QFileInfo>

bool IphoneUsbSupport::isInstalled(const QProcessEnvironment &environment, const QStringList &serviceFiles)
{
    if (!environment.value(QStringLiteral("USBMUXD_SOCKET_ADDRESS")).isEmpty())
        return true;
    for (const QString &file : serviceFiles) {
        // Any kind of entry counts, so a socket passes as well as a program.
        if (QFileInfo::exists(file))
            return true;
    }
    return false;
}

bool IphoneUsbSupport::isInstalled()
{
    return isInstalled(QProcessEnvironment::systemEnvironment(), defaultServiceFiles());
}

QStringList IphoneUsbSupport::defaultServiceFiles()
{
    return {QStringLiteral("/var/run/usbmuxd"), QStringLiteral("/run/usbmuxd"), QStringLiteral("/usr/sbin/usbmuxd"),
            QStringLiteral("/usr/bin/usbmuxd"), QStringLiteral("/sbin/usbmuxd")};
}

void IphoneUsbSupport::check()
{
    if (isInstalled())
        return;
    if (!askQuestion(tr("The iPhone USB service (usbmuxd) is not installed, so attached iPhones cannot be read. "
                        "Show how to install it?")))
        return;
    showInformation(tr("Install the iPhone USB service with your package manager, for example:\n\n"
                       "    sudo apt install usbmuxd\n\n"
                       "then unplug the iPhone and plug it in again."));
}
