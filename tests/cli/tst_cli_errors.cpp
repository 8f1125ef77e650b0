// Every failure: one line on stderr, nothing on stdout, exit 2 for usage errors, 1 otherwise.
#include "core/localdb/Sqlite3DB.h"
#include "CliTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

#include <sqlite3.h>
#include <unistd.h>

using namespace clitest;

namespace {

// Returns the SHA-256 of the whole file, or an empty array if it cannot be opened. A file that
// stays missing therefore compares equal to itself.
QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// One sandbox and one set of odd files serve every slot, built once in initTestCase.
class TestCliErrors final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QTemporaryDir m_files; // files outside the local database folder
    // Tokens such as "@junk" stand in data rows for paths known only once initTestCase has run;
    // failures() swaps them in.
    QMap<QString, QString> m_placeholders;

private slots:
    // Qt Test runs this once before all slots; every later slot reads "alpha" and these files.
    void initTestCase()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        sample::build(m_sandbox->dbPath(QStringLiteral("alpha")));

        const QString junk = m_files.filePath(QStringLiteral("notes.db"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' cannot start with SQLite's file header.
        file.write(QByteArray(4096, 'x'));
        file.close();

        // A real SQLite file of some other program, with a table named like ours.
        const QString foreign = m_files.filePath(QStringLiteral("other-app.db"));
        Sqlite3DB db;
        db.openThrow(foreign, Sqlite3DB::OpenReadWrite | Sqlite3DB::OpenCreate);
        // A valid SQLite file with a table named "contact", so only a deeper check can tell it is
        // not a contact database.
        db.executeThrow(Sqlite3Sql("create table contact(name text, phone text)"));
        db.executeThrow(Sqlite3Sql("insert into contact values('x','1')"));
        db.close();

        const QString folder = m_files.filePath(QStringLiteral("folder.db"));
        // A directory whose name ends in ".db".
        QVERIFY(QDir().mkpath(folder));

        const QString alphaLink = m_files.filePath(QStringLiteral("alpha-link.db"));
        // ::link makes a hard link, a second path to the same file. Comparing path strings alone
        // cannot show that a copy would go into itself.
        QVERIFY(::link(QFile::encodeName(m_sandbox->dbPath(QStringLiteral("alpha"))).constData(),
                       QFile::encodeName(alphaLink).constData()) == 0);

        m_placeholders = {{QStringLiteral("@junk"), junk},
                          {QStringLiteral("@alphaLink"), alphaLink},
                          {QStringLiteral("@foreign"), foreign},
                          {QStringLiteral("@folder"), folder},
                          {QStringLiteral("@alphaPath"), m_sandbox->dbPath(QStringLiteral("alpha"))},
                          {QStringLiteral("@missingPath"), m_files.filePath(QStringLiteral("gone/none.db"))}};
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void failures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // Turns UTF-8 literals into a QStringList for the rows below.
        auto args = [](std::initializer_list<const char *> list) {
            QStringList result;
            for (const char *a : list)
                result.append(QString::fromUtf8(a));
            return result;
        };

        // Usage errors.
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("missing command");
        QTest::newRow("unknown command") << args({"frobnicate", "alpha"}) << 2 << QStringLiteral("unknown command 'frobnicate'");
        // An option before any command is read as the command name.
        QTest::newRow("unknown top-level option") << args({"--verbose"}) << 2 << QStringLiteral("unknown command '--verbose'");
        QTest::newRow("list without DB") << args({"list"}) << 2 << QStringLiteral("list: missing argument DB");
        QTest::newRow("show without ID") << args({"show", "alpha"}) << 2 << QStringLiteral("show: missing argument ID");
        QTest::newRow("copy without DST") << args({"copy", "alpha"}) << 2 << QStringLiteral("copy: missing argument DST");
        QTest::newRow("extra argument") << args({"groups", "alpha", "beta"}) << 2 << QStringLiteral("unexpected argument 'beta'");
        QTest::newRow("unknown option") << args({"list", "alpha", "--colour"}) << 2 << QStringLiteral("colour");
        QTest::newRow("option without value") << args({"list", "alpha", "--group"}) << 2 << QStringLiteral("--group");
        QTest::newRow("option given twice") << args({"list", "alpha", "--group", "a", "--group", "b"}) << 2
                                            << QStringLiteral("more than once");
        QTest::newRow("id not a number") << args({"show", "alpha", "seven"}) << 2 << QStringLiteral("invalid contact id 'seven'");
        // Zero is refused as a usage error (exit 2) before any contact is looked up.
        QTest::newRow("id zero") << args({"show", "alpha", "0"}) << 2 << QStringLiteral("invalid contact id '0'");
        QTest::newRow("unsafe DB name") << args({"list", ".hidden"}) << 2 << QStringLiteral("invalid database name");
        // "alpha" given by name and by full path must be recognised as one database.
        QTest::newRow("copy into itself") << args({"copy", "alpha", "@alphaPath"}) << 2 << QStringLiteral("same database");

        // Failures.
        QTest::newRow("missing DB name") << args({"list", "nosuch"}) << 1 << QStringLiteral("no local database named 'nosuch'");
        QTest::newRow("missing DB path") << args({"groups", "@missingPath"}) << 1 << QStringLiteral("does not exist");
        QTest::newRow("missing copy target") << args({"copy", "alpha", "nosuch"}) << 1 << QStringLiteral("'nosuch'");
        QTest::newRow("text file named .db") << args({"list", "@junk"}) << 1 << QStringLiteral("is not a contact database");
        QTest::newRow("other program's SQLite file") << args({"show", "@foreign", "1"}) << 1
                                                     << QStringLiteral("is not a contact database");
        QTest::newRow("folder named .db") << args({"list", "@folder"}) << 1 << QStringLiteral("is not a file");
        // A hard link counts as a usage error (exit 2), like the plain path.
        QTest::newRow("copy into a hard link of itself") << args({"copy", "alpha", "@alphaLink"}) << 2
                                                         << QStringLiteral("are the same database");
        // The phone is never asked: the target is refused first.
        QTest::newRow("android-read over a text file") << args({"android-read", "NO-PHONE", "--db", "@junk"}) << 1
                                                       << QStringLiteral("is not a contact database");
        QTest::newRow("android-read over a folder") << args({"android-read", "NO-PHONE", "--db", "@folder"}) << 1
                                                    << QStringLiteral("is not a file");
        QTest::newRow("unknown contact id") << args({"show", "alpha", "99999"}) << 1 << QStringLiteral("no contact with id 99999");
        QTest::newRow("unknown group") << args({"list", "alpha", "--group", "Nobody"}) << 1 << QStringLiteral("no group named 'Nobody'");
        // --json does not turn errors into JSON: stdout stays empty and stderr has the same line.
        QTest::newRow("errors are reported for --json too") << args({"show", "alpha", "99999", "--json"}) << 1
                                                            << QStringLiteral("no contact with id 99999");
    }

    // Each row must give no crash, its exit code, empty stdout, and exactly one stderr line with
    // the prefix and the expected fragment.
    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        // value(argument, argument) leaves every argument that is not a token as it is.
        for (QString &argument : arguments)
            argument = m_placeholders.value(argument, argument);
        // The digest is taken before every row, so any command that writes to the foreign file
        // fails the check below.
        const QByteArray foreignBefore = fileDigest(m_placeholders.value(QStringLiteral("@foreign")));

        const CliRun run = m_sandbox->run(arguments);
        QVERIFY2(!run.crashed, run.describe());
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.out.isEmpty(), run.describe());
        const QString err = run.errText();
        QVERIFY2(err.startsWith(QStringLiteral("contact-porter-cli: ")), run.describe());
        QVERIFY2(err.endsWith(u'\n') && err.count(u'\n') == 1, run.describe());
        QVERIFY2(err.contains(message), run.describe());
        // Looking at a foreign file must not change it.
        QCOMPARE(fileDigest(m_placeholders.value(QStringLiteral("@foreign"))), foreignBefore);
    }

    // A write cut short leaves a hot journal beside the file. The data is intact and SQLite
    // rolls the journal back on the next open with write access: every command must read the
    // file as it was before that write, never call it "not a contact database".
    void interruptedWriteIsRecovered()
    {
        // The source is built outside the database folder; only the damaged copy "cut" sits inside
        // it.
        const QString source = m_files.filePath(QStringLiteral("cut-source.db"));
        sample::build(source);
        const QString cut = m_sandbox->dbPath(QStringLiteral("cut"));
        {
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(source).constData(), &db), SQLITE_OK);
            auto exec = [db](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); };
            // A tiny page cache makes the changes spill into the file before the commit.
            QCOMPARE(exec("pragma cache_size=2; begin; delete from data; delete from contact;"), SQLITE_OK);
            // 3000 rows of 200 random bytes, about 600 KB, cannot fit a two-page cache, so dirty
            // pages reach the file before commit.
            QCOMPARE(exec("create table filler(x); with recursive n(i) as (select 1 union all select i+1 from n "
                          "where i<3000) insert into filler select randomblob(200) from n;"),
                     SQLITE_OK);
            // The "-journal" file shows SQLite is in rollback-journal mode and mid-transaction.
            QVERIFY(QFile::exists(source + QStringLiteral("-journal")));
            // The files as a killed program leaves them: the file mid-write and its journal.
            QVERIFY(QFile::copy(source, cut));
            QVERIFY(QFile::copy(source + QStringLiteral("-journal"), cut + QStringLiteral("-journal")));
            // The source's own transaction is rolled back; only the copied pair stays mid-write.
            QCOMPARE(exec("rollback"), SQLITE_OK);
            sqlite3_close(db);
        }
        const CliRun run = m_sandbox->run({QStringLiteral("list"), QStringLiteral("cut")});
        QVERIFY2(run.exitCode == 0, run.describe());
        // Three lines are the three sample contacts, that is, the state before the deletes.
        QCOMPARE(run.outText().count(u'\n'), 3);
        // The journal is gone once list has opened the file with write access and rolled it back.
        QVERIFY(!QFile::exists(cut + QStringLiteral("-journal")));
        const CliRun dbs = m_sandbox->run({QStringLiteral("dbs")});
        // dbs must also count the recovered file as a contact database with 3 contacts.
        QVERIFY2(dbs.exitCode == 0 && dbs.outText().contains(QStringLiteral("cut\t3")), dbs.describe());
    }

    // A file another program holds locked is busy, not broken.
    void lockedDatabaseIsInUse()
    {
        const QString path = m_sandbox->dbPath(QStringLiteral("alpha"));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // An exclusive transaction locks readers out too, so even "list" cannot read the file.
        QCOMPARE(sqlite3_exec(db, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        const CliRun run = m_sandbox->run({QStringLiteral("list"), QStringLiteral("alpha")});
        // The lock is released before any check, so a failing QCOMPARE does not leave the file
        // held for later slots.
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(QStringLiteral("in use by another program")), run.describe());
        // A busy file must not be reported as a non-database.
        QVERIFY2(!run.errText().contains(QStringLiteral("not a contact database")), run.describe());
    }

    // Another program holds a write lock for longer than a write waits: the command says the
    // database is in use and to try again, and leaves it as it was.
    void databaseHeldWhileWriting()
    {
        const QString path = m_sandbox->dbPath(QStringLiteral("held"));
        sample::build(path);
        const QString cards = m_files.filePath(QStringLiteral("one.vcf"));
        QFile file(cards);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Moss;Cid;;;\r\nTEL:+1 555 0100\r\nEND:VCARD\r\n");
        file.close();
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        // Others may still read (the command opens and checks the file); no one may write.
        QCOMPARE(sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr), SQLITE_OK);
        // The write has to wait on the held lock and give up; the wait time comes from the
        // command.
        const CliRun run = m_sandbox->run({QStringLiteral("import"), cards, QStringLiteral("held")});
        sqlite3_exec(db, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(run.errText(), QStringLiteral("contact-porter-cli: import failed, nothing was imported: the database is "
                                               "in use by another program — try again when it has finished\n"));
        const CliRun list = m_sandbox->run({QStringLiteral("list"), QStringLiteral("held")});
        // Still three contacts: the card for Moss was not added.
        QCOMPARE(list.outLines().size(), 3);
    }

    void missingDatabaseIsNotCreated()
    {
        // A missing name is a failure, and reading it must not create an empty file.
        const CliRun byName = m_sandbox->run({QStringLiteral("list"), QStringLiteral("ghost")});
        QCOMPARE(byName.exitCode, 1);
        QVERIFY(!QFile::exists(m_sandbox->dbPath(QStringLiteral("ghost"))));

        const QString path = m_files.filePath(QStringLiteral("ghost.db"));
        // The same holds for a missing copy destination given as a path.
        const CliRun byPath = m_sandbox->run({QStringLiteral("copy"), QStringLiteral("alpha"), path});
        QCOMPARE(byPath.exitCode, 1);
        QVERIFY(!QFile::exists(path));
    }
};

// Generates main() without a GUI application object.
QTEST_GUILESS_MAIN(TestCliErrors)
#include "tst_cli_errors.moc"
