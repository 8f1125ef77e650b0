/*
 * Bridges libimobiledevice's device callback to Qt signals. start() first claims the single
 * process-wide slot in g_subscriber, then subscribes with this object as the callback's user data.
 * onDeviceEvent hands each notice to deliver(), which keeps only USB attaches and detaches and
 * emits them. stop() unsubscribes before releasing the slot, so another object can start
 * afterwards.
 */
#include "ios/IosDeviceEvents.h"

#include "core/log/LogCategories.h"

#include <atomic>

#include <libimobiledevice/libimobiledevice.h>

namespace {

// The object holding the library subscription; the compare-exchange in start() lets only one
// object hold it at a time.
std::atomic<IosDeviceEvents *> g_subscriber{nullptr};

void onDeviceEvent(const idevice_event_t *event, void *userData)
{
    if (!event || !userData)
        return;
    static_cast<IosDeviceEvents *>(userData)->deliver(event->event, event->udid,
                                                      event->conn_type == CONNECTION_USBMUXD);
}

} // namespace

IosDeviceEvents::IosDeviceEvents(QObject *parent)
    : QObject(parent)
{
}

IosDeviceEvents::~IosDeviceEvents()
{
    stop();
}

bool IosDeviceEvents::start()
{
    if (m_running)
        return true;
    IosDeviceEvents *expected = nullptr;
    // Fails while another object holds the slot; `expected` is then overwritten with that object
    // and not used.
    if (!g_subscriber.compare_exchange_strong(expected, this))
        return false;
    if (const idevice_error_t err = idevice_event_subscribe(onDeviceEvent, this); err != IDEVICE_E_SUCCESS) {
        qCDebug(lcIos, "IOS events, subscribe failed: %d", int(err));
        // Gives the slot back so a later start(), on this or another object, can try again.
        g_subscriber = nullptr;
        return false;
    }
    m_running = true;
    return true;
}

void IosDeviceEvents::stop()
{
    if (!m_running)
        return;
    // Joins the library's event thread, so no callback runs once this returns.
    idevice_event_unsubscribe();
    m_running = false;
    g_subscriber = nullptr;
}

void IosDeviceEvents::deliver(int kind, const char *udid, bool viaUsb)
{
    if (!udid || !viaUsb)
        return;
    const QString id = QString::fromLatin1(udid);
    if (kind == IDEVICE_DEVICE_ADD)
        emit iosDeviceConnected(id);
    else if (kind == IDEVICE_DEVICE_REMOVE)
        emit iosDeviceDisconnected(id);
}
