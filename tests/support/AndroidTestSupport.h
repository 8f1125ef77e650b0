#pragma once

// Stand-ins for the phone side: the adb stand-in first on PATH and the companion simulator,
// each with a private state folder. Also the checks that compare a phone's cache with the
// simulator's book, written independently of the program's record codec.

#include "android/AndroidContactsDb.h"
#include "core/localdb/LocalDb.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace androidtest {

QString peersDir();
QString fixture(const QString &name);
// A port nobody listens on right now.
int freePort();
// `name`, or `name` with a number, such that the local port the program gives that serial is
// free right now: other programs on this machine (tests run side by side) reach phones too.
QString serialWithFreePort(const QString &name);

// The adb stand-in: puts tests/peers first on PATH and keeps its phones in a private folder.
class FakeAdb final
{
public:
    FakeAdb();
    ~FakeAdb();
    FakeAdb(const FakeAdb &) = delete;
    FakeAdb &operator=(const FakeAdb &) = delete;

    [[nodiscard]] QString stateDir() const { return m_dir.path(); }
    // Adds a phone whose address book is `book` (a file path), with the companion installed or not.
    void addPhone(const QString &serial, const QString &book, bool companionInstalled = true,
                  const QStringList &simArgs = {}, const QString &state = QStringLiteral("device"));
    void removePhone(const QString &serial);
    // What "adb devices" says of the phone: "device", "unauthorized", "offline", ...
    void setPhoneState(const QString &serial, const QString &state);
    // Simulator options for one service only: mode "backup" (sending) or "restore" (receiving).
    void setModeArgs(const QString &serial, const QString &mode, const QStringList &simArgs);
    void set(const QString &key, const QString &value);
    // The stand-in's adb server: running from the start, as one the person had started before.
    void setServerRunning(bool running);
    [[nodiscard]] bool serverRunning() const;
    // Every call so far, one argument list each.
    [[nodiscard]] QList<QStringList> calls() const;
    [[nodiscard]] bool companionInstalled(const QString &serial) const;

private:
    [[nodiscard]] QJsonObject config() const;
    void save(const QJsonObject &config) const;

    QTemporaryDir m_dir;
    QByteArray m_oldPath;
};

// A simulator process; killed when the object goes.
class SimProcess final
{
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // Starts "android_sim.py <mode> ..." and returns once it listens.
    void start(const QStringList &arguments, const QString &readyFile);

private:
    QProcess m_process;
};

// Writes a book without contacts.
void writeEmptyBook(const QString &path, const QString &id = QStringLiteral("empty-phone"));
// The lines the simulator's receiving service logged (--restore-log), without line feeds.
[[nodiscard]] QList<QByteArray> receivedLines(const QString &logPath);

// Writes a generated book of `count` contacts (photos on every `photosEvery`-th) to `path`.
void generateBook(const QString &path, int count, int photosEvery = 3);
[[nodiscard]] QJsonObject loadBook(const QString &path);

// Compares every contact and entity of the cache with the book, field by field. Returns an
// empty string when they agree, else what differs first.
[[nodiscard]] QString compareCacheWithBook(LocalDb &cache, const QJsonObject &book);
[[nodiscard]] int contactCount(LocalDb &cache);
[[nodiscard]] int dataRowCount(LocalDb &cache);

} // namespace androidtest
