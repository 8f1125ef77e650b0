// The export and import threads under a real progress dialog: success texts, cancel, errors.
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "files/widgets/ExportToFileThread.h"
#include "files/widgets/ImportContactsToLocalThread.h"
#include "TestContacts.h"
#include "ModalBoxWatcher.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using testing::entity;
using testing::s;

namespace {

// Root of the test data folders; every fixture path below is this prefix plus a relative path.
const QString kData = QStringLiteral(QCP_FILES_DATA);

// Collects the full name of each contact the search returns for 0 and an empty string, so a test
// can check what an import left in the database, in the order the search gives.
QStringList storedNames(LocalDb &db)
{
    QStringList names;
    for (const Contact &c : db.searchContacts(0, QString()))
        names.append(c.fullName());
    return names;
}

// Builds count contacts with id 0, each with a name entity and one phone labelled "2"; for
// example, count 3 gives "Person 0" to "Person 2" with numbers 555-0 to 555-2.
QList<Contact> manyContacts(int count)
{
    QList<Contact> contacts;
    for (int i = 0; i < count; ++i) {
        Contact c(0, QString(), QStringLiteral("Person %1").arg(i));
        c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, QStringLiteral("Person")}, {pim::name::Last, QString::number(i)}}));
        c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, QStringLiteral("555-%1").arg(i)}, {pim::phone::Label, s("2")}}));
        contacts.append(c);
    }
    return contacts;
}

// Must be called before task.run: the click fires from the event loop 30 ms later, while the run
// is in progress. With the form as the timer's context, the click is dropped if the form is
// destroyed first.
void pressCancelSoon(TaskRunner &task)
{
    ProgressForm *form = task.form();
    QTimer::singleShot(30, form, [form] { QTest::mouseClick(form->cancelButton(), Qt::LeftButton); });
}

} // namespace

// Each test function runs the real threads under a TaskRunner dialog and reads the message boxes
// it shows through a ModalBoxWatcher.
class TestFileThreads final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;
    // Loaded once for the whole test case so that the message texts compared below are the English
    // ones.
    QTranslator m_translator;
    // Opened in init and released in cleanup, around each test function and each data row.
    std::unique_ptr<LocalDb> m_db;

