// itunes-list and itunes-import, driven as a script would: the real binary, a private data home.
#include "core/localdb/LocalDb.h"
#include "core/model/EntityColumns.h"
#include "core/model/EntityType.h"
#include "CliTestSupport.h"
#include "tests/itunes/BackupFixture.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using clitest::CliRun;
using clitest::CliSandbox;

// Lets QFETCH carry the layout enum through test data.
Q_DECLARE_METATYPE(backupfixture::Layout)

namespace {

// Backup folder name used by the tests: 40 lowercase hex characters.
const QString kHex = QStringLiteral("0123456789abcdef0123456789abcdef01234567");
// Display name the import builds from person 1's prefix, first, middle, last and suffix in
// everyFieldBookSql.
const QString kZoe = QStringLiteral("Dr. Zoë M Ångström Jr.");

// Default backup root under the sandbox's private home, where itunes-list looks when no --dir is
// given.
QString backupRoot(const CliSandbox &sandbox)
{
    return sandbox.homePath() + QStringLiteral("/Apple Computer/MobileSync/Backup");
}

} // namespace

class TestCliItunes final : public QObject
{
    Q_OBJECT

private slots:
    void listsTheDefaultFolder()
    {
        CliSandbox sandbox;
        // No backup made yet: an empty list, not an error.
        CliRun run = sandbox.run({QStringLiteral("itunes-list")});
        QVERIFY2(run.exitCode == 0, run.describe());
        QVERIFY(run.out.isEmpty());

        QVERIFY(backupfixture::writeBackup(backupRoot(sandbox) + u'/' + kHex, QString(), QString()));
        run = sandbox.run({QStringLiteral("itunes-list")});
        QVERIFY2(run.exitCode == 0, run.describe());
        // One tab-separated line per backup: folder, device name, last backup in UTC (the
        // fixture's 700000000 seconds after 2001-01-01) and encryption state.
        QCOMPARE(run.outLines(), QStringList{backupRoot(sandbox) + u'/' + kHex
                                             + QStringLiteral("\tAnna's iPhone\t2023-03-08T20:26:40Z\tnot encrypted")});
    }

