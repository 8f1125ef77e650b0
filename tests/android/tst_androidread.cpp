// Reading a phone into its cache, through the real connectors and reader, against the adb
// stand-in and the companion simulator over real sockets.

#include "AndroidTestSupport.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidWifiConnector.h"
#include "core/folders/DataFolders.h"
#include "TestContacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTranslator>

#include <atomic>
#include <memory>

using namespace androidtest;

namespace {

// Both connector pauses are zero, so the tests that go through adb never wait out the production
// delays.
constexpr ConnectorPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
const QString kSerial = QStringLiteral("0123456789ABCDEF");

// outcome starts as Canceled, so a run that throws leaves it there and reports through error
// instead.
struct ReadResult
{
    AndroidContactReader::Outcome outcome = AndroidContactReader::Outcome::Canceled;
    QString error;
    QString deviceName;
    qint64 received = 0;
    QStringList statuses;
};

// Runs one reader over cache and turns any exception into error. deviceName and received are read
// from the reader even after a failure.
ReadResult readPhone(AndroidContactsDb &cache, int port, simpleprotocol::Limits limits = {},
                     std::function<bool()> canceled = {})
{
    ReadResult result;
    AndroidContactReader::Hooks hooks;
    // A status is appended only when it differs from the last one recorded, so repeated updates
    // collapse: "A", "A", "B" becomes ["A", "B"].
    hooks.progress = [&result](const QString &status, qint64, qint64, const QString &) {
        if (result.statuses.isEmpty() || result.statuses.last() != status)
            result.statuses.append(status);
    };
    // An empty canceled hook unless the caller passes one.
    hooks.canceled = std::move(canceled);
    AndroidContactReader reader(cache, port, hooks, std::move(limits));
    try {
        result.outcome = reader.run();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    result.deviceName = reader.deviceName();
    result.received = reader.received();
    return result;
}

// A connector that starts nothing: the phone's service is simply not there.
class NowhereConnector final : public IAndroidConnector
{
public:
    // Nothing is installed or started, and both requests return the loopback host, where nothing
    // listens on the requested port.
    void installCompanion() override {}
    QString startBackup(int) override { return QStringLiteral("127.0.0.1"); }
    QString startRestore(int) override { return QStringLiteral("127.0.0.1"); }
};

} // namespace

class TestAndroidRead final : public QObject
{
    Q_OBJECT

private slots:
    // English translations are loaded so that the reader's messages can be compared as the literal
    // English strings below.
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    // The cached data root is cleared before each test, because each test sets up its own
    // ScopedDataHome.
    void init() { resetDataRootCache(); }

    void readsPhoneByUsb_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one contact of every entity type") << 1;
        // 45 contacts fill one batch of 50 only part way.
        QTest::newRow("45 contacts, batches of 50 and a half") << 45;
        QTest::newRow("1000 contacts with photos") << 1000;
    }

    void readsPhoneByUsb()
    {
        QFETCH(int, count);
        testing::ScopedDataHome home;
        FakeAdb adb;
        // The single-contact row uses the stored fixture. The other rows generate a book of count
        // contacts inside the test home.
        const QString book = count == 1 ? fixture(QStringLiteral("phone_one.json")) : home.filePath(QStringLiteral("book.json"));
        if (count != 1)
            generateBook(book, count);
        adb.addPhone(kSerial, book);
        const int port = freePort();
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();

        const ReadResult result = readPhone(cache, port);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcome, AndroidContactReader::Outcome::Done);
        const QJsonObject expected = loadBook(book);
        QCOMPARE(result.deviceName, expected.value(QStringLiteral("device")).toString());
        // Every contact in the book has to be counted as received.
        QCOMPARE(result.received, qint64(count));
        const QString difference = compareCacheWithBook(cache, expected);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(result.statuses.first(), QStringLiteral("Checking and installing Quillmarten Contacts Sync now..."));
        QVERIFY(result.statuses.contains(QStringLiteral("Loading contacts from Android now...")));

