#pragma once

#include "android/IAndroidConnector.h"
#include "android/SimpleProtocol.h"

#include <QString>

#include <functional>

class AndroidContactsDb;
class QIODevice;

// Reads a whole Android phone into its contact cache: makes sure the companion is installed,
// asks it to send, and stores what it sends inside one transaction, committed only when the
// phone has said everything. Widget-free: the reading thread and the command line both use it.
class AndroidContactReader final
{
public:
    enum class Outcome { Done, Canceled };

    struct Hooks
    {
        // status, contacts done, contacts announced (0 while unknown), text.
        std::function<void(const QString &, qint64, qint64, const QString &)> progress;
        std::function<bool()> canceled;
    };

    AndroidContactReader(AndroidContactsDb &cache, int port, Hooks hooks, simpleprotocol::Limits limits = {});

    // Throws std::exception with the message to show; the cache is then as it was before.
    Outcome run();
    // The conversation alone, on a connection to the phone's sending service (run() makes it);
    // the same contract. Also what the fuzzer drives.
    Outcome receive(QIODevice &connection);

    struct Refreshed
    {
        Outcome outcome = Outcome::Canceled;
        QString deviceName;
        qint64 total = 0;
        qint64 received = 0;
    };
    // Reads the phone into a fresh file beside `cachePath` and puts it in place only when the
    // whole phone was read: a failed or canceled read keeps the last good cache. The command
    // line and the window's reading thread both come here.
    static Refreshed refreshCache(const QString &cachePath, const PAndroidConnector &connector, int port,
                                  Hooks hooks, simpleprotocol::Limits limits = {});

    [[nodiscard]] const QString &deviceName() const { return m_deviceName; }
    [[nodiscard]] qint64 total() const { return m_total; }
    [[nodiscard]] qint64 received() const { return m_received; }

private:
    bool canceled() const;
    void report(const QString &status, qint64 done, qint64 total, const QString &text = {});

    AndroidContactsDb &m_cache;
    int m_port;
    Hooks m_hooks;
    simpleprotocol::Limits m_limits;
    QString m_deviceName;
    qint64 m_total = 0;
    qint64 m_received = 0;
};
