// Every failure: one line on stderr, nothing on stdout, exit 2 for usage errors, 1 otherwise.
#include "core/localdb/Sqlite3DB.h"
#include "CliTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace clitest;

namespace {

QByteArray fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class TestCliErrors final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QTemporaryDir m_files; // files outside the local database folder
    QMap<QString, QString> m_placeholders;

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        sample::build(m_sandbox->dbPath(QStringLiteral("alpha")));

        const QString junk = m_files.filePath(QStringLiteral("notes.db"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();

        // A real SQLite file of some other program, with a table named like ours.
        const QString foreign = m_files.filePath(QStringLiteral("other-app.db"));
        Sqlite3DB db;
        db.openThrow(foreign, Sqlite3DB::OpenReadWrite | Sqlite3DB::OpenCreate);
        db.executeThrow(Sqlite3Sql("create table contact(name text, phone text)"));
        db.executeThrow(Sqlite3Sql("insert into contact values('x','1')"));
        db.close();

        const QString folder = m_files.filePath(QStringLiteral("folder.db"));
        QVERIFY(QDir().mkpath(folder));

        m_placeholders = {{QStringLiteral("@junk"), junk},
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

        auto args = [](std::initializer_list<const char *> list) {
            QStringList result;
            for (const char *a : list)
                result.append(QString::fromUtf8(a));
            return result;
        };

        // Usage errors.
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("missing command");
        QTest::newRow("unknown command") << args({"frobnicate", "alpha"}) << 2 << QStringLiteral("unknown command 'frobnicate'");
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
        QTest::newRow("id zero") << args({"show", "alpha", "0"}) << 2 << QStringLiteral("invalid contact id '0'");
        QTest::newRow("unsafe DB name") << args({"list", ".hidden"}) << 2 << QStringLiteral("invalid database name");
        QTest::newRow("copy into itself") << args({"copy", "alpha", "@alphaPath"}) << 2 << QStringLiteral("same database");

        // Failures.
        QTest::newRow("missing DB name") << args({"list", "nosuch"}) << 1 << QStringLiteral("no local database named 'nosuch'");
        QTest::newRow("missing DB path") << args({"groups", "@missingPath"}) << 1 << QStringLiteral("does not exist");
        QTest::newRow("missing copy target") << args({"copy", "alpha", "nosuch"}) << 1 << QStringLiteral("'nosuch'");
        QTest::newRow("text file named .db") << args({"list", "@junk"}) << 1 << QStringLiteral("is not a contact database");
        QTest::newRow("other program's SQLite file") << args({"show", "@foreign", "1"}) << 1
                                                     << QStringLiteral("is not a contact database");
        QTest::newRow("folder named .db") << args({"list", "@folder"}) << 1 << QStringLiteral("is not a file");
        QTest::newRow("unknown contact id") << args({"show", "alpha", "99999"}) << 1 << QStringLiteral("no contact with id 99999");
        QTest::newRow("unknown group") << args({"list", "alpha", "--group", "Nobody"}) << 1 << QStringLiteral("no group named 'Nobody'");
        QTest::newRow("errors are reported for --json too") << args({"show", "alpha", "99999", "--json"}) << 1
                                                            << QStringLiteral("no contact with id 99999");
    }

    void failures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);

        for (QString &argument : arguments)
            argument = m_placeholders.value(argument, argument);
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

    void missingDatabaseIsNotCreated()
    {
        const CliRun byName = m_sandbox->run({QStringLiteral("list"), QStringLiteral("ghost")});
        QCOMPARE(byName.exitCode, 1);
        QVERIFY(!QFile::exists(m_sandbox->dbPath(QStringLiteral("ghost"))));

        const QString path = m_files.filePath(QStringLiteral("ghost.db"));
        const CliRun byPath = m_sandbox->run({QStringLiteral("copy"), QStringLiteral("alpha"), path});
        QCOMPARE(byPath.exitCode, 1);
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestCliErrors)
#include "tst_cli_errors.moc"
