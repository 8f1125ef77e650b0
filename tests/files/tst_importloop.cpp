// The import loop against a real database: merged saving, counts, one transaction.
#include "core/localdb/LocalDb.h"
#include "files/import/ContactFileImporter.h"
#include "files/import/ImportFormat.h"
#include "files/import/VCardImport.h"
#include "TestContacts.h"

#include <QTest>

namespace {

// Fixture with five cards, three of them unreadable, going by the counts checked below.
const QString kBroken = QStringLiteral(QCP_FILES_DATA "/vcard/import/many_cards_broken.vcf");
const QString kApple = QStringLiteral(QCP_FILES_DATA "/vcard/import/v30_apple_groups.vcf");

// Opens the file with a VCardImport and runs the shared import loop into db. An empty progress
// function means no reports and no way to cancel.
ContactFileImporter::Result importInto(LocalDb &db, const QString &path, const ContactFileImporter::Progress &progress = {})
{
    VCardImport importer;
    importer.open(path);
    return ContactFileImporter::run(importer, db, progress);
}

QStringList storedNames(LocalDb &db)
{
    QStringList names;
    for (const Contact &c : db.searchContacts(0, QString()))
        names.append(c.fullName());
    return names;
}

} // namespace

class TestImportLoop final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;
    std::unique_ptr<LocalDb> m_db;

private slots:
    void init()
    {
        m_db = std::make_unique<LocalDb>(m_home.filePath(QStringLiteral("book.db")));
        m_db->create();
    }

    void cleanup() { m_db.reset(); }

    // Unreadable cards are counted and skipped while the others are stored. Four problems are
    // reported for three unreadable cards.
    void brokenCardsAreCountedTheRestStored()
    {
        const auto result = importInto(*m_db, kBroken);
        QCOMPARE(result.imported, 2);
        QCOMPARE(result.merged, 0);
        QCOMPARE(result.unreadable, 3);
        QCOMPARE(result.problems.size(), 4);
        QCOMPARE(storedNames(*m_db), (QStringList{QStringLiteral("Card Five"), QStringLiteral("Card One")}));
    }

    // Importing the same file a second time merges all three contacts into the stored ones instead
    // of adding copies.
    void secondImportMergesEveryContact()
    {
        (void)importInto(*m_db, kApple);
        const auto again = importInto(*m_db, kApple);
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.merged, 3);
        QCOMPARE(storedNames(*m_db).size(), 3);
        // Merging the same card again adds no second copy of its phones.
        const Contact ann = m_db->loadContact(m_db->findContactIdByName(QStringLiteral("Dr. Ann Marie Lee PhD")));
        QCOMPARE(ann.entities(pim::ENTITY_PHONE).size(), 3);
    }

    // Progress is called once per record, counting from 1 up to the total, with the total known
    // from the start.
    void progressCountsEveryRecord()
    {
        QList<std::pair<qsizetype, qsizetype>> reports;
        (void)importInto(*m_db, kApple, [&reports](qsizetype current, qsizetype total) {
            reports.append({current, total});
            return true;
        });
        QCOMPARE(reports, (QList<std::pair<qsizetype, qsizetype>>{{1, 3}, {2, 3}, {3, 3}}));
    }

    // The callback returns false at record 3, which cancels the run. Records 1 and 2 were already
    // handled, yet the database must equal its state before this import.
    void cancelLeavesTheDatabaseAsItWas()
    {
        (void)importInto(*m_db, kBroken);
        const QStringList before = storedNames(*m_db);
        const auto result = importInto(*m_db, kApple, [](qsizetype current, qsizetype) { return current < 3; });
        QVERIFY(result.canceled);
        QCOMPARE(storedNames(*m_db), before);
    }

    // A file refused as not being a vCard throws ImportError, and the contacts from the earlier
    // import stay as they were.
    void refusedFileWritesNothing()
    {
        (void)importInto(*m_db, kBroken);
        const QStringList before = storedNames(*m_db);
        QVERIFY_THROWS_EXCEPTION(ImportError, (void)importInto(*m_db, QStringLiteral(QCP_FILES_DATA "/vcard/refused/plain_text.vcf")));
        QCOMPARE(storedNames(*m_db), before);
    }
};

QTEST_GUILESS_MAIN(TestImportLoop)
#include "tst_importloop.moc"
