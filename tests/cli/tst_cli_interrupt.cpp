// Writes cut short, at a spread of moments: a 20k-contact import, a copy and a 20k-contact
// phone read into its cache, killed outright (SIGKILL) or stopped (SIGINT, SIGTERM). Afterwards
// every command opens the database, SQLite finds it intact, and it holds exactly the contacts
// of before or of after the write; a stopped command rolls back, says so and leaves no journal;
// the phone's cache is the last complete read, and what a killed read left is removed by the
// next one.
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "AndroidTestSupport.h"
#include "CliTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTest>

#include <csignal>

using namespace clitest;

namespace {

constexpr int kCards = 20000;
constexpr int kSmallBook = 45;
const QString kSerial = QStringLiteral("R58M40KILLME");

} // namespace

class TestCliInterrupt final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QString m_cards;      // a vCard file of kCards people
    QString m_base;       // the database before: the three sample contacts
    QString m_full;       // the same after the whole import
    qint64 m_importMs = 0;
    QHash<QString, qint64> m_exportMs; // by format

    [[nodiscard]] int contactCount(const QString &name) const
    {
        const CliRun run = m_sandbox->run({QStringLiteral("list"), name});
        if (run.exitCode != 0)
            return -1;
        return int(run.outLines().size());
    }

    void freshCopy(const QString &from, const QString &name)
    {
        const QString path = m_sandbox->dbPath(name);
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        QVERIFY(QFile::copy(from, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }

    // How a command started and given a signal after a while ended.
    struct Stopped
    {
        bool ended = false;         // it started and ended within the time limits
        bool finishedFirst = false; // it ended before the signal was due
        bool byHandler = false;     // it ended by itself (its handler), not by the signal's default
        int exitCode = -1;
        QString err;
    };

    [[nodiscard]] Stopped signalAfter(const QStringList &arguments, int delayMs, int signal) const
    {
        Stopped stopped;
        const std::unique_ptr<QProcess> process = m_sandbox->start(arguments);
        if (!process->waitForStarted(30000))
            return stopped;
        QTest::qWait(delayMs);
        stopped.finishedFirst = process->state() == QProcess::NotRunning;
        if (!stopped.finishedFirst)
            ::kill(pid_t(process->processId()), signal);
        // waitForFinished() is false for a process already seen to end.
        if (!stopped.finishedFirst && !process->waitForFinished(120000))
            return stopped;
        stopped.byHandler = process->exitStatus() == QProcess::NormalExit;
        stopped.exitCode = process->exitCode();
        stopped.err = QString::fromUtf8(process->readAllStandardError());
        stopped.ended = true;
        return stopped;
    }

    // After whatever happened: readable by every command, intact, before or after.
    void checkDatabase(const QString &name, int before, int after)
    {
        const int count = contactCount(name);
        QVERIFY2(count == before || count == after,
                 qPrintable(QStringLiteral("%1 contacts, expected %2 or %3").arg(count).arg(before).arg(after)));
        const CliRun dbs = m_sandbox->run({QStringLiteral("dbs")});
        QVERIFY2(dbs.exitCode == 0 && dbs.outText().contains(name + u'\t' + QString::number(count)), dbs.describe());
        QCOMPARE(integrityCheck(m_sandbox->dbPath(name)), QStringLiteral("ok"));
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        m_cards = m_sandbox->homePath() + QStringLiteral("/people.vcf");
        QFile file(m_cards);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < kCards; ++i) {
            file.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person%1;Given;;;\r\nFN:Given Person%1\r\n"
                                      "TEL;TYPE=CELL:+49 30 %2\r\nEMAIL:given%1@example.com\r\nEND:VCARD\r\n")
                           .arg(i)
                           .arg(1000000 + i)
                           .toUtf8());
        }
        file.close();

        m_base = m_sandbox->homePath() + QStringLiteral("/base.db");
        sample::build(m_base);
        freshCopy(m_base, QStringLiteral("measure"));
        QElapsedTimer clock;
        clock.start();
        const CliRun run = m_sandbox->run({QStringLiteral("import"), m_cards, QStringLiteral("measure")});
        m_importMs = clock.elapsed();
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(contactCount(QStringLiteral("measure")), 3 + kCards);
        m_full = m_sandbox->dbPath(QStringLiteral("measure"));
    }

    void killed_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("signal");
        QTest::addColumn<double>("moment"); // of the whole import's time
        const auto row = [](const char *command, int signal, double moment) {
            QTest::addRow("%s, signal %d at %.2f", command, signal, moment)
                << QString::fromLatin1(command) << signal << moment;
        };
        for (const double moment : {0.1, 0.35, 0.6, 0.85, 0.97})
            row("import", SIGKILL, moment);
        for (const double moment : {0.35, 0.85})
            row("import", SIGINT, moment);
        for (const double moment : {0.1, 0.6, 0.97})
            row("copy", SIGKILL, moment);
        row("copy", SIGINT, 0.5);
        row("import", SIGTERM, 0.5);
    }

    void killed()
    {
        QFETCH(QString, command);
        QFETCH(int, signal);
        QFETCH(double, moment);
        const QString target = QStringLiteral("target");
        freshCopy(m_base, target);
        // A copy merges the whole imported book into the three sample contacts: the same before
        // and after as the import.
        const QStringList arguments = command == u"import"
            ? QStringList{QStringLiteral("import"), m_cards, target}
            : QStringList{QStringLiteral("copy"), m_full, target};

        const Stopped stopped = signalAfter(arguments, int(m_importMs * moment), signal);
        QVERIFY2(stopped.ended, "the command did not start or end");
        const QString &err = stopped.err;

        // On a slow machine the signal can come before the program has set up its handlers;
        // then it ends as the signal's default does, like a kill.
        if (signal != SIGKILL && !stopped.finishedFirst && stopped.byHandler) {
            // Stopped: it rolled back and said so, or it had finished; no journal either way.
            const int code = stopped.exitCode;
            QVERIFY2(code == 0 || code == 128 + signal, qPrintable(QString::number(code) + u' ' + err));
            if (code != 0)
                QVERIFY2(err.contains(QStringLiteral("interrupted")), qPrintable(err));
            QVERIFY(!QFile::exists(m_sandbox->dbPath(target) + QStringLiteral("-journal")));
            if (code == 128 + signal)
                QCOMPARE(contactCount(target), 3);
        }
        checkDatabase(target, 3, 3 + kCards);
    }

    void exportStopped_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("moment"); // of the whole export's time
        for (const char *format : {"vcf", "html"}) {
            for (const double moment : {0.2, 0.6, 0.9})
                QTest::newRow(qPrintable(QStringLiteral("%1 at %2").arg(QLatin1String(format)).arg(moment, 0, 'f', 2)))
                    << QString::fromLatin1(format) << moment;
        }
    }

    // Ctrl-C during an export: it stops, says so, and leaves the file that was there before,
    // or the whole new one if it had finished; never a part, nor pictures of its own.
    void exportStopped()
    {
        QFETCH(QString, format);
        QFETCH(double, moment);
        const QString folder = m_sandbox->homePath() + QStringLiteral("/export-") + format;
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/book.") + format;
        const QStringList arguments{QStringLiteral("export"), m_full, file};
        if (!m_exportMs.contains(format)) {
            QElapsedTimer clock;
            clock.start();
            const CliRun run = m_sandbox->run(arguments);
            m_exportMs.insert(format, clock.elapsed());
            QVERIFY2(run.exitCode == 0, run.describe());
            QDir(folder).removeRecursively();
            QVERIFY(QDir().mkpath(folder));
        }
        const Stopped stopped = signalAfter(arguments, int(m_exportMs.value(format) * moment), SIGINT);
        QVERIFY2(stopped.ended, "the export did not start or end");
        const QString &err = stopped.err;
        QVERIFY2(stopped.byHandler, qPrintable(err));
        const int code = stopped.exitCode;
        QVERIFY2(code == 0 || code == 128 + SIGINT, qPrintable(QString::number(code) + u' ' + err));
        if (code != 0) {
            qInfo("stopped by the signal");
            QCOMPARE(err, QStringLiteral("contact-porter-cli: export interrupted, nothing was written\n"));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        } else {
            // Finished before the signal: the whole book.
            const QString page = format == u"html" ? file + u'/' + QFileInfo(file).fileName() : file;
            QFile written(page);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray text = written.readAll();
            QCOMPARE(text.count(format == u"html" ? "class=\"photo\"" : "BEGIN:VCARD"), 3 + kCards);
        }
    }