        // The companion is found by name, so nothing is installed; the service is asked for on
        // the phone's own port at both ends of the forward.
        const QString p = QString::number(port);
        const QList<QStringList> calls = adb.calls();
        // The comparison is exact, so any additional adb call, such as an install, fails the test.
        const QList<QStringList> wanted{
            {QStringLiteral("-s"), kSerial, QStringLiteral("shell"), QStringLiteral("pm"), QStringLiteral("-l")},
            {QStringLiteral("-s"), kSerial, QStringLiteral("forward"), QStringLiteral("tcp:") + p, QStringLiteral("tcp:") + p},
            {QStringLiteral("-s"), kSerial, QStringLiteral("shell"), QStringLiteral("am"), QStringLiteral("broadcast"),
             QStringLiteral("-n"), QStringLiteral("com.quillmarten.contactssync/.AdbSyncBroadcastReceiver"),
             QStringLiteral("-d"), QStringLiteral("sync://backup:%1/").arg(p)}};
        QCOMPARE(calls, wanted);
    }

    void readsPhoneByWifi()
    {
        testing::ScopedDataHome home;
        const QString book = fixture(QStringLiteral("phone_one.json"));
        const int greetingPort = freePort();
        SimProcess sim;
        sim.start({QStringLiteral("wifi"), QStringLiteral("--book"), book, QStringLiteral("--port"),
                   QString::number(greetingPort)},
                  home.filePath(QStringLiteral("ready")));
        // Default ConnectorPauses are the production ones. The 2.5 s bound below shows they are
        // not waited out.
        auto connector = std::make_shared<AndroidWifiConnector>(ConnectorPauses{}, greetingPort);
        connector->hello(QStringLiteral("127.0.0.1"));
        // hello has to learn the simulator's identifier.
        QCOMPARE(connector->identifier(), QStringLiteral("zoe-pixel-01"));

        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), connector);
        cache.create();
        QElapsedTimer clock;
        clock.start();
        const ReadResult result = readPhone(cache, freePort());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcome, AndroidContactReader::Outcome::Done);
        // The companion closes the greeting once it listens, so no fixed pause is waited out.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        const QString difference = compareCacheWithBook(cache, loadBook(book));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void wifiGreetingWithoutCompanionTimesOutClearly()
    {
        // Nobody listens on this port: refused at once, reported as the greeting's failure.
        AndroidWifiConnector connector(kNoPauses, freePort());
        QVERIFY_THROWS_EXCEPTION(WifiServiceTimeoutException, connector.hello(QStringLiteral("127.0.0.1")));
    }

    void wifiPeerThatIsNoCompanion_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<bool>("atHello");
        // The flood is 100 << 20, which is 104857600 bytes.
        QTest::newRow("garbage answer to hello") << QStringList{QStringLiteral("--garbage-hello")} << true;
        QTest::newRow("100 MB on the backup greeting")
            << QStringList{QStringLiteral("--flood-greeting"), QString::number(100 << 20)} << false;
    }

    // Whatever listens on the greeting port and is no companion is named as such, at once,
    // without holding what it sends.
    void wifiPeerThatIsNoCompanion()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(bool, atHello);
        testing::ScopedDataHome home;
        const int greetingPort = freePort();
        SimProcess sim;
        sim.start(QStringList{QStringLiteral("wifi"), QStringLiteral("--book"), fixture(QStringLiteral("phone_one.json")),
                              QStringLiteral("--port"), QString::number(greetingPort)}
                      + simArgs,
                  home.filePath(QStringLiteral("ready")));
        // The production pause: a flood must end the greeting before the pause does.
        AndroidWifiConnector connector(ConnectorPauses{}, greetingPort);
        QString error;
        QElapsedTimer clock;
        clock.start();
        try {
            connector.hello(QStringLiteral("127.0.0.1"));
            // A row that expects failure at hello fails here if hello succeeds. Otherwise
            // startBackup is expected to throw.
            QVERIFY(!atHello);
            (void)connector.startBackup(freePort());
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        // If nothing threw, error is still empty and this comparison fails.
        QCOMPARE(error, simpleprotocol::foreignPeerMessage());
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    }

    void wifiServiceRequestBytes_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<QString>("word");
        QTest::newRow("restore") << false << QStringLiteral("restore:");
        QTest::newRow("backup") << true << QStringLiteral("backup:");
    }

    void wifiServiceRequestBytes()
    {
        QFETCH(bool, backup);
        QFETCH(QString, word);
        testing::ScopedDataHome home;
        const int greetingPort = freePort();
        const QString log = home.filePath(QStringLiteral("greetings.log"));
        SimProcess sim;
        sim.start({QStringLiteral("wifi"), QStringLiteral("--book"), fixture(QStringLiteral("phone_one.json")),
                   QStringLiteral("--port"), QString::number(greetingPort), QStringLiteral("--log"), log},
                  home.filePath(QStringLiteral("ready")));
        // The production pause: the companion closes the greeting once it listens, which ends it.
        AndroidWifiConnector connector(ConnectorPauses{}, greetingPort);
        connector.hello(QStringLiteral("127.0.0.1"));
        const int port = freePort();
        QElapsedTimer clock;
        clock.start();
        // The host returned is the address the greetings were sent to.
        const QString host = backup ? connector.startBackup(port) : connector.startRestore(port);
        QCOMPARE(host, QStringLiteral("127.0.0.1"));
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
        // The simulator writes every greeting it receives into this log.
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Exactly the bytes on the wire, one greeting per connection.
        QCOMPARE(file.readAll(), QByteArray("hello://127.0.0.1\n") + word.toLatin1()
                                     + QByteArray("//127.0.0.1:") + QByteArray::number(port) + QByteArray("/\n"));
    }

    void phoneMisbehaving_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("message");
        // The two version rows expect the same message, so a version that is not a number is
        // handled like one that is too old.
        const QString old = QStringLiteral("This is not the latest version of Quillmarten Contacts Sync on Android. "
                                           "3.0.3 needed. Please update it from Google Play.");
        // Non-ASCII text checks that the phone's own error message reaches the caller unchanged.
        const QString remote = QStringLiteral("Kontakte gesperrt — 连接失败");
        QTest::newRow("old companion") << QStringList{QStringLiteral("--version"), QStringLiteral("1")} << old;
        QTest::newRow("version not a number") << QStringList{QStringLiteral("--version"), QStringLiteral("abc")} << old;
        QTest::newRow("error before anything") << QStringList{QStringLiteral("--error-at"), QStringLiteral("start")}
                                              << remote;
        QTest::newRow("error in the second batch")
            << QStringList{QStringLiteral("--error-at"), QStringLiteral("60")} << remote;
        QTest::newRow("connection dropped mid-batch") << QStringList{QStringLiteral("--drop-at"), QStringLiteral("70")}
                                                     << QStringLiteral("The remote host closed the connection");
        QTest::newRow("connection dropped mid-line")
            << QStringList{QStringLiteral("--drop-mid-line"), QStringLiteral("5")}
            << QStringLiteral("The remote host closed the connection");
        // The phone's invalid record is expected to appear in the error exactly as written here.
        QTest::newRow("identifier of three numbers")
            << QStringList{QStringLiteral("--bad-record-at"), QStringLiteral("42")}
            << QStringLiteral("Invalid:$ent:3/7/7,mobile,,NTU1");
        // The "1 seconds" comes from limits.idleMs being set to 1000 below.
        QTest::newRow("phone goes silent") << QStringList{QStringLiteral("--silent-at"), QStringLiteral("55")}
                                           << QStringLiteral("The phone did not answer within 1 seconds.");
        // The message names the limit, 33554432 = 32 × 1024 × 1024, not the size the phone sent.
        QTest::newRow("100 MB line without a line feed")
            << QStringList{QStringLiteral("--oversize-at"), QStringLiteral("3")}
            << QStringLiteral("The phone sent a line longer than 33554432 bytes.");
        // The book holds 120 contacts and the simulator announces one short, so the message names
        // 119.
        QTest::newRow("more contacts than announced")
            << QStringList{QStringLiteral("--count-short"), QStringLiteral("1")}
            << QStringLiteral("The phone sent more contacts than the 119 it announced; nothing of this reading was kept.");
        // Any other protocol on the port gets the same foreign-peer message that the Wi-Fi
        // greeting uses.
        QTest::newRow("another protocol on the port") << QStringList{QStringLiteral("--garbage")}
                                                      << simpleprotocol::foreignPeerMessage();
    }

    void phoneMisbehaving()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, message);
        testing::ScopedDataHome home;
        FakeAdb adb;
        const QString book = home.filePath(QStringLiteral("book.json"));
        // 120 contacts, so the failure points in the rows above fall inside the reading.
        generateBook(book, 120, 0);
        adb.addPhone(kSerial, book, true, simArgs);
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        simpleprotocol::Limits limits;
        // A one-second idle limit lets the "goes silent" row fail quickly. The row's expected
        // message depends on this value.
        limits.idleMs = 1000;

        const ReadResult result = readPhone(cache, freePort(), limits);

        QCOMPARE(result.error, message);
        // Whatever arrived before the failure is rolled back: no half-read phone.
        QCOMPARE(contactCount(cache), 0);
        QCOMPARE(dataRowCount(cache), 0);
    }

    void phoneWithoutCountStillReads()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        // The simulator sends no announced count, and the reading has to succeed anyway.
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")), true, {QStringLiteral("--no-count")});
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        const ReadResult result = readPhone(cache, freePort());
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(contactCount(cache), 1);
    }

    void cancelWhilePhoneSendsRollsBack()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        const QString book = home.filePath(QStringLiteral("book.json"));
        generateBook(book, 300, 0);
        adb.addPhone(kSerial, book);
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        // The user cancels once the reading is well under way.
        std::atomic<int> asked{0};
        // The first 500 checks return false and every later one returns true, which puts the
        // cancel in the middle of the 300 contacts.
        const ReadResult result = readPhone(cache, freePort(), {}, [&asked] { return ++asked > 500; });
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcome, AndroidContactReader::Outcome::Canceled);
        // received > 0 shows the cancel happened during the transfer, and the checks below show
        // nothing from it was kept.
        QVERIFY(result.received > 0);
        QCOMPARE(contactCount(cache), 0);
        QCOMPARE(dataRowCount(cache), 0);
    }

    void cancelWhilePhoneIsSilentEndsPromptly()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        const QString book = home.filePath(QStringLiteral("book.json"));
        generateBook(book, 10, 0);
        // Silent from the very start, so only cancellation can end the reading before the idle
        // limit does.
        adb.addPhone(kSerial, book, true, {QStringLiteral("--silent-at"), QStringLiteral("0")});
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        QElapsedTimer clock;
        std::atomic<bool> started{false};
        // The first check starts the clock, and cancellation is reported once 300 ms have passed
        // since then.
        const ReadResult result = readPhone(cache, freePort(), {}, [&] {
            if (!started.exchange(true))
                clock.start();
            return clock.isValid() && clock.elapsed() > 300;
        });
        QCOMPARE(result.outcome, AndroidContactReader::Outcome::Canceled);
        // Against the minute the idle limit would wait; a busy machine may take a few seconds.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    }

    void companionMissingAsksForStoreInstall()
    {
        // With the package bundled, the connector could install it itself, so the store message
        // would never appear.
        if (AdbConnector::companionPackageBundled())
            QSKIP("this build carries the companion package");
        testing::ScopedDataHome home;
        FakeAdb adb;
        // The phone is added with false here, and the expected error shows that the companion is
        // missing on it.
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")), false);
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        const ReadResult result = readPhone(cache, freePort());
        QCOMPARE(result.error, QStringLiteral("Quillmarten Contacts Sync is not installed on this phone. Please install "
                                              "it from Google Play on the phone, then connect the phone again."));
        // No adb call may mention install, because the user is sent to the store instead.
        for (const QStringList &call : adb.calls())
            QVERIFY2(!call.contains(QStringLiteral("install")), qPrintable(call.join(u' ')));
    }

    void serviceNotListeningNamesHostAndPort()
    {
        testing::ScopedDataHome home;
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), std::make_shared<NowhereConnector>());
        cache.create();
        const int port = freePort();
        const ReadResult result = readPhone(cache, port);
        // The loopback host comes from NowhereConnector, and the error must name it together with
        // the port.
        QCOMPARE(result.error, QStringLiteral("Failed to Connect to 127.0.0.1:%1.").arg(port));
    }

    void adbMissingIsAnErrorNotSuccess()
    {
        testing::ScopedDataHome home;
        // A program name that does not exist, so running adb fails to start.
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses,
                                                               QStringLiteral("qcp-no-such-adb-program")));
        cache.create();
        const ReadResult result = readPhone(cache, freePort());
        // A missing adb must end in an error, not in a reading that reports success.
        QVERIFY2(result.error.startsWith(QStringLiteral("adb not found")), qPrintable(result.error));
    }

    void broadcastErrorIsReported()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")));
        adb.set(QStringLiteral("am_error"), QStringLiteral("Bad component name"));
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")),
                                std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        const ReadResult result = readPhone(cache, freePort());
        QVERIFY2(result.error.contains(QStringLiteral("Error: Bad component name")), qPrintable(result.error));
    }

private:
    // Installed by pointer in initTestCase, so it has to live as long as the test object.
    QTranslator m_translator;
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAndroidRead)
#include "tst_androidread.moc"
