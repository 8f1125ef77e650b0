/*
 * Builds the contacts sync anchors, stamped with the current local time to the second.
 */
#include "ios/SyncAnchors.h"

#include <QDateTime>

SyncAnchors SyncAnchors::contactsNow()
{
    return {QStringLiteral("com.apple.Contacts"), QStringLiteral("---"),
            QDateTime::currentDateTime().toString(Qt::ISODate).left(19)};
}
