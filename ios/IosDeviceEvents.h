#pragma once

#include <QObject>
#include <QString>

// iPhone attach and detach notices. libimobiledevice reports them on its own thread; this object
// re-emits them as signals, so receivers in the GUI thread get them queued (automatic
// connections). One subscription per process, as the library allows only one.
//
//     auto *events = new IosDeviceEvents(this);
//     connect(events, &IosDeviceEvents::iosDeviceConnected, this, &MainWindow::iosDeviceConnected);
//     connect(events, &IosDeviceEvents::iosDeviceDisconnected, this, &MainWindow::iosDeviceDisconnected);
//     events->start();
class IosDeviceEvents final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IosDeviceEvents)

public:
    explicit IosDeviceEvents(QObject *parent = nullptr);
    ~IosDeviceEvents() override;

    // Subscribes; false when the library refused or another object already listens.
    bool start();
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running; }

    // What the library's callback does, for one notice: kind 1 is an attach, 2 a detach; a
    // pairing notice (3) is not a detach and is ignored. Only USB connections count: the same
    // phone may also be announced over the network, which the read does not use.
    void deliver(int kind, const char *udid, bool viaUsb);

signals:
    void iosDeviceConnected(const QString &udid);
    void iosDeviceDisconnected(const QString &udid);

private:
    bool m_running = false;
};
