// The device monitor against the adb stand-in: attach and detach signals, failed polls, the
// server stop at the end, and the per-device port table.

#include "AndroidTestSupport.h"

#include "android/AndroidLocalPort.h"
#include "android/AndroidMonitor.h"

#include <QElapsedTimer>

using namespace androidtest;

namespace {

// Collects the monitor's signals in this thread, as the main window receives them.
class Recorder final : public QObject
{
public:
    // If the monitor emits from another thread, the default connection queues each call to this
    // object's thread, so events only grows while a QTRY_ macro spins the event loop.
    explicit Recorder(AndroidMonitor &monitor)
    {
        // Each event is the device id with a sign in front, '+' for attached and '-' for detached
        // (for example "+A1"), so both the kind and the order fit in one list.
        connect(&monitor, &AndroidMonitor::deviceConnected, this, [this](const QString &id) { events << u'+' + id; });
        connect(&monitor, &AndroidMonitor::deviceDisconnected, this, [this](const QString &id) { events << u'-' + id; });
    }
    // Kept in arrival order; where two devices change in the same poll their order is not fixed,
    // so the tests sort those slices before comparing.
    QStringList events;
};

// A short pause between polls, so that many polls fit inside the default five-second wait of the
// QTRY_ macros.
constexpr std::chrono::milliseconds kFast{30};

// Counts the recorded adb calls that contain word anywhere in their arguments, not only as the
// first one. A call that holds the word twice still counts once.
int countOf(const QList<QStringList> &calls, const QString &word)
{
    int n = 0;
    for (const QStringList &call : calls)
        n += call.contains(word) ? 1 : 0;
    return n;
}

} // namespace

