// create: a new empty database in the local database folder, never over an existing one,
// never outside the folder.
#include "core/localdb/LocalDb.h"
#include "CliTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QTest>

using namespace clitest;

// Every slot gets a fresh sandbox from init, discarded again by cleanup.
class TestCliCreate final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;

private slots:
    void init() { m_sandbox = std::make_unique<CliSandbox>(); }
    void cleanup() { m_sandbox.reset(); }

    void createsAnEmptyDatabase()
    {
        // A name with spaces, a digit and a non-ASCII letter is accepted and used as the file name
        // unchanged.
        const QString name = QString::fromUtf8("Adressbuch Müller 2");
        const CliRun run = m_sandbox->run({QStringLiteral("create"), name});
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.describe());
        const QString path = m_sandbox->dbPath(name);
        // On success the text output names the full path of the new file.
        QVERIFY2(run.outText().contains(path), run.out);

        LocalDb db(path);
        QVERIFY(db.searchContacts(0, QString()).isEmpty());
        QVERIFY(db.listGroups().isEmpty());
        db.close();
        // The new file must be writable by its owner, since later commands write into it.
        QVERIFY(QFile::permissions(path) & QFile::WriteUser);
        // Nothing else is left behind in the folder (no half-made files).
        QCOMPARE(QDir(m_sandbox->dbFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{name + QStringLiteral(".db")});

        const CliRun dbs = m_sandbox->run({QStringLiteral("dbs")});
        // The new database is listed with a contact count of 0.
        QCOMPARE(dbs.outLines(), QStringList{name + QStringLiteral("\t0")});
    }

    void createJsonNamesTheFile()
    {
        const CliRun run = m_sandbox->run({QStringLiteral("create"), QStringLiteral("scripted"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        QCOMPARE(run.json()[QStringLiteral("name")].toString(), QStringLiteral("scripted"));
        // With --json the reply carries the bare name and the full path inside the database
        // folder.
        QCOMPARE(run.json()[QStringLiteral("path")].toString(), m_sandbox->dbPath(QStringLiteral("scripted")));
        QVERIFY(QFile::exists(m_sandbox->dbPath(QStringLiteral("scripted"))));
    }

    void refusesToReplaceAnExistingDatabase()
    {
        // A real database with three contacts stands under the name about to be refused.
        const QString path = m_sandbox->dbPath(QStringLiteral("alpha"));
        sample::build(path);
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        const CliRun run = m_sandbox->run({QStringLiteral("create"), QStringLiteral("alpha")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(QStringLiteral("already exists")), run.describe());
        QCOMPARE(run.errText().count(u'\n'), 1);

        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        // Comparing the bytes shows the file was not rewritten, not only that its contacts
        // survived.
        QCOMPARE(after.readAll(), bytes);
        QCOMPARE(LocalDb(path).searchContacts(0, QString()).size(), 3);
    }

    void refusesAFileOfAnyKindUnderTheName()
    {
        // Not a database, but still the user's file.
        const QString path = m_sandbox->dbPath(QStringLiteral("notes"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();

        // An existing file is a failure (exit 1), not a usage error, whatever the file contains.
        const CliRun run = m_sandbox->run({QStringLiteral("create"), QStringLiteral("notes")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("keep me"));
    }

    // Each row gives a rejected name and a fragment the error must quote, such as the offending
    // character or sequence.
    void refusesUnsafeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        QTest::newRow("empty") << QString() << QStringLiteral("empty");
        QTest::newRow("parent folder") << QStringLiteral("../evil") << QStringLiteral("'/'");
        QTest::newRow("two levels up") << QStringLiteral("../../evil") << QStringLiteral("'/'");
        QTest::newRow("sub-folder") << QStringLiteral("a/b") << QStringLiteral("'/'");
        QTest::newRow("absolute") << QStringLiteral("/tmp/evil") << QStringLiteral("'/'");
        QTest::newRow("backslash") << QStringLiteral("..\\evil") << QStringLiteral("'\\'");
        QTest::newRow("dot dot alone") << QStringLiteral("..") << QStringLiteral("'..'");
        QTest::newRow("dot dot inside") << QStringLiteral("a..b") << QStringLiteral("'..'");
        QTest::newRow("hidden") << QStringLiteral(".hidden") << QStringLiteral("'.'");
        QTest::newRow("dot alone") << QStringLiteral(".") << QStringLiteral("'.'");
        QTest::newRow("line break") << QStringLiteral("two\nlines") << QStringLiteral("control");
        QTest::newRow("suffix given") << QStringLiteral("work.db") << QStringLiteral("without .db");
    }

    // Rejected names are usage errors (exit 2) with one prefixed stderr line.
    void refusesUnsafeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);

        const QStringList filesBefore = filesUnder(m_sandbox->homePath());
        const CliRun run = m_sandbox->run({QStringLiteral("create"), name});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.errText().startsWith(QStringLiteral("contact-porter-cli: invalid database name")), run.describe());
        QVERIFY2(run.errText().contains(message), run.describe());
        QCOMPARE(run.errText().count(u'\n'), 1);
        // The file list under the sandbox home must be unchanged, so nothing was created anywhere
        // in the tree.
        QCOMPARE(filesUnder(m_sandbox->homePath()), filesBefore);
        // Also checks two places outside the database folder that the parent-folder and absolute
        // rows point toward.
        QVERIFY(!QFile::exists(QDir(m_sandbox->homePath()).filePath(QStringLiteral("evil.db"))));
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/evil.db")));
    }
};

// Generates main() without a GUI application object.
QTEST_GUILESS_MAIN(TestCliCreate)
#include "tst_cli_create.moc"
