// Writes cut short, at a spread of moments: a 20k-contact import and a copy killed outright
// (SIGKILL) or stopped (SIGINT, SIGTERM). Afterwards every command opens the database, SQLite
// finds it intact, and it holds exactly the contacts of before or of after the write; a stopped
// command rolls back, says so and leaves no journal.
#include "core/localdb/LocalDb.h"
#include "CliTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sqlite3.h>

using namespace clitest;

namespace {

constexpr int kCards = 20000;

QString integrity(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    } else {
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return result;
}

} // namespace

class TestCliInterrupt final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QString m_cards;      // a vCard file of kCards people
    QString m_base;       // the database before: the three sample contacts
    QString m_full;       // the same after the whole import
    qint64 m_importMs = 0;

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

    // After whatever happened: readable by every command, intact, before or after.
    void checkDatabase(const QString &name, int before, int after)
    {
        const int count = contactCount(name);
        QVERIFY2(count == before || count == after,
                 qPrintable(QStringLiteral("%1 contacts, expected %2 or %3").arg(count).arg(before).arg(after)));
        const CliRun dbs = m_sandbox->run({QStringLiteral("dbs")});
        QVERIFY2(dbs.exitCode == 0 && dbs.outText().contains(name + u'\t' + QString::number(count)), dbs.describe());
        QCOMPARE(integrity(m_sandbox->dbPath(name)), QStringLiteral("ok"));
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

        const std::unique_ptr<QProcess> process = m_sandbox->start(arguments);
        QVERIFY(process->waitForStarted(30000));
        QTest::qWait(int(m_importMs * moment));
        const bool finishedFirst = process->state() == QProcess::NotRunning;
        if (!finishedFirst)
            ::kill(pid_t(process->processId()), signal);
        // waitForFinished() is false for a process already seen to end.
        QVERIFY(finishedFirst || process->waitForFinished(120000));
        const QString err = QString::fromUtf8(process->readAllStandardError());

        // On a slow machine the signal can come before the program has set up its handlers;
        // then it ends as the signal's default does, like a kill.
        const bool stoppedByHandler = process->exitStatus() == QProcess::NormalExit;
        if (signal != SIGKILL && !finishedFirst && stoppedByHandler) {
            // Stopped: it rolled back and said so, or it had finished; no journal either way.
            const int code = process->exitCode();
            QVERIFY2(code == 0 || code == 128 + signal, qPrintable(QString::number(code) + u' ' + err));
            if (code != 0)
                QVERIFY2(err.contains(QStringLiteral("interrupted")), qPrintable(err));
            QVERIFY(!QFile::exists(m_sandbox->dbPath(target) + QStringLiteral("-journal")));
            if (code == 128 + signal)
                QCOMPARE(contactCount(target), 3);
        }
        checkDatabase(target, 3, 3 + kCards);
    }
};

QTEST_GUILESS_MAIN(TestCliInterrupt)
#include "tst_cli_interrupt.moc"
