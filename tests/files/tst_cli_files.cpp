// import and export on the command line, driven as a script would: the real binary.
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "files/import/CSVImport.h"
#include "files/import/VCardImport.h"
#include "CliTestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace clitest;

namespace {

// Root folder of the fixture files, taken from the QCP_FILES_DATA macro; every fixture path below
// is this root with a relative path appended.
const QString kData = QStringLiteral(QCP_FILES_DATA);

// Opens the database at dbPath on its own and returns the full name of each contact that
// searchContacts(0, empty text) gives, in that order. Tests use the list to count contacts and to
// compare a database before and after a run.
QStringList namesIn(const QString &dbPath)
{
    LocalDb db(dbPath);
    QStringList names;
    for (const Contact &c : db.searchContacts(0, QString()))
        names.append(c.fullName());
    return names;
}

// Flattens every phone into "name=number/label" and sorts the result, so two databases compare
// equal even when their contacts come back in a different order. For example, Bob with 555-0100
// labelled 1 gives "Bob=555-0100/1".
QStringList phonesOf(const QList<Contact> &contacts)
{
    QStringList phones;
    for (const Contact &c : contacts) {
        for (const Entity &phone : c.entities(pim::ENTITY_PHONE))
            phones.append(c.fullName() + u'=' + phone.text(pim::phone::Number) + u'/' + phone.text(pim::phone::Label));
    }
    phones.sort();
    return phones;
}

} // namespace

// Each test starts the command-line program through CliSandbox with the arguments a user would
// type. It then checks the exit code, stdout and stderr, and what ended up in the database files.
class TestCliFiles final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    // Path of the database named "book", which is created empty before every test. Most runs name
    // it as "book"; importCsv passes this full path instead, so both forms of the argument are
    // covered.
    QString m_db;

