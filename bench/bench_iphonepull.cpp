// Pulling a large address book from the simulated iPhone: the real reader (records into a cache
// database) against the floor, the same session receiving the same messages with a handler that
// stores nothing. Run by hand, Release build:
//
//     bench-iphonepull [PERSONS] [BATCH] [ROUNDS]   (default 10000 persons, 100 records a batch, 5)
//
// Each person brings four item records and every third a photo of 10 kB.
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "ios/IOSCacheReader.h"
#include "ios/IOSSyncContactHandler.h"
#include "ios/IOSSyncHandler.h"
#include "ios/MobileSyncSession.h"
#include "TestContacts.h"
#include "IphoneSimulator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

class CountingHandler final : public IOSSyncHandler
{
public:
    void handleRecords(PlistValue records) override { m_records += records.dictSize(); }
    [[nodiscard]] quint64 records() const { return m_records; }

private:
    quint64 m_records = 0;
};

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The reader's handler, timed: how much of a pull is spent storing.
class TimedHandler final : public IOSSyncHandler
{
public:
    explicit TimedHandler(LocalDb *db)
        : m_inner(db)
    {
    }
    void handleRecords(PlistValue records) override
    {
        QElapsedTimer clock;
        clock.start();
        m_inner.handleRecords(records);
        m_ns += clock.nsecsElapsed();
    }
    [[nodiscard]] qint64 ms() const { return m_ns / 1000000; }

private:
    IOSSyncContactHandler m_inner;
    qint64 m_ns = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // One debug line per contact would measure the terminal, not the reader.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    const int persons = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const int batch = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 5;
    QList<double> ratios;
    testing::ScopedDataHome home;
    testing::IphoneSimulator sim;
    sim.requireOwnSocket();
    const QString udid = QStringLiteral("BENCH-PHONE");
    sim.attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Bench")},
                {QStringLiteral("generate"), persons}, {QStringLiteral("batch_size"), batch}});

    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer floorClock;
        floorClock.start();
        CountingHandler counter;
        {
            MobileSyncSession session(udid, SyncAnchors::contactsNow());
            session.connect();
            session.getAllRecords(counter);
        }
        const qint64 floorMs = floorClock.elapsed();

        QTemporaryDir dir;
        LocalDb db(dir.filePath(QStringLiteral("cache")), std::make_shared<IOSContactCombineRule>());
        IOSCacheReader reader(udid, &db);
        QElapsedTimer readClock;
        readClock.start();
        reader.run();
        const qint64 readMs = readClock.elapsed();
        if (floorMs > 0)
            ratios << double(readMs) / double(floorMs);

        QTemporaryDir storeDir;
        LocalDb storeDb(storeDir.filePath(QStringLiteral("cache")), std::make_shared<IOSContactCombineRule>());
        storeDb.create();
        TimedHandler timed(&storeDb);
        QElapsedTimer timedClock;
        timedClock.start();
        {
            MobileSyncSession session(udid, SyncAnchors::contactsNow());
            session.connect();
            const PageCacheLimit pageCache(storeDb); // as the reader does
            LocalDb::Transaction transaction(storeDb);
            const QStringList indexes = storeDb.suspendIndexes();
            session.getAllRecords(timed);
            storeDb.restoreIndexes(indexes);
            transaction.commit();
        }
        std::printf("round %d: timed pull %lld ms, of which storing %lld ms\n", round + 1,
                    static_cast<long long>(timedClock.elapsed()), static_cast<long long>(timed.ms()));

        std::printf("round %d: %llu records; floor (receive only) %lld ms; reader (into the cache) %lld ms; "
                    "ratio %.2f; %lld contacts; peak RSS %ld kB\n",
                    round + 1, static_cast<unsigned long long>(counter.records()), static_cast<long long>(floorMs),
                    static_cast<long long>(readMs), floorMs > 0 ? double(readMs) / double(floorMs) : 0.0,
                    static_cast<long long>(reader.contactCount()), peakRssKb());
    }
    // Simulator and reader share the machine, so single rounds are noisy: the median decides.
    std::sort(ratios.begin(), ratios.end());
    if (!ratios.isEmpty())
        std::printf("median ratio over %lld rounds: %.2f (goal: at most 1.5)\n", static_cast<long long>(ratios.size()),
                    ratios.at(ratios.size() / 2));
    return 0;
}
