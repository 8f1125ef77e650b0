// contact-porter-cli android-read, the real binary against the adb stand-in and the simulator.

#include "AndroidTestSupport.h"

#include "android/AndroidContactsDb.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

using namespace androidtest;

namespace {

const QString kSerial = QStringLiteral("R58M40ABCDE");

// Outcome of one run of the binary: exitCode stays -1 when the process did not finish within the
// wait, and is -2 when it did not exit normally.
struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestCliAndroidRead final : public QObject
{
    Q_OBJECT

private:
    Run cli(const QStringList &arguments)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
        environment.insert(QStringLiteral("PATH"), peersDir() + u':' + environment.value(QStringLiteral("PATH")));
        environment.insert(QStringLiteral("QCP_ADB_SIM_STATE"), m_adb->stateDir());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QCP_BINARY_DIR "/cli/contact-porter-cli"), arguments);
        Run run;
        if (!process.waitForFinished(120000))
            return run;
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Where the binary is expected to keep its copy of the phone: under the data home that cli()
    // hands it, in a file named after the serial.
    QString cachePath() const
    {
        return m_home.path() + QStringLiteral("/QuillMarten/7C2B90E4A1D35F68B04E9DA17F3C5E21/android_cache/") + kSerial;
    }

    // Lives as long as the test object, so the cache and book.json written in one test are still
    // there for the next.
    QTemporaryDir m_home;
    std::unique_ptr<FakeAdb> m_adb;
    QString m_book;

private slots:
    // Runs once before the test functions, which then run in declaration order;
    // failedReadingKeepsTheLastGoodCache relies on the cache that readsPhoneIntoItsCache left
    // behind.
    void initTestCase()
    {
        m_adb = std::make_unique<FakeAdb>();
        m_book = m_home.filePath(QStringLiteral("book.json"));
        generateBook(m_book, 45);
        m_adb->addPhone(kSerial, m_book);
    }

    // Also as the first adb user of the session: adb's notice that it starts its server is no error.
    void readsPhoneIntoItsCache_data()
    {
        QTest::addColumn<bool>("serverRunning");
        QTest::newRow("adb server running") << true;
        QTest::newRow("no adb server yet") << false;
    }

    // Both rows must read all 45 contacts generated in initTestCase, print the one summary line on
    // stdout, and leave a cache whose contents match the book.
    void readsPhoneIntoItsCache()
    {
        QFETCH(bool, serverRunning);
        m_adb->setServerRunning(serverRunning);
        // A fresh free port for each run keeps parallel test runs from meeting on one port.
        const Run run = cli({QStringLiteral("android-read"), kSerial, QStringLiteral("--port"), QString::number(freePort())});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        QCOMPARE(run.out, QStringLiteral("Read 45 contacts from 'Simulated Phone ☎' (%1) into %2\n").arg(kSerial, cachePath()));
        LocalDb cache(cachePath());
        const QString difference = compareCacheWithBook(cache, loadBook(m_book));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Like adb itself, the command leaves the server running for the next one.
        QVERIFY(m_adb->serverRunning());
    }

    void failedReadingKeepsTheLastGoodCache_data()
    {
        QTest::addColumn<QStringList>("simArgs");
        QTest::addColumn<QString>("message");
        QTest::newRow("old companion") << QStringList{QStringLiteral("--version"), QStringLiteral("1")}
                                       << QStringLiteral("contact-porter-cli: This is not the latest version of Quillmarten "
                                                         "Contacts Sync on Android. 3.0.3 needed. Please update it from Google Play.\n");
        QTest::newRow("dropped mid-batch") << QStringList{QStringLiteral("--drop-at"), QStringLiteral("30")}
                                           << QStringLiteral("contact-porter-cli: The remote host closed the connection\n");
    }

    // Each row puts the phone back with extra simulator arguments that make the read fail; the
    // command must exit 1 with the row's message, the cache from the earlier good read must still
    // match the book, and the cache directory must hold no file besides the cache itself.
    void failedReadingKeepsTheLastGoodCache()
    {
        QFETCH(QStringList, simArgs);
        QFETCH(QString, message);
        QVERIFY(QFile::exists(cachePath()));
        m_adb->removePhone(kSerial);
        m_adb->addPhone(kSerial, m_book, true, simArgs);
        const Run run = cli({QStringLiteral("android-read"), kSerial, QStringLiteral("--port"), QString::number(freePort())});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, message);
        LocalDb cache(cachePath());
        const QString difference = compareCacheWithBook(cache, loadBook(m_book));
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(QDir(QFileInfo(cachePath()).path()).entryList(QDir::Files), QStringList{kSerial});
    }

    // An unknown serial must fail with exit 1 and the error on stderr, with nothing on stdout even
    // though --json was asked for.
    void unknownPhoneIsAnError()
    {
        const Run run = cli({QStringLiteral("android-read"), QStringLiteral("NOPE123"), QStringLiteral("--json")});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.err, QStringLiteral("contact-porter-cli: error: device 'NOPE123' not found\n"));
        QCOMPARE(run.out, QString());
    }
};

QTEST_GUILESS_MAIN(TestCliAndroidRead)
#include "tst_cli_androidread.moc"