private:
    // The phone of kCards contacts, whose cache holds an earlier read of kSmallBook.
    void initPhone()
    {
        if (m_adb)
            return;
        m_adb = std::make_unique<androidtest::FakeAdb>();
        m_smallBook = m_sandbox->homePath() + QStringLiteral("/small.json");
        m_bigBook = m_sandbox->homePath() + QStringLiteral("/big.json");
        androidtest::generateBook(m_smallBook, kSmallBook, 0);
        androidtest::generateBook(m_bigBook, kCards, 0);
        m_cachePath = dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(kSerial);

        m_adb->addPhone(kSerial, m_smallBook);
        CliRun run = m_sandbox->run(readArguments());
        QVERIFY2(run.exitCode == 0, run.describe());
        m_smallCache = m_sandbox->homePath() + QStringLiteral("/small-cache.db");
        QVERIFY(QFile::copy(m_cachePath, m_smallCache));

        m_adb->removePhone(kSerial);
        m_adb->addPhone(kSerial, m_bigBook);
        QElapsedTimer clock;
        clock.start();
        run = m_sandbox->run(readArguments());
        m_readMs = clock.elapsed();
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(contactCountAt(m_cachePath), kCards);
        qInfo("a %d-contact phone read takes %lld ms", kCards, m_readMs);
    }

    [[nodiscard]] QStringList readArguments() const
    {
        return {QStringLiteral("android-read"), kSerial, QStringLiteral("--port"), QString::number(androidtest::freePort())};
    }

    [[nodiscard]] int contactCountAt(const QString &path) const
    {
        const CliRun run = m_sandbox->run({QStringLiteral("list"), path});
        return run.exitCode == 0 ? int(run.outLines().size()) : -1;
    }

    // What lies beside the cache besides the cache itself: staging files and journals.
    [[nodiscard]] QStringList besideTheCache() const
    {
        QStringList names = QFileInfo(m_cachePath).dir().entryList(QDir::Files | QDir::Hidden);
        names.removeAll(kSerial);
        return names;
    }

    void putSmallCache()
    {
        QFile::remove(m_cachePath);
        QVERIFY(QFile::copy(m_smallCache, m_cachePath));
        QFile::setPermissions(m_cachePath, QFile::ReadOwner | QFile::WriteOwner);
    }

