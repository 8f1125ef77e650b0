#pragma once

#include "ios/PlistValue.h"
#include "ios/SyncAnchors.h"

#include <QString>

#include <functional>

#include <libimobiledevice/libimobiledevice.h>
#include <libimobiledevice/lockdown.h>
#include <libimobiledevice/mobilesync.h>
#include <libimobiledevice/property_list_service.h>

class IOSSyncHandler;

// The conversation with an iPhone's mobilesync service: connect, announce a synchronization of
// one data class, pull every record into a handler. Blocking; for a worker thread. Every failure
// throws std::runtime_error with a fixed English text; every wait for the device is bounded.
//
// The DeviceLink version exchange is done here over the plain property-list service client,
// because the library's own mobilesync client refuses DeviceLink 400, which current phones
// announce.
class MobileSyncSession final
{
public:
    static constexpr unsigned kDefaultReplyTimeoutMs = 30000;

    MobileSyncSession(const QString &udid, const SyncAnchors &anchors);
    ~MobileSyncSession();
    MobileSyncSession(const MobileSyncSession &) = delete;
    MobileSyncSession &operator=(const MobileSyncSession &) = delete;

    // How long to wait for each message of the device before giving up.
    void setReplyTimeoutMs(unsigned ms) { m_replyTimeoutMs = ms; }

    void connect();
    void startSync();
    // Pulls every record into `handler`. `canceled` is asked after each batch; when it answers
    // true the phone is told to drop the session and false is returned.
    bool getAllRecords(IOSSyncHandler &handler, const std::function<bool()> &canceled = {});

    [[nodiscard]] const QString &deviceName() const { return m_deviceName; }
    [[nodiscard]] const QString &udid() const { return m_udid; }
    // The DeviceLink major version the device announced (300 or 400); 0 before connect.
    [[nodiscard]] quint64 deviceLinkVersion() const { return m_deviceLinkVersion; }

private:
    void send(const PlistValue &message, const char *failureText);
    [[nodiscard]] PlistValue receive(const char *failureText, const char *after);
    void exchangeVersions();
    void finishSession();
    void cancelSession();

    QString m_deviceName;
    QString m_udid;
    idevice_t m_device = nullptr;
    lockdownd_client_t m_lockdown = nullptr;
    property_list_service_client_t m_client = nullptr;
    quint16 m_port = 0;
    SyncAnchors m_anchors;
    unsigned m_replyTimeoutMs = kDefaultReplyTimeoutMs;
    quint64 m_deviceLinkVersion = 0;
};
