#pragma once

#include <QString>

#include <chrono>
#include <memory>

// The link to one Android phone's companion app, by USB or WiFi. The worker threads use only
// this, so they do not know which link they run over. Operations block the calling worker and
// throw std::runtime_error (UTF-8 message) on failure.
class IAndroidConnector
{
public:
    virtual ~IAndroidConnector() = default;

    // Makes sure the companion app is on the phone.
    virtual void installCompanion() = 0;
    // Asks the companion to open its sending service on `port`; returns the host to connect to.
    virtual QString startBackup(int port) = 0;
    // The same for its receiving service.
    virtual QString startRestore(int port) = 0;
};

using PAndroidConnector = std::shared_ptr<IAndroidConnector>;

// The pauses that give the phone time to settle. Production values; tests shorten them.
struct ConnectorPauses
{
    // After installing the companion, so that the phone has registered the package.
    std::chrono::milliseconds afterInstall{5000};
    // After starting a service, so that the companion is listening.
    std::chrono::milliseconds afterServiceStart{3000};
};

namespace companion {
inline constexpr char16_t kPackage[] = u"com.quillmarten.contactssync";
inline constexpr char16_t kPackageResource[] = u":/res/com.quillmarten.contactssync.apk";
inline constexpr char16_t kReceiver[] = u"/.AdbSyncBroadcastReceiver";
inline constexpr char16_t kBackupUri[] = u"sync://backup:%0/";
inline constexpr char16_t kRestoreUri[] = u"sync://restore:%0/";
inline constexpr int kWifiPort = 48888;
inline constexpr int kConnectTimeoutMs = 15000;
// The version of the companion this program carries; older ones are refused.
inline constexpr char16_t kVersion[] = u"3.0.3";
} // namespace companion
