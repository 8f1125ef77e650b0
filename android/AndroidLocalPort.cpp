#include "android/AndroidLocalPort.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

int androidLocalPort(const QString &deviceId)
{
    // The window asks from the GUI thread, the command line from its main thread; a lock keeps
    // the table sound whoever asks.
    static QMutex mutex;
    static QHash<QString, int> ports;
    static int next = 42222;
    QMutexLocker lock(&mutex);
    auto it = ports.find(deviceId);
    if (it == ports.end())
        it = ports.insert(deviceId, next++);
    return it.value();
}
