// The adb runner: how adb's output is read, which argument lists it passes, and that a missing,
// complaining or hung adb ends as an error.

#include "AndroidTestSupport.h"

#include "android/AdbDeviceState.h"
#include "android/AdbRunner.h"

#include <QElapsedTimer>

using namespace androidtest;

class TestAdbRunner final : public QObject
{
    Q_OBJECT

private slots:
    void parseDevices_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("one device") << QStringLiteral("List of devices attached\n0123456789ABCDEF\tdevice\n\n")
                                    << QStringList{QStringLiteral("0123456789ABCDEF")};
        // Server notices printed before the header are ignored.
        QTest::newRow("server notice before the header")
            << QStringLiteral("* daemon not running; starting now at tcp:5037\n* daemon started successfully\n"
                              "List of devices attached\nR58M123\tdevice\n")
            << QStringList{QStringLiteral("R58M123")};
        // Without the header, even a well-formed device line yields nothing.
        QTest::newRow("no header") << QStringLiteral("R58M123\tdevice\n") << QStringList{};
        // A state longer than six letters is still read as a state, so the serial is kept.
        QTest::newRow("unauthorized phone, a state longer than six letters")
            << QStringLiteral("List of devices attached\nR58M123\tunauthorized\n") << QStringList{QStringLiteral("R58M123")};
        QTest::newRow("offline emulator")
            << QStringLiteral("List of devices attached\nemulator-5554\toffline\n")
            << QStringList{QStringLiteral("emulator-5554")};
        // The header is matched without regard to case, and CRLF line ends are stripped from the
        // serials.
        QTest::newRow("lower-case header, CRLF, two phones")
            << QStringLiteral("list of devices attached\r\nA1\tdevice\r\nB22\tdevice\r\n")
            << QStringList{QStringLiteral("A1"), QStringLiteral("B22")};
        // A line with a serial but no state, and a blank line, give no serial.
        QTest::newRow("short lines skipped") << QStringLiteral("List of devices attached\nabc\n   \n") << QStringList{};
    }

    void parseDevices()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, serials);
        // The parser answers a set, whose order is not fixed, so it is sorted before comparing.
        QStringList got = AdbRunner::parseDevices(output).values();
        got.sort();
        QCOMPARE(got, serials);
    }

    // The state is all that follows the serial; only "device" is a usable phone, and the two
    // states a person can mend come with what to do.
    void deviceStates_data()
    {
        // Each row checks the raw state text, its class from adbDeviceState and the advice built
        // from serial and class.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("advice");
        const QString header = QStringLiteral("List of devices attached\n");
        QTest::newRow("ready") << header + QStringLiteral("S1\tdevice\n") << QStringLiteral("device")
                               << int(AdbDeviceState::Ready) << QString();
        QTest::newRow("unauthorized") << header + QStringLiteral("S1\tunauthorized\n") << QStringLiteral("unauthorized")
                                      << int(AdbDeviceState::Unauthorized) << QStringLiteral("Allow USB debugging?");
        // The whole rest of the line is the state, spaces and brackets included.
        QTest::newRow("no permissions, new adb")
            << header + QStringLiteral("S1\tno permissions (user in plugdev group; are your udev rules wrong?); see "
                                       "[http://developer.android.com/tools/device.html]\n")
            << QStringLiteral("no permissions (user in plugdev group; are your udev rules wrong?); see "
                              "[http://developer.android.com/tools/device.html]")
            << int(AdbDeviceState::NoPermissions) << QStringLiteral("android-sdk-platform-tools-common");
        // Spaces instead of a tab also separate serial and state.
        QTest::newRow("no permissions, old adb, spaces")
            << header + QStringLiteral("S1    no permissions\n") << QStringLiteral("no permissions")
            << int(AdbDeviceState::NoPermissions) << QStringLiteral("plugdev");
        QTest::newRow("offline") << header + QStringLiteral("S1\toffline\n") << QStringLiteral("offline")
                                 << int(AdbDeviceState::Offline) << QString();
        // A state with no special meaning falls under Other and has no advice.
        QTest::newRow("recovery") << header + QStringLiteral("S1\trecovery\n") << QStringLiteral("recovery")
                                  << int(AdbDeviceState::Other) << QString();
    }

    void deviceStates()
    {
        QFETCH(QString, output);
        QFETCH(QString, state);
        QFETCH(int, kind);
        QFETCH(QString, advice);
        const QHash<QString, QString> states = AdbRunner::parseDeviceStates(output);
        // Exactly one serial is parsed from each row's output.
        QCOMPARE(states.keys(), QStringList{QStringLiteral("S1")});
        QCOMPARE(states.value(QStringLiteral("S1")), state);
        QCOMPARE(int(adbDeviceState(state)), kind);
        const QString text = adbDeviceAdvice(QStringLiteral("S1"), adbDeviceState(state));
        // States without advice yield an empty text; advice always names the serial it concerns.
        if (advice.isEmpty()) {
            QVERIFY(text.isEmpty());
        } else {
            QVERIFY2(text.contains(advice), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("S1")));
        }
    }

    // parsePackages takes the text after a "package:" prefix, trimming space before the prefix and
    // around the name; other lines are dropped.
    void parsePackages_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("packages");
        QTest::newRow("plain") << QStringLiteral("package:com.quillmarten.contactssync\n")
                               << QStringList{QStringLiteral("com.quillmarten.contactssync")};
        QTest::newRow("spaces around and after the colon")
            << QStringLiteral("  package:  com.a  \r\n") << QStringList{QStringLiteral("com.a")};
        // The prefix is case-sensitive: "Package:" yields nothing.
        QTest::newRow("capital P ignored") << QStringLiteral("Package:com.a\n") << QStringList{};
        QTest::newRow("other lines ignored") << QStringLiteral("WARNING: linker\npackage:b\n")
                                             << QStringList{QStringLiteral("b")};
    }

    void parsePackages()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, packages);
        QStringList got = AdbRunner::parsePackages(output).values();
        got.sort();
        QCOMPARE(got, packages);
    }

    // installSucceeded looks for a line that is just "success" in any case, wherever it stands; a
    // longer line or empty output counts as failure.
    void installOutcome_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("success");
        QTest::newRow("Success after other lines") << QStringLiteral("Performing Streamed Install\nSuccess\n") << true;
        QTest::newRow("lower case") << QStringLiteral("success") << true;
        QTest::newRow("error text first, then Success") << QStringLiteral("adb: warning\n\nSuccess\n") << true;
        // Text after the word makes the line no longer a bare success.
        QTest::newRow("more after the word") << QStringLiteral("Success!: remark\n") << false;
        QTest::newRow("failure") << QStringLiteral("Failure [INSTALL_FAILED_INVALID_APK]\n") << false;
        QTest::newRow("nothing") << QString() << false;
    }

    void installOutcome()
    {
        QFETCH(QString, output);
        QFETCH(bool, success);
        QCOMPARE(AdbRunner::installSucceeded(output), success);
    }

    // amFailed reports failure for a line that starts, after indentation, with "error:" in any
    // case; the word further into a line does not count.
    void broadcastOutcome_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("failed");
        QTest::newRow("completed") << QStringLiteral("Broadcasting: Intent\nBroadcast completed: result=0\n") << false;
        QTest::newRow("Error: line") << QStringLiteral("Broadcasting: Intent\nError: Bad component\n") << true;
        QTest::newRow("ERROR: in capitals, indented") << QStringLiteral("  ERROR: x\n") << true;
        QTest::newRow("error: later in a line") << QStringLiteral("Broadcast error: none\n") << false;
    }

    void broadcastOutcome()
    {
        QFETCH(QString, output);
        QFETCH(bool, failed);
        QCOMPARE(AdbRunner::amFailed(output), failed);
    }

    // reportsServerStart recognises both wordings of the daemon start notice; empty output, a
    // device list or another error are not a start.
    void serverStartNotice_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("started");
        QTest::newRow("current adb") << QStringLiteral("* daemon not running; starting now at tcp:5037\n"
                                                       "* daemon started successfully\n")
                                     << true;
        QTest::newRow("older adb") << QStringLiteral("* daemon not running. starting it now on port 5037 *\n"
                                                     "* daemon started successfully *\n")
                                   << true;
        // A server that is already running prints no notice at all.
        QTest::newRow("already running: nothing") << QString() << false;
        QTest::newRow("device list") << QStringLiteral("List of devices attached\nA1\tdevice\n") << false;
        QTest::newRow("other error") << QStringLiteral("error: cannot connect to daemon\n") << false;
    }

    void serverStartNotice()
    {
        QFETCH(QString, output);
        QFETCH(bool, started);
        QCOMPARE(AdbRunner::reportsServerStart(output), started);
    }

    void outputStopsAtZeroByte()
    {
        // Output is cut at the first zero byte, here leaving "ab".
        QCOMPARE(AdbRunner::outputText(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
        // A byte that is not valid UTF-8 still decodes rather than being dropped: 0xE9 gives é.
        QCOMPARE(AdbRunner::outputText(QByteArray("\xe9")), QStringLiteral("é"));
    }

    // Checks the exact argument lists sent to adb, in call order. Each phone command starts with
    // -s and the serial, and am turns component, action, data, each category and type into -n, -a,
    // -d, -c and -t.
    void argumentLists()
    {
        FakeAdb adb;
        adb.addPhone(QStringLiteral("S1"), fixture(QStringLiteral("phone_one.json")));
        AdbRunner runner;
        // The same port, 42222, is given on both sides and becomes tcp:42222 twice.
        runner.forward(QStringLiteral("S1"), 42222, 42222);
        runner.am(QStringLiteral("S1"), QStringLiteral("start"), QStringLiteral("a/.B"), QStringLiteral("act"),
                  QStringLiteral("x://y"), {QStringLiteral("c1"), QStringLiteral("c2")}, QStringLiteral("text/plain"));
        // kill-server goes to adb without a serial.
        runner.killServer();
        const QList<QStringList> wanted{
            {QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("forward"), QStringLiteral("tcp:42222"),
             QStringLiteral("tcp:42222")},
            {QStringLiteral("-s"), QStringLiteral("S1"), QStringLiteral("shell"), QStringLiteral("am"),
             QStringLiteral("start"), QStringLiteral("-n"), QStringLiteral("a/.B"), QStringLiteral("-a"),
             QStringLiteral("act"), QStringLiteral("-d"), QStringLiteral("x://y"), QStringLiteral("-c"),
             QStringLiteral("c1"), QStringLiteral("-c"), QStringLiteral("c2"), QStringLiteral("-t"),
             QStringLiteral("text/plain")},
            {QStringLiteral("kill-server")}};
        QCOMPARE(adb.calls(), wanted);
    }

    void devicesAndPackagesFromAdb()
    {
        FakeAdb adb;
        adb.addPhone(QStringLiteral("S1"), fixture(QStringLiteral("phone_one.json")));
        // The emulator is added without the companion, so both phones are listed but only S1 lists
        // the package.
        adb.addPhone(QStringLiteral("emulator-5554"), fixture(QStringLiteral("phone_one.json")), false);
        AdbRunner runner;
        QCOMPARE(runner.devices(), (QSet<QString>{QStringLiteral("S1"), QStringLiteral("emulator-5554")}));
        QVERIFY(runner.listPackages(QStringLiteral("S1")).contains(QStringLiteral("com.quillmarten.contactssync")));
        QVERIFY(!runner.listPackages(QStringLiteral("emulator-5554")).contains(QStringLiteral("com.quillmarten.contactssync")));
    }

    // Text on adb's error stream makes the device list fail, with that text, trimmed, as the
    // message.
    void errorStreamFailsTheDeviceList()
    {
        FakeAdb adb;
        adb.set(QStringLiteral("devices_stderr"), QStringLiteral("adb server version (41) doesn't match"));
        AdbRunner runner;
        try {
            (void)runner.devices();
            QFAIL("no error raised");
        } catch (const std::runtime_error &e) {
            QCOMPARE(QString::fromUtf8(e.what()).trimmed(), QStringLiteral("adb server version (41) doesn't match"));
        }
    }

    void installFailureCarriesTheOutput()
    {
        FakeAdb adb;
        adb.addPhone(QStringLiteral("S1"), fixture(QStringLiteral("phone_one.json")), false);
        AdbRunner runner;
        try {
            // The output of the failed install is carried in the exception's message.
            runner.install(QStringLiteral("S1"), QStringLiteral("/nonexistent/package.apk"));
            QFAIL("no error raised");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("INSTALL_FAILED_INVALID_APK")), e.what());
        }
    }

    // Each row names one runner operation by number, dispatched in the switch below.
    void missingAdbNeverSucceeds_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("devices") << 0;
        QTest::newRow("forward") << 1;
        QTest::newRow("am") << 2;
        QTest::newRow("kill-server") << 3;
        QTest::newRow("list packages") << 4;
    }

    void missingAdbNeverSucceeds()
    {
        QFETCH(int, operation);
        // A program name that cannot be found, so every operation must throw rather than report
        // success.
        AdbRunner runner(QStringLiteral("qcp-no-such-adb-program"));
        try {
            switch (operation) {
            case 0: (void)runner.devices(); break;
            case 1: runner.forward(QStringLiteral("S1"), 42222, 42222); break;
            // Even an am call with empty action, data, categories and type has to reach adb and so
            // fails.
            case 2: runner.am(QStringLiteral("S1"), QStringLiteral("broadcast"), QStringLiteral("a/.B"), {}, {}, {}, {}); break;
            case 3: runner.killServer(); break;
            default: (void)runner.listPackages(QStringLiteral("S1")); break;
            }
            QFAIL("reported success without adb");
        } catch (const std::runtime_error &e) {
            // The message begins with "adb not found" for every operation.
            QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("adb not found")), e.what());
        }
    }

    void hungAdbIsStopped()
    {
        FakeAdb adb;
        adb.addPhone(QStringLiteral("S1"), fixture(QStringLiteral("phone_one.json")));
        // adb is set to hang on the forward command.
        adb.set(QStringLiteral("hang"), QStringLiteral("forward"));
        AdbRunner runner;
        // With an 800 ms limit the error must say the command did not finish, and the clock check
        // shows the wait ended well before 5000 ms.
        runner.setTimeout(std::chrono::milliseconds(800));
        QElapsedTimer clock;
        clock.start();
        try {
            runner.forward(QStringLiteral("S1"), 42222, 42222);
            QFAIL("a hung adb reported success");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("did not finish within")), e.what());
        }
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TestAdbRunner)
#include "tst_adbrunner.moc"