private slots:
    void phoneReadKilled_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<double>("moment"); // of the whole read's time
        for (const double moment : {0.05, 0.3, 0.55, 0.8, 0.95, 0.99})
            QTest::addRow("signal %d at %.2f", SIGKILL, moment) << int(SIGKILL) << moment;
        for (const double moment : {0.5, 0.9})
            QTest::addRow("signal %d at %.2f", SIGINT, moment) << int(SIGINT) << moment;
    }

    // At every moment the cache is the earlier complete read or the new one, whole, readable
    // by every command; a stopped read says so and leaves nothing beside the cache.
    void phoneReadKilled()
    {
        QFETCH(int, signal);
        QFETCH(double, moment);
        initPhone();
        if (QTest::currentTestFailed())
            return;
        putSmallCache();

        const Stopped stopped = signalAfter(readArguments(), int(m_readMs * moment), signal);
        QVERIFY2(stopped.ended, "the read did not start or end");
        const QString &err = stopped.err;

        const int count = contactCountAt(m_cachePath);
        QVERIFY2(count == kSmallBook || count == kCards, qPrintable(QStringLiteral("%1 contacts, expected %2 or %3; %4")
                                                                         .arg(count)
                                                                         .arg(kSmallBook)
                                                                         .arg(kCards)
                                                                         .arg(err)));
        QCOMPARE(integrityCheck(m_cachePath), QStringLiteral("ok"));
        if (signal != SIGKILL && !stopped.finishedFirst && stopped.byHandler) {
            const int code = stopped.exitCode;
            QVERIFY2(code == 0 || code == 128 + signal, qPrintable(QString::number(code) + u' ' + err));
            if (code == 128 + signal) {
                QVERIFY2(err.contains(QStringLiteral("reading interrupted, the last complete read is kept")), qPrintable(err));
                QCOMPARE(count, kSmallBook);
            }
            QCOMPARE(besideTheCache(), QStringList());
        }
    }

    // A read killed while it wrote leaves its staging file; the next read of the phone removes
    // it (its process is gone), and only the cache remains.
    void killedReadIsClearedByTheNext()
    {
        initPhone();
        if (QTest::currentTestFailed())
            return;
        putSmallCache();
        const std::unique_ptr<QProcess> process = m_sandbox->start(readArguments());
        QVERIFY(process->waitForStarted(30000));
        QTRY_VERIFY_WITH_TIMEOUT(!besideTheCache().isEmpty() || process->state() == QProcess::NotRunning, 60000);
        QTest::qWait(int(m_readMs / 4)); // well into the contacts
        QVERIFY2(process->state() == QProcess::Running, "the read ended before it could be killed");
        const qint64 pid = process->processId();
        ::kill(pid_t(pid), SIGKILL);
        QVERIFY(process->waitForFinished(30000));
        const QStringList left = besideTheCache();
        QVERIFY2(left.contains(kSerial + QStringLiteral(".reading-%1").arg(pid)), qPrintable(left.join(u' ')));
        QCOMPARE(contactCountAt(m_cachePath), kSmallBook);

        m_adb->removePhone(kSerial);
        m_adb->addPhone(kSerial, m_smallBook);
        const CliRun run = m_sandbox->run(readArguments());
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(besideTheCache(), QStringList());
        QCOMPARE(contactCountAt(m_cachePath), kSmallBook);
        m_adb->removePhone(kSerial);
        m_adb->addPhone(kSerial, m_bigBook);
    }

private:
    std::unique_ptr<androidtest::FakeAdb> m_adb;
    QString m_smallBook;
    QString m_bigBook;
    QString m_cachePath;
    QString m_smallCache; // the cache of a read of the small book
    qint64 m_readMs = 0;
};

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cli_interrupt.moc"
