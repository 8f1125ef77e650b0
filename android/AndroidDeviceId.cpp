/*
 * Accepts a device identifier only when its length, first character and characters cannot form a
 * path.
 */
#include "android/AndroidDeviceId.h"

bool isUsableDeviceId(const QString &deviceId)
{
    // The leading-dot test also rejects "." and "..".
    if (deviceId.isEmpty() || deviceId.size() > 200 || deviceId.startsWith(u'.'))
        return false;
    for (const QChar c : deviceId) {
        if (c == u'/' || c == u'\\' || c == u':' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}