private slots:
    void initTestCase()
    {
        // A failed load aborts the whole test case instead of letting every text comparison fail
        // one by one.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        m_db = std::make_unique<LocalDb>(m_home.filePath(QStringLiteral("book.db")));
        m_db->create();
    }

    void cleanup() { m_db.reset(); }

    // The same three-contact file is imported twice. The second run finds all three as repeats, so
    // it reports 0 imported and 3 merged.
    void importThenImportAgainReportsMerged()
    {
        const QString file = kData + QStringLiteral("/vcard/import/v30_apple_groups.vcf");
        // Created before both runs, so both result boxes are recorded in the order they appeared.
        ModalBoxWatcher boxes;
        {
            // Each TaskRunner lives in its own block, so the first dialog is gone before the
            // second import starts.
            TaskRunner task(nullptr, QStringLiteral("Import"));
            ImportContactsToLocalThread worker(file, 1, m_db.get(), task.form());
            QVERIFY(task.run(worker));
        }
        {
            TaskRunner task(nullptr, QStringLiteral("Import"));
            ImportContactsToLocalThread worker(file, 1, m_db.get(), task.form());
            QVERIFY(task.run(worker));
        }
        QCOMPARE(boxes.seen().size(), 2);
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Successfully imported 3 contacts."));
        QCOMPARE(boxes.seen().at(1).text, QStringLiteral("Successfully imported 0 contacts, with 3 repeated contacts merged."));
    }

    // Each row names a fixture under vcard/import and the exact success text it must produce.
    void problemsAreNamedInTheSuccessText_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("unreadable cards") << QStringLiteral("many_cards_broken.vcf")
                                          << QStringLiteral("Successfully imported 2 contacts. 3 cards could not be read and were skipped.");
        QTest::newRow("a guessed character set")
            << QStringLiteral("no_charset_windows1252.vcf")
            << QStringLiteral("Successfully imported 1 contacts. 1 cards hold text in a missing or wrong character set, "
                              "which may read wrongly; check them.");
    }

    // What was skipped or may read wrongly is not hidden behind a plain success.
    void problemsAreNamedInTheSuccessText()
    {
        QFETCH(QString, file);
        QFETCH(QString, text);
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Import"));
        ImportContactsToLocalThread worker(kData + QStringLiteral("/vcard/import/") + file, 1, m_db.get(), task.form());
        QVERIFY(task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, text);
    }

    // Format 1 reads vCard and 2 reads CSV, going by the fixtures. Code 7 is expected to be
    // refused, and message only has to be a substring of the box text.
    void importErrors_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a vCard") << kData + QStringLiteral("/vcard/refused/plain_text.vcf") << 1 << QStringLiteral("is not a vCard file");
        QTest::newRow("foreign CSV") << kData + QStringLiteral("/csv/refused/unknown_columns.csv") << 2 << QStringLiteral("not a contacts CSV file");
        QTest::newRow("missing file") << QStringLiteral("/nonexistent/x.vcf") << 1 << QStringLiteral("Cannot read /nonexistent/x.vcf");
        QTest::newRow("unknown format code") << kData + QStringLiteral("/vcard/import/v40_basics.vcf") << 7 << QStringLiteral("Unknown import format 7.");
    }

    // A good import runs first so the database holds one contact. The failing import must then
    // leave exactly that contact and nothing more.
    void importErrors()
    {
        QFETCH(QString, file);
        QFETCH(int, format);
        QFETCH(QString, message);
        {
            ModalBoxWatcher boxes;
            TaskRunner task(nullptr, QStringLiteral("Import"));
            ImportContactsToLocalThread worker(kData + QStringLiteral("/vcard/import/v40_basics.vcf"), 1, m_db.get(), task.form());
            QVERIFY(task.run(worker));
        }
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Import"));
        ImportContactsToLocalThread worker(file, format, m_db.get(), task.form());
        // A failed import makes run return false and show one error box.
        QVERIFY(!task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        // On failure, the actual box text is printed so a changed wording can be seen directly.
        QVERIFY2(boxes.seen().at(0).text.contains(message), qPrintable(boxes.seen().at(0).text));
        QCOMPARE(storedNames(*m_db), QStringList{QStringLiteral("Wang Xiaoming")});
    }

    // After the cancel, no message box appears and the database stays empty, so no card read
    // before the cancel is kept.
    void canceledImportLeavesTheDatabase()
    {
        // Large enough that the import is still running when the cancel arrives.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("big.vcf"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // Each card gets distinct N, FN and TEL values from i; for example, i = 7 writes FN:Q P7
        // and TEL:7.
        for (int i = 0; i < 20000; ++i)
            out.write(QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nN:P%1;Q;;;\r\nFN:Q P%1\r\nTEL:%1\r\nEND:VCARD\r\n").arg(i).toUtf8());
        out.close();
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Import"));
        ImportContactsToLocalThread worker(file, 1, m_db.get(), task.form());
        pressCancelSoon(task);
        QVERIFY(!task.run(worker));
        QVERIFY(boxes.seen().isEmpty());
        QVERIFY(storedNames(*m_db).isEmpty());
    }

    // Format 4 covers both HTML and Word output. The expected written path is a folder named after
    // the chosen file, holding a file of the same name, such as a.doc/a.doc.
    void exportReportsItsCount_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("written");
        QTest::newRow("vcard") << 1 << s("a.vcf") << s("a.vcf");
        QTest::newRow("csv") << 2 << s("a.csv") << s("a.csv");
        QTest::newRow("txt") << 3 << s("a.txt") << s("a.txt");
        QTest::newRow("html") << 4 << s("a.html") << s("a.html/a.html");
        QTest::newRow("word") << 4 << s("a.doc") << s("a.doc/a.doc");
    }

    void exportReportsItsCount()
    {
        QFETCH(int, format);
        QFETCH(QString, name);
        QFETCH(QString, written);
        QTemporaryDir dir;
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Export"));
        // The export is handed a copy of three generated contacts and the target path inside the
        // temporary folder.
        ExportToFileThread worker(manyContacts(3), format, dir.filePath(name), task.form());
        QVERIFY(task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Successfully exported 3 contacts to File."));
        // writtenPath reports where the file really went, which differs from the chosen name for
        // format 4.
        QCOMPARE(worker.writtenPath(), dir.filePath(written));
        QVERIFY(QFileInfo(worker.writtenPath()).size() > 0);
        // The progress text of the last contact stays in the dialog.
        QCOMPARE(task.form()->progressLabel()->text(), QStringLiteral("Contacts:3/3"));
    }

    // A long CSV export is canceled. No box may appear and the temporary folder must be empty, so
    // a partial file must not remain.
    void canceledExportLeavesNoFile()
    {
        QTemporaryDir dir;
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Export"));
        ExportToFileThread worker(manyContacts(200000), 2, dir.filePath(QStringLiteral("big.csv")), task.form());
        pressCancelSoon(task);
        QVERIFY(!task.run(worker));
        QVERIFY(boxes.seen().isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void exportErrors()
    {
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Export"));
        // The folder does not exist, so the write fails and the error box has to name the path.
        ExportToFileThread worker(manyContacts(2), 1, QStringLiteral("/nonexistent/a.vcf"), task.form());
        QVERIFY(!task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().at(0).text.contains(u"/nonexistent/a.vcf"), qPrintable(boxes.seen().at(0).text));
    }
};

QTEST_MAIN(TestFileThreads)
#include "tst_filethreads.moc"
