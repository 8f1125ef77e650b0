#pragma once

#include <QString>

// The local TCP port of an Android device's companion connection: 42222 for the first device
// asked about, then upward. A device keeps its port for the whole run; two devices never share.
[[nodiscard]] int androidLocalPort(const QString &deviceId);
