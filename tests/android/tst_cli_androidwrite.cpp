// contact-porter-cli android-write, the real binary against the adb stand-in and the simulator:
// a dry run sends nothing, a transfer puts every contact on the phone once, a reading of the
// phone shows them, and a second transfer of the same database sends nothing new.

#include "WriteTestSupport.h"

#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

using namespace androidtest;

namespace {

// Outcome of one run: exitCode -1 when the two-minute wait ran out, -2 when the process did not
// exit normally.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Passes this process's environment through unchanged, so the data home, PATH and adb state named
// in the comment below must already be set here for the binary to find the simulated phone.
Run cli(const QStringList &arguments)
{
    QProcess process;
    process.setProcessEnvironment(QProcessEnvironment::systemEnvironment()); // data home, PATH, adb state
    process.start(QStringLiteral(QCP_BINARY_DIR "/cli/contact-porter-cli"), arguments);
    Run run;
    if (!process.waitForFinished(120000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace

class TestCliAndroidWrite final : public QObject
{
    Q_OBJECT

private slots:
    void transfersADatabaseOnceAndShowsItOnRead_data()
    {
        QTest::addColumn<bool>("overWifi");
        QTest::newRow("USB") << false;
        QTest::newRow("WiFi on 127.0.0.1") << true;
    }

    // One test in four dependent steps: dry run, first transfer, read back, second transfer; each
    // step checks against what the one before left on the phone.
    void transfersADatabaseOnceAndShowsItOnRead()
    {
        QFETCH(bool, overWifi);
        SimulatedPhone phone(0);
        const QString db = phone.filePath(QStringLiteral("book.db"));
        {
            LocalDb book(db);
            book.create();
            LocalDb::Transaction transaction(book);
            for (const Contact &contact : phone.sourceContacts(30))
                (void)book.saveContacts(contact);
            transaction.commit();
        }
        // The same phone over WiFi: its companion greeted on a port of its own, so that test runs
        // in parallel do not meet on the product's fixed one.
        SimProcess wifi;
        // Over USB the serial is both what the command is given and the id it reports and names
        // the cache after.
        QString target = SimulatedPhone::kSerial;
        QString deviceId = SimulatedPhone::kSerial;
        QStringList ports{QStringLiteral("--port"), QString::number(phone.port())};
        if (overWifi) {
            const QString greetingPort = QString::number(freePort());
            wifi.start({QStringLiteral("wifi"), QStringLiteral("--book"), phone.bookPath(), QStringLiteral("--port"),
                        greetingPort, QStringLiteral("--restore-args"),
                        QStringLiteral("--restore-log '%1'").arg(phone.receivedLogPath())},
                       phone.filePath(QStringLiteral("wifi-ready")));
            target = QStringLiteral("127.0.0.1");
            deviceId = phone.book().value(QStringLiteral("id")).toString();
            ports << QStringLiteral("--wifi-port") << greetingPort;
        }

        // The dry run must plan all 30 contacts as new and transferred, with 30 name entities,
        // while the phone starts no restore and receives no lines.
        const Run dry = cli(QStringList{QStringLiteral("android-write"), db, target, QStringLiteral("--dry-run"),
                                        QStringLiteral("--json")}
                            + ports);
        QVERIFY2(dry.exitCode == 0, qPrintable(dry.err));
        const QJsonObject plan = QJsonDocument::fromJson(dry.out.toUtf8()).object();
        QCOMPARE(plan.value(QStringLiteral("device")).toString(), deviceId);
        QCOMPARE(plan.value(QStringLiteral("newContacts")).toInt(), 30);
        QCOMPARE(plan.value(QStringLiteral("transferred")).toInt(), 30);
        QCOMPARE(plan.value(QStringLiteral("entities")).toObject().value(QStringLiteral("name")).toInt(), 30);
        QVERIFY(!phone.restoreStarted());
        QVERIFY(phone.received().isEmpty());

        const Run write = cli(QStringList{QStringLiteral("android-write"), db, target} + ports);
        QVERIFY2(write.exitCode == 0, qPrintable(write.err));
        QCOMPARE(write.out, QStringLiteral("30 transferred, 0 merged\n"));
        // Count of lines the phone has received after the first transfer; the second transfer must
        // not add to it.
        const qsizetype linesAfterFirst = phone.received().size();
        QVERIFY(linesAfterFirst > 0);

        const Run read = cli(QStringList{QStringLiteral("android-read"), target} + ports);
        QVERIFY2(read.exitCode == 0, qPrintable(read.err));
        QVERIFY2(read.out.startsWith(QStringLiteral("Read 30 contacts")), qPrintable(read.out));
        // The read names the cache after the device id, so over WiFi it is the book's id, not the
        // serial.
        LocalDb cache(phone.filePath(QStringLiteral("QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/")
                                     + deviceId));
        // Every contact once, with all its data.
        QCOMPARE(contactCount(cache), 30);
        const QString difference = compareCacheWithBook(cache, phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        LocalDb source(db);
        // Equal data row counts show no data row was lost or doubled on the way.
        QCOMPARE(dataRowCount(cache), dataRowCount(source));

        // The same database again must merge all 30 and transfer none; on failure the message
        // shows up to 120 bytes of a line past the first count.
        const Run again = cli(QStringList{QStringLiteral("android-write"), db, target} + ports);
        QVERIFY2(again.exitCode == 0, qPrintable(again.err));
        QCOMPARE(again.out, QStringLiteral("0 transferred, 30 merged\n"));
        const QList<QByteArray> lines = phone.received();
        QVERIFY2(lines.size() == linesAfterFirst, lines.value(linesAfterFirst + 1).left(120).constData());
    }

    // Ctrl-C in the middle of a transfer stops it: the command says so, exits 130, and the
    // phone's cache is what the reading before the transfer made of the phone.
    void stoppedTransferLeavesTheCache()
    {
        // 3000 contacts make the transfer last long enough to be stopped part way.
        SimulatedPhone phone(0);
        const QString db = phone.filePath(QStringLiteral("book.db"));
        {
            LocalDb book(db);
            book.create();
            LocalDb::Transaction transaction(book);
            for (const Contact &contact : phone.sourceContacts(3000, 0))
                (void)book.saveContacts(contact);
            transaction.commit();
        }
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(QStringLiteral(QCP_BINARY_DIR "/cli/contact-porter-cli"),
                      {QStringLiteral("android-write"), db, SimulatedPhone::kSerial, QStringLiteral("--port"),
                       QString::number(phone.port())});
        QVERIFY(process.waitForStarted(30000));
        // Once the phone has taken a few batches.
        QTRY_VERIFY_WITH_TIMEOUT(phone.received().size() > 200 || process.state() == QProcess::NotRunning, 120000);
        QVERIFY2(process.state() == QProcess::Running, "the transfer ended before it could be stopped");
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(60000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 128 + SIGINT, that is 130, shows the binary handled the signal
        // and exited by itself instead of being killed by it.
        QCOMPARE(process.exitCode(), 128 + SIGINT);
        // The last line (debug lines, when enabled, come before it).
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.endsWith(u'\n'), qPrintable(err.right(300)));
        // Chopping the final newline before splitting makes last() the final message line rather
        // than an empty string.
        QCOMPARE(err.chopped(1).split(u'\n').last(),
                 QStringLiteral("contact-porter-cli: transfer interrupted, the phone's cache is unchanged; "
                                "the phone may hold part of what was sent: read it again to see"));
        LocalDb cache(phone.filePath(QStringLiteral("QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/"))
                      + SimulatedPhone::kSerial);
        // No read ran in this test, so the cache holds no contacts.
        QCOMPARE(contactCount(cache), 0);
    }

    // A read first creates the phone's cache; passing that cache as the source of a write must
    // then be refused with exit 2 and a message naming it.
    void phoneCacheIsNoSource()
    {
        SimulatedPhone phone(1);
        const QString cache = phone.filePath(QStringLiteral("QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/")
                                             + SimulatedPhone::kSerial);
        QVERIFY(cli({QStringLiteral("android-read"), SimulatedPhone::kSerial, QStringLiteral("--port"),
                     QString::number(phone.port())})
                    .exitCode
                == 0);
        const Run run = cli({QStringLiteral("android-write"), cache, SimulatedPhone::kSerial, QStringLiteral("--port"),
                             QString::number(phone.port())});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("DB is the phone's own cache")), qPrintable(run.err));
    }
};

QTEST_GUILESS_MAIN(TestCliAndroidWrite)
#include "tst_cli_androidwrite.moc"