private slots:
    void init()
    {
        // init runs before each test function, so every test gets a new sandbox with a new empty
        // "book".
        m_sandbox = std::make_unique<CliSandbox>();
        m_db = m_sandbox->dbPath(QStringLiteral("book"));
        m_sandbox->createDb(m_db);
    }

    // Dropping the sandbox here means no database from one test is seen by the next.
    void cleanup() { m_sandbox.reset(); }

    // Importing the same file twice: the first run adds the three cards as new, and the second
    // finds each one already there and merges it. The book therefore holds three contacts, not
    // six.
    void importReportsNewAndMerged()
    {
        const QString file = kData + QStringLiteral("/vcard/import/v30_apple_groups.vcf");
        const CliRun first = m_sandbox->run({QStringLiteral("import"), file, QStringLiteral("book")});
        // describe() becomes the failure message, so a failing run shows what the program printed.
        QVERIFY2(first.exitCode == 0 && first.err.isEmpty(), first.describe());
        QCOMPARE(first.outLines(), QStringList{QStringLiteral("3 imported, 0 merged")});
        const CliRun second = m_sandbox->run({QStringLiteral("import"), file, QStringLiteral("book")});
        QCOMPARE(second.outLines(), QStringList{QStringLiteral("0 imported, 3 merged")});
        QCOMPARE(namesIn(m_db).size(), 3);
    }

    // A file with broken cards still exits 0. The good cards are imported and the broken ones are
    // reported.
    void importSkipsAndReportsBrokenCards()
    {
        const CliRun run = m_sandbox->run(
            {QStringLiteral("import"), kData + QStringLiteral("/vcard/import/many_cards_broken.vcf"), QStringLiteral("book"),
             QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, run.describe());
        // With --json the summary is a JSON object on stdout, read here through run.json().
        QCOMPARE(run.json().value(QStringLiteral("imported")).toInt(), 2);
        QCOMPARE(run.json().value(QStringLiteral("unreadable")).toInt(), 3);
        // There are four problems but only three unreadable cards. Problems and unreadable cards
        // are counted apart, so the two numbers need not match.
        QCOMPARE(run.json().value(QStringLiteral("problems")).toArray().size(), 4);
        // Each skipped card on its own stderr line, with the line it starts on.
        QCOMPARE(run.errText().count(QStringLiteral("import: skipped: card ")), 4);
        QVERIFY(run.errText().contains(u"line 13"));
    }

    // Text read in a guessed character set is imported and said to be so, naming the card.
    void importWarnsOfAGuessedCharacterSet()
    {
        const CliRun run = m_sandbox->run(
            {QStringLiteral("import"), kData + QStringLiteral("/vcard/import/no_charset_windows1252.vcf"),
             QStringLiteral("book"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(run.json().value(QStringLiteral("warnings")).toArray().size(), 1);
        // The whole of stderr is compared, so the card number, start line, list of fields and
        // assumed character set are all fixed. Any change to the wording of this warning fails
        // here.
        QCOMPARE(run.errText(), QStringLiteral("import: warning: card 1 (line 1): the text of N, FN, ORG is not UTF-8 and "
                                               "the card names no character set; it was read as Windows-1252\n"));
        // The accented name shows the Windows-1252 bytes were decoded into the right letters, not
        // just accepted.
        QVERIFY(namesIn(m_db).contains(QString::fromUtf8("José García")));
    }

    void importCsv()
    {
        // The database is given as a full path rather than a name, and the file is a Windows-1252
        // CSV.
        const CliRun run = m_sandbox->run(
            {QStringLiteral("import"), kData + QStringLiteral("/csv/import/outlook_windows1252.csv"), m_db});
        QVERIFY2(run.exitCode == 0, run.describe());
        // Only the two contacts are counted; the header line of the CSV is not imported as a
        // contact.
        QCOMPARE(run.outLines(), QStringList{QStringLiteral("2 imported, 0 merged")});
        QVERIFY(namesIn(m_db).contains(QString::fromUtf8("M. François Lefèvre")));
    }

    // Each row holds a file the importer must refuse, plus a piece of text the error message must
    // contain.
    void refusedFileLeavesTheDatabase_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("text named .vcf") << kData + QStringLiteral("/vcard/refused/plain_text.vcf") << QStringLiteral("not a vCard file");
        QTest::newRow("foreign CSV") << kData + QStringLiteral("/csv/refused/unknown_columns.csv") << QStringLiteral("not a contacts CSV file");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/book.vcf") << QStringLiteral("Cannot read");
    }

    void refusedFileLeavesTheDatabase()
    {
        QFETCH(QString, file);
        QFETCH(QString, message);
        // A filled database is built so the test can show that a refused import leaves existing
        // contacts in place, which an empty book could not show.
        sample::build(m_sandbox->dbPath(QStringLiteral("full")));
        const QStringList before = namesIn(m_sandbox->dbPath(QStringLiteral("full")));
        const CliRun run = m_sandbox->run({QStringLiteral("import"), file, QStringLiteral("full")});
        // A refusal exits 1, names both the reason and the file on stderr, prints nothing on
        // stdout, and leaves the list of names exactly as before.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains(message) && run.errText().contains(file), run.describe());
        QVERIFY(run.out.isEmpty());
        QCOMPARE(namesIn(m_sandbox->dbPath(QStringLiteral("full"))), before);
    }

    // Columns: extra arguments, the path given to export, the path actually written (relative to
    // the temporary folder), and bytes the written file must contain. HTML and DOC go into a
    // folder named as given, so page.html becomes page.html/page.html.
    void exportEachFormat_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("contains");
        QTest::newRow("vcf by suffix") << QStringList() << QStringLiteral("out.vcf") << QStringLiteral("out.vcf") << QByteArray("BEGIN:VCARD");
        QTest::newRow("csv by suffix") << QStringList() << QStringLiteral("out.csv") << QStringLiteral("out.csv") << QByteArray("First Name");
        QTest::newRow("txt by --format, suffix added") << QStringList{QStringLiteral("--format"), QStringLiteral("txt")}
                                                      << QStringLiteral("out") << QStringLiteral("out.txt") << QByteArray("Last Name");
        // --format csv beats the .dat suffix; "Tel:Mobile" is expected among the CSV's column
        // names.
        QTest::newRow("--format wins over the suffix") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")}
                                                      << QStringLiteral("list.dat") << QStringLiteral("list.dat") << QByteArray("Tel:Mobile");
        QTest::newRow("html into its folder") << QStringList() << QStringLiteral("page.html")
                                             << QStringLiteral("page.html/page.html") << QByteArray("<html");
        QTest::newRow("pdf of printed cards") << QStringList() << QStringLiteral("cards.pdf") << QStringLiteral("cards.pdf")
                                             << QByteArray("%PDF");
        QTest::newRow("doc into its folder") << QStringList() << QStringLiteral("page.doc")
                                            << QStringLiteral("page.doc/page.doc") << QByteArray("photos/");
    }

    void exportEachFormat()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, file);
        QFETCH(QString, written);
        QFETCH(QByteArray, contains);
        sample::build(m_sandbox->dbPath(QStringLiteral("full")));
        // The QTemporaryDir and all it holds are removed when out goes out of scope at the end of
        // the row.
        QTemporaryDir out;
        const CliRun run = m_sandbox->run(QStringList{QStringLiteral("export"), QStringLiteral("full"), out.filePath(file)} + extra);
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.describe());
        // The message gives the path actually written. For example, "out" with --format txt
        // reports ".../out.txt", and page.html reports ".../page.html/page.html".
        QCOMPARE(run.outLines(), QStringList{QStringLiteral("3 contacts exported to %1").arg(out.filePath(written))});
        QFile exported(out.filePath(written));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        QVERIFY2(bytes.contains(contains), bytes.left(300));
        if (!bytes.startsWith("%PDF")) // a PDF holds its text compressed
            QVERIFY(bytes.contains(sample::wangMobile.toUtf8()));
    }

    // A full round trip: export the sample database to vCard, import it into the empty book, and
    // compare both databases.
    void exportedVCardImportsBackTheSameContacts()
    {
        const QString source = m_sandbox->dbPath(QStringLiteral("full"));
        sample::build(source);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("all.vcf"));
        QCOMPARE(m_sandbox->run({QStringLiteral("export"), QStringLiteral("full"), file}).exitCode, 0);
        const CliRun run = m_sandbox->run({QStringLiteral("import"), file, QStringLiteral("book")});
        QCOMPARE(run.outLines(), QStringList{QStringLiteral("3 imported, 0 merged")});
        LocalDb a(source);
        LocalDb b(m_db);
        // phonesOf sorts, so the phone lists compare regardless of order. namesIn does not sort,
        // so the names must also come back in the same order.
        QCOMPARE(phonesOf(b.searchContacts(0, QString())), phonesOf(a.searchContacts(0, QString())));
        QCOMPARE(namesIn(m_db), namesIn(source));
    }

    // --group friends exports only the one contact in that group. This is checked by reading the
    // file back with VCardImport rather than trusting the JSON count alone.
    void exportOneGroup()
    {
        sample::build(m_sandbox->dbPath(QStringLiteral("full")));
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("friends.vcf"));
        const CliRun run = m_sandbox->run({QStringLiteral("export"), QStringLiteral("full"), file, QStringLiteral("--group"),
                                           QStringLiteral("friends"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0, run.describe());
        QCOMPARE(run.json().value(QStringLiteral("exported")).toInt(), 1);
        VCardImport importer;
        importer.open(file);
        // count() gives the number of cards in the opened file before next() reads the first one.
        QCOMPARE(importer.count(), 1);
        QCOMPARE(importer.next()->fullName(), sample::wang);
    }

    // "@noformat" and "@missing" are not program arguments: exportErrors replaces each with a
    // target path and removes it. The format rows expect exit 2; the group and folder rows expect
    // exit 1.
    void exportErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown format") << QStringList{QStringLiteral("--format"), QStringLiteral("xls")} << 2 << QStringLiteral("unknown format 'xls'");
        QTest::newRow("no suffix, no format") << QStringList{QStringLiteral("@noformat")} << 2 << QStringLiteral("cannot tell the format");
        QTest::newRow("unknown group") << QStringList{QStringLiteral("--group"), QStringLiteral("Nobody")} << 1 << QStringLiteral("Nobody");
        QTest::newRow("folder that does not exist") << QStringList{QStringLiteral("@missing")} << 1 << QStringLiteral("/nonexistent/x.vcf");
    }

    void exportErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        sample::build(m_sandbox->dbPath(QStringLiteral("full")));
        QTemporaryDir out;
        // By default the target is x.vcf inside the temporary folder, a name whose suffix alone
        // selects vCard.
        QString file = out.filePath(QStringLiteral("x.vcf"));
        // Without a suffix and without --format, the program cannot pick a format.
        if (arguments.contains(QStringLiteral("@noformat"))) {
            file = out.filePath(QStringLiteral("x"));
            arguments.removeAll(QStringLiteral("@noformat"));
        }
        // The target is moved to a folder that does not exist; the message must name that path.
        if (arguments.contains(QStringLiteral("@missing"))) {
            file = QStringLiteral("/nonexistent/x.vcf");
            arguments.removeAll(QStringLiteral("@missing"));
        }
        const CliRun run = m_sandbox->run(QStringList{QStringLiteral("export"), QStringLiteral("full"), file} + arguments);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errText().contains(message), run.describe());
        // A failed export writes nothing into the temporary folder, not even a partial file.
        QVERIFY(QDir(out.path()).isEmpty());
    }
};

// No GUI application is needed, because the program under test runs as its own process.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_cli_files.moc"