    // One encrypted backup with binary plists and no last backup date, one default. Results are
    // keyed by device name, so their order does not matter.
    void listsAnotherFolderAsJson()
    {
        CliSandbox sandbox;
        QTemporaryDir root;
        backupfixture::Options encrypted;
        encrypted.encrypted = true;
        encrypted.plistFormat = backupfixture::PlistFormat::Binary;
        encrypted.deviceName = QStringLiteral("Bob's iPhone");
        encrypted.lastBackup = -1;
        QVERIFY(backupfixture::writeBackup(root.filePath(QStringLiteral("b")), QString(), QString(), encrypted));
        QVERIFY(backupfixture::writeBackup(root.filePath(QStringLiteral("a")), QString(), QString()));

        const CliRun run = sandbox.run({QStringLiteral("itunes-list"), QStringLiteral("--dir"), root.path(), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        QCOMPARE(run.json().value(QStringLiteral("root")).toString(), root.path());
        const QJsonArray backups = run.json().value(QStringLiteral("backups")).toArray();
        QCOMPARE(backups.size(), 2);
        QMap<QString, QJsonObject> byName;
        for (const QJsonValue &b : backups)
            byName.insert(b.toObject().value(QStringLiteral("deviceName")).toString(), b.toObject());
        const QJsonObject anna = byName.value(QStringLiteral("Anna's iPhone"));
        QCOMPARE(anna.value(QStringLiteral("folder")).toString(), root.filePath(QStringLiteral("a")));
        // The default of true makes a missing "encrypted" key fail the check.
        QCOMPARE(anna.value(QStringLiteral("encrypted")).toBool(true), false);
        QCOMPARE(anna.value(QStringLiteral("lastBackup")).toString(), QStringLiteral("2023-03-08T20:26:40Z"));
        QCOMPARE(anna.value(QStringLiteral("hasContacts")).toBool(), true);
        const QJsonObject bob = byName.value(QStringLiteral("Bob's iPhone"));
        QCOMPARE(bob.value(QStringLiteral("encrypted")).toBool(), true);
        // With no Last Backup Date in Info.plist the key is left out, not written empty.
        QVERIFY(!bob.contains(QStringLiteral("lastBackup")));
    }

    void listOfAMissingFolderFails()
    {
        CliSandbox sandbox;
        const CliRun run = sandbox.run({QStringLiteral("itunes-list"), QStringLiteral("--dir"), QStringLiteral("/nonexistent/backups")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        // Exactly one line on stderr: the error message and nothing else.
        QCOMPARE(run.errText().count(u'\n'), 1);
        QVERIFY2(run.errText().contains(QStringLiteral("/nonexistent/backups is not a folder")), run.describe());
    }

    void importsEveryLayoutAndLeavesTheBackupAlone_data()
    {
        QTest::addColumn<backupfixture::Layout>("layout");
        QTest::newRow("iOS 10+ hashed") << backupfixture::Layout::Hashed;
        QTest::newRow("flat") << backupfixture::Layout::Flat;
        QTest::newRow("mddata") << backupfixture::Layout::Mddata;
    }

    // Runs the import twice on a fresh database. The first run adds persons 1 to 4, since the
    // orphan items of record 77 make no contact; the second finds all four again and merges them.
    // The backup's fingerprint must not change.
    void importsEveryLayoutAndLeavesTheBackupAlone()
    {
        QFETCH(backupfixture::Layout, layout);
        CliSandbox sandbox;
        QTemporaryDir dir;
        const QString folder = dir.filePath(kHex);
        backupfixture::Options options;
        options.layout = layout;
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::everyFieldBookSql(), backupfixture::everyFieldImagesSql(), options));
        // Taken before any import, so files created while reading the backup would show up too.
        const auto before = backupfixture::fingerprint(folder);
        sandbox.createDb(sandbox.dbPath(QStringLiteral("phone")));

        CliRun run = sandbox.run({QStringLiteral("itunes-import"), folder, QStringLiteral("phone")});
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(run.outText(), QStringLiteral("4 imported, 0 merged\n"));
        run = sandbox.run({QStringLiteral("itunes-import"), folder, QStringLiteral("phone"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        QCOMPARE(run.json().value(QStringLiteral("imported")).toInt(-1), 0);
        QCOMPARE(run.json().value(QStringLiteral("merged")).toInt(), 4);
        QCOMPARE(run.json().value(QStringLiteral("folder")).toString(), folder);
        QCOMPARE(backupfixture::fingerprint(folder), before);

        LocalDb db(sandbox.dbPath(QStringLiteral("phone")));
        const Contact zoe = db.loadContact(db.findContactIdByName(kZoe));
        QCOMPARE(zoe.entities(pim::ENTITY_PHONE).size(), 5);
        // The second stored phone is labelled OtherFAX, which the import stores as label code 13.
        QCOMPARE(zoe.entities(pim::ENTITY_PHONE).at(1).text(pim::phone::Label), QStringLiteral("13"));
        QCOMPARE(zoe.entities(pim::ENTITY_POSTAL).first().text(pim::postal::City), QStringLiteral("Köln"));
        // Person 1's birthday, -631152000 seconds from 2001-01-01, lands on 1981-01-01.
        QCOMPARE(zoe.entities(pim::ENTITY_EVENT).first().text(pim::event::Date), QStringLiteral("1981-01-01"));
        QCOMPARE(db.loadPhotoBytes(zoe.id()), backupfixture::everyFieldPicture());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // Usage errors exit with 2, every refusal of the backup with 1; each message is matched as
        // a substring of stderr.
        QTest::newRow("encrypted") << QStringLiteral("encrypted") << 1 << QStringLiteral("is encrypted. Make the backup again without encryption (or decrypt it first)");
        QTest::newRow("not a backup") << QStringLiteral("empty") << 1 << QStringLiteral("itunes-import: Can not find 31bb7ba8914766d4ba40d6dfb6113c8b614be442.");
        QTest::newRow("damaged") << QStringLiteral("damaged") << 1 << QStringLiteral("itunes-import failed, nothing was imported: file is not a database");
        QTest::newRow("missing database") << QStringLiteral("no db") << 1 << QStringLiteral("nowhere");
        QTest::newRow("missing argument") << QStringLiteral("usage") << 2 << QStringLiteral("DB");
    }

    // Builds the case's backup: the default hashed layout with two people, or only an empty folder
    // for "empty". It then runs itunes-import with the database name the case asks for and checks
    // the exit code, the error text, an untouched backup and an empty target database.
    void refusals()
    {
        QFETCH(QString, what);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        CliSandbox sandbox;
        QTemporaryDir dir;
        const QString folder = dir.filePath(kHex);
        backupfixture::Options options;
        options.encrypted = what == u"encrypted";
        if (what != u"empty")
            QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(2), QString(), options));
        else
            QVERIFY(QDir().mkpath(folder));
        // Writing 100 bytes over the start of the book in the hashed layout destroys the SQLite
        // header, so opening it reports "file is not a database".
        if (what == u"damaged") {
            QFile book(folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442"));
            QVERIFY(book.open(QIODevice::ReadWrite));
            book.write(QByteArray(100, 'x'));
        }
        // Taken after the damage, so only the import itself must leave the files unchanged.
        const auto before = backupfixture::fingerprint(folder);
        sandbox.createDb(sandbox.dbPath(QStringLiteral("phone")));
        QStringList arguments{QStringLiteral("itunes-import"), folder};
        // "nowhere" names a database that was never created; "usage" gives no database name at
        // all.
        if (what == u"no db")
            arguments << QStringLiteral("nowhere");
        else if (what != u"usage")
            arguments << QStringLiteral("phone");

        const CliRun run = sandbox.run(arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.errText().contains(message), run.describe());
        if (exitCode == 1)
            QCOMPARE(run.errText().count(u'\n'), 1);
        QCOMPARE(backupfixture::fingerprint(folder), before);
        LocalDb db(sandbox.dbPath(QStringLiteral("phone")));
        // Every refusal must leave the target database with no contacts.
        QVERIFY(db.searchContacts(0, QString()).isEmpty());
    }

    // Checks that top-level help names both commands and that itunes-import's own help shows the
    // FOLDER argument and exits with 0.
    void helpNamesBothCommands()
    {
        CliSandbox sandbox;
        const CliRun run = sandbox.run({QStringLiteral("--help")});
        QVERIFY(run.outText().contains(QStringLiteral("itunes-list")));
        QVERIFY(run.outText().contains(QStringLiteral("itunes-import")));
        const CliRun help = sandbox.run({QStringLiteral("itunes-import"), QStringLiteral("--help")});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.outText().contains(QStringLiteral("FOLDER")));
    }
};

QTEST_GUILESS_MAIN(TestCliItunes)
#include "tst_cli_itunes.moc"