class TestAndroidMonitor final : public QObject
{
    Q_OBJECT

private slots:
    void attachAndDetach()
    {
        // With no server running, the monitor has to start one itself, which makes it the owner
        // that must stop it at the end.
        FakeAdb adb;
        adb.setServerRunning(false);
        const QString book = fixture(QStringLiteral("phone_one.json"));
        adb.addPhone(QStringLiteral("A1"), book);
        {
            AndroidMonitor monitor(nullptr, kFast);
            Recorder recorder(monitor);
            monitor.startPolling();
            // Attached before the start: reported by the first poll, and only once.
            QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("+A1")});
            // Waiting for at least four polls and then comparing again shows that later polls do
            // not announce A1 a second time.
            QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) >= 4);
            QCOMPARE(recorder.events, QStringList{QStringLiteral("+A1")});

            // Both phones may show up in the same poll, so only the sorted pair of events is
            // checked, not their order.
            adb.addPhone(QStringLiteral("B2"), book);
            adb.addPhone(QStringLiteral("C3"), book);
            QTRY_COMPARE(recorder.events.size(), 3);
            // mid(1) drops the "+A1" from the first poll and keeps only the two new attach events.
            QStringList attached = recorder.events.mid(1);
            attached.sort();
            QCOMPARE(attached, (QStringList{QStringLiteral("+B2"), QStringLiteral("+C3")}));

            adb.removePhone(QStringLiteral("A1"));
            adb.removePhone(QStringLiteral("B2"));
            QTRY_COMPARE(recorder.events.size(), 5);
            // mid(3) skips the three attach events and keeps the two detach events.
            QStringList detached = recorder.events.mid(3);
            detached.sort();
            QCOMPARE(detached, (QStringList{QStringLiteral("-A1"), QStringLiteral("-B2")}));
            // Only the phone that is still plugged in remains in the known set.
            QCOMPARE(monitor.knownDevices(), QSet<QString>{QStringLiteral("C3")});
        }
        // Destroyed: the adb server it started is stopped, last.
        QCOMPARE(adb.calls().last(), QStringList{QStringLiteral("kill-server")});
        QVERIFY(!adb.serverRunning());
    }

    // The server is stopped at the end only when this program started it: before its first
    // poll, or by a poll after someone else stopped the one that ran.
    void serverStoppedOnlyWhenStartedHere_data()
    {
        // runningBefore is the server state before the monitor starts, and stoppedMeanwhile stops
        // it after the first attach. stoppedAtEnd is the expected ownership and kill-server
        // outcome.
        QTest::addColumn<bool>("runningBefore");
        QTest::addColumn<bool>("stoppedMeanwhile");
        QTest::addColumn<bool>("stoppedAtEnd");
        QTest::newRow("the person's server") << true << false << false;
        QTest::newRow("none before: ours") << false << false << true;
        QTest::newRow("theirs, stopped, restarted by a poll") << true << true << true;
    }

    void serverStoppedOnlyWhenStartedHere()
    {
        QFETCH(bool, runningBefore);
        QFETCH(bool, stoppedMeanwhile);
        QFETCH(bool, stoppedAtEnd);
        FakeAdb adb;
        adb.setServerRunning(runningBefore);
        adb.addPhone(QStringLiteral("A1"), fixture(QStringLiteral("phone_one.json")));
        {
            AndroidMonitor monitor(nullptr, kFast);
            Recorder recorder(monitor);
            monitor.startPolling();
            QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("+A1")});
            // The server is up before the first poll, which so never fails on its notice.
            QCOMPARE(adb.calls().first(), QStringList{QStringLiteral("start-server")});
            QCOMPARE(adb.calls().at(1), QStringList{QStringLiteral("devices")});
            // This stops the server from outside. The next poll has to start it again, and in this
            // data row that start makes the monitor the owner.
            if (stoppedMeanwhile) {
                adb.setServerRunning(false);
                QTRY_VERIFY(adb.serverRunning());
                // Two further polls after the restart show that polling went on with the restarted
                // server.
                const int before = countOf(adb.calls(), QStringLiteral("devices"));
                QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) >= before + 2);
            }
            QCOMPARE(monitor.startedServer(), stoppedAtEnd);
        }
        // kill-server is sent once when the monitor owns the server, and not at all otherwise.
        QCOMPARE(countOf(adb.calls(), QStringLiteral("kill-server")), stoppedAtEnd ? 1 : 0);
        QCOMPARE(adb.serverRunning(), !stoppedAtEnd);
    }

    // Waiting phones are not attached; each state is announced once; allowed, the phone attaches.
    // A phone in use that adb briefly sees offline stays attached.
    void phonesNotReady()
    {
        FakeAdb adb;
        const QString book = fixture(QStringLiteral("phone_one.json"));
        adb.addPhone(QStringLiteral("U1"), book, true, {}, QStringLiteral("unauthorized"));
        adb.addPhone(QStringLiteral("O1"), book, true, {}, QStringLiteral("offline"));
        AndroidMonitor monitor(nullptr, kFast);
        Recorder recorder(monitor);
        QStringList attention;
        // recorder is the context object, so the lambda is dropped along with it. Each notice is
        // kept as the id, a colon and the first 20 characters of the advice.
        connect(&monitor, &AndroidMonitor::deviceNeedsAttention, &recorder,
                [&attention](const QString &id, const QString &advice) { attention << id + u':' + advice.left(20); });
        monitor.startPolling();
        // Only the unauthorized phone gets a notice. The offline one is neither announced nor
        // attached.
        QTRY_COMPARE(attention.size(), 1);
        QVERIFY(attention.first().startsWith(QStringLiteral("U1:")));
        QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) >= 4);
        // Four or more polls later there is still one notice, so an unchanged state is not
        // announced again.
        QCOMPARE(attention.size(), 1);
        QVERIFY(recorder.events.isEmpty());

        // A different waiting state counts as a new state and brings a second notice.
        adb.setPhoneState(QStringLiteral("U1"), QStringLiteral("no permissions"));
        QTRY_COMPARE(attention.size(), 2);
        adb.setPhoneState(QStringLiteral("U1"), QStringLiteral("device"));
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("+U1")});

        // A phone that is already attached and goes offline must survive at least three polls
        // without being detached or noticed again.
        adb.setPhoneState(QStringLiteral("U1"), QStringLiteral("offline"));
        const int before = countOf(adb.calls(), QStringLiteral("devices"));
        QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) >= before + 3);
        QCOMPARE(recorder.events, QStringList{QStringLiteral("+U1")});
        QCOMPARE(monitor.knownDevices(), QSet<QString>{QStringLiteral("U1")});
        QCOMPARE(attention.size(), 2);
    }

    void failedPollChangesNothing()
    {
        FakeAdb adb;
        adb.addPhone(QStringLiteral("A1"), fixture(QStringLiteral("phone_one.json")));
        AndroidMonitor monitor(nullptr, kFast);
        Recorder recorder(monitor);
        monitor.startPolling();
        QTRY_COMPARE(recorder.events, QStringList{QStringLiteral("+A1")});
        adb.set(QStringLiteral("devices_stderr"), QStringLiteral("* daemon not running; starting now"));
        const int before = countOf(adb.calls(), QStringLiteral("devices"));
        QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) >= before + 3);
        // The failed polls neither detach A1 nor drop it from the known set.
        QCOMPARE(recorder.events, QStringList{QStringLiteral("+A1")});
        QCOMPARE(monitor.knownDevices(), QSet<QString>{QStringLiteral("A1")});
    }

    void stopsWithoutWaitingOutThePause()
    {
        FakeAdb adb;
        QElapsedTimer clock;
        {
            // A 30-second pause: destruction has to interrupt that wait instead of sleeping
            // through it.
            AndroidMonitor monitor(nullptr, std::chrono::seconds(30));
            monitor.startPolling();
            // The timer starts only after the first poll, so it measures teardown during the pause
            // and nothing else.
            QTRY_VERIFY(countOf(adb.calls(), QStringLiteral("devices")) == 1);
            clock.start();
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    void portsPerDevice()
    {
        // Ports are given out in the order ids are first asked for, one apart, and an id asked for
        // again gets the same port back. The test only checks a lower bound for the first port,
        // because other ids may have been given ports earlier in the process.
        const int first = androidLocalPort(QStringLiteral("port-test-1"));
        QCOMPARE(androidLocalPort(QStringLiteral("port-test-2")), first + 1);
        QCOMPARE(androidLocalPort(QStringLiteral("port-test-3")), first + 2);
        QCOMPARE(androidLocalPort(QStringLiteral("port-test-1")), first);
        QVERIFY(first >= 42222);
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAndroidMonitor)
#include "tst_androidmonitor.moc"
