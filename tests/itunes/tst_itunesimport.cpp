// Reading iPhone backups: every field into the model, the three layouts, encrypted and damaged
// backups, discovery, merging, cancel, and that the backup is never changed.
#include "core/localdb/LocalDb.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/model/EntityColumns.h"
#include "core/model/EntityType.h"
#include "itunes/ItunesBackupFolder.h"
#include "itunes/ItunesContactImporter.h"
#include "TestContacts.h"
#include "tests/itunes/BackupFixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using backupfixture::Layout;
using backupfixture::Options;
using backupfixture::PlistFormat;
using itunes::ItunesContactImporter;

// Lets QFETCH carry both fixture enums through test data.
Q_DECLARE_METATYPE(backupfixture::Layout)
Q_DECLARE_METATYPE(backupfixture::PlistFormat)

namespace {

const QString kZoe = QStringLiteral("Dr. Zoë M Ångström Jr.");

// Backup folder inside the temporary dir, by default under a name with dashes.
QString backupIn(const QTemporaryDir &dir, const QString &name = QStringLiteral("00008030-001A2B3C4D5E6F70"))
{
    return dir.filePath(name);
}

// Returns a pointer into contacts, valid only while that list lives, or nullptr when no full name
// matches.
const Contact *byName(const QList<Contact> &contacts, const QString &name)
{
    for (const Contact &c : contacts) {
        if (c.fullName() == name)
            return &c;
    }
    return nullptr;
}

// Collects the contacts forEachContact hands over, in the order it gives them.
QList<Contact> contactsOf(ItunesContactImporter &importer)
{
    QList<Contact> contacts;
    importer.forEachContact([&](Contact &&contact) {
        contacts.append(std::move(contact));
        return true;
    });
    return contacts;
}

// A book whose rows of each person are scattered: items, entries and pictures stored in sweeps
// over all people in changing directions, people missing (every 7th) whose rows remain, rows
// of record ids before the first and after the last person, and entries of a phone item and of
// no item at all. Person i holds i % 3 phones, an address when i is even, a messaging account
// when i % 5 == 0 and a picture when i % 4 == 1 (behind an empty one when i % 8 == 1).
constexpr int kScattered = 60;

// Persons 1 to 60 except the multiples of 7 (7, 14, …, 56): 52 people.
bool scatteredPersonExists(int i)
{
    return i >= 1 && i <= kScattered && i % 7 != 0;
}

QByteArray scatteredPicture(int i)
{
    return "picture of " + QByteArray::number(i);
}

// Fills book and images with the SQL described above. Every sweep runs over ids 0 to 70, so rows
// also land on id 0 and on 61 to 70, where no person exists.
void scatteredBook(QString &book, QString &images)
{
    book = QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_');"
                          "INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City'), (3, 'service'),"
                          " (4, 'username');");
    for (int i = 1; i <= kScattered; ++i) {
        if (scatteredPersonExists(i))
            book += QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (%1, 'P', '%1');").arg(i);
    }
    const int last = kScattered + 10;
    // Appends row(id) for every id from 0 to last, ascending or descending; an empty string adds
    // nothing.
    const auto items = [&](bool ascending, const std::function<QString(int)> &row) {
        for (int n = 0; n <= last; ++n)
            book += row(ascending ? n : last - n);
    };
    // Two sweeps in opposite directions: k = 0 descending, then k = 1 ascending. Phone k is
    // written only when k < i % 3, so person 5 (5 % 3 = 2) gets ph5.0 in the first sweep and ph5.1
    // in the second, while person 3 gets none.
    for (int k = 0; k < 2; ++k) {
        items(k == 1, [&](int i) {
            return k < i % 3 ? QStringLiteral("INSERT INTO ABMultiValue (record_id, property, label, value)"
                                              " VALUES (%1, 3, 1, 'ph%1.%2');").arg(i).arg(k)
                             : QString();
        });
    }
    // Address items (property 5) for even ids, ascending.
    items(true, [](int i) {
        return i % 2 == 0 ? QStringLiteral("INSERT INTO ABMultiValue (record_id, property, label) VALUES (%1, 5, 2);").arg(i)
                          : QString();
    });
    // Messaging items (property 13) for multiples of 5, descending.
    items(false, [](int i) {
        return i % 5 == 0 ? QStringLiteral("INSERT INTO ABMultiValue (record_id, property, label) VALUES (%1, 13, 2);").arg(i)
                          : QString();
    });
    // INSERT…SELECT adds one entry per matching item of person i and property, and nothing when
    // that person has no such item.
    const auto entry = [](int i, int property, int key, const QString &value) {
        return QStringLiteral("INSERT INTO ABMultiValueEntry (parent_id, key, value) SELECT UID, %3, '%4'"
                              " FROM ABMultiValue WHERE record_id=%1 AND property=%2;")
            .arg(i)
            .arg(property)
            .arg(key)
            .arg(value);
    };
    // Street and service entries in a descending sweep; city and username entries below in an
    // ascending one.
    items(false, [&](int i) { return entry(i, 5, 1, QStringLiteral("%1 Road").arg(i)) + entry(i, 13, 3, QStringLiteral("Skype")); });
    // The phone items also get a Street-keyed entry; it must not turn a phone into an address.
    items(true, [&](int i) {
        return entry(i, 5, 2, QStringLiteral("Town %1").arg(i)) + entry(i, 13, 4, QStringLiteral("u%1").arg(i))
            + entry(i, 3, 1, QStringLiteral("not an address"));
    });
    // An entry whose parent item does not exist.
    book += QStringLiteral("INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES (99999, 1, 'no item');");

    // Empty pictures for ids with i % 8 == 1 go in first, descending, so person 1's empty picture
    // is stored before its real one. Real pictures follow for i % 4 == 1, ascending, including ids
    // such as 65 and 69 that have no person.
    images.clear();
    for (int n = 0; n <= last; ++n) {
        const int i = last - n;
        if (i % 8 == 1)
            images += QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (%1, X'');").arg(i);
    }
    for (int i = 0; i <= last; ++i) {
        if (i % 4 == 1) {
            images += QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (%1, X'%2');")
                          .arg(i)
                          .arg(QString::fromLatin1(scatteredPicture(i).toHex()));
        }
    }
}

// Ends the overflow chain of the last stored picture after its first page, as a damaged file
// would: SQLite finds that only when the picture itself is read.
bool cutLastPictureShort(const QString &imagesPath)
{
    // Opens the images file read-only just to find the page size and the page to cut. The inner
    // block closes that connection before the file is written raw.
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        Sqlite3DB images;
        images.openThrow(imagesPath, Sqlite3DB::OpenReadOnly);
        Sqlite3Cursor size = images.queryThrow(Sqlite3Sql("pragma page_size"));
        // dbstat paths ending in "+000000" are the first overflow page of a cell's chain; the
        // highest such page number is taken.
        Sqlite3Cursor first = images.queryThrow(
            Sqlite3Sql("select max(pageno) from dbstat where name='ABFullSizeImage' and pagetype='overflow'"
                       " and path like '%+000000'"));
        if (!size.moveNext() || !first.moveNext())
            return false;
        pageSize = size.getInt64(0);
        page = first.getInt64(0);
    }
    QFile file(imagesPath);
    // The first four bytes of an overflow page number the next one; 0 ends the chain.
    return page > 0 && file.open(QIODevice::ReadWrite) && file.seek((page - 1) * pageSize)
        && file.write(QByteArray(4, '\0')) == 4;
}

// What one kind of entity must hold: column/text pairs that must match and columns that must not
// be set at all.
struct Expected
{
    pim::EntityType type;
    QList<std::pair<int, QString>> values; // column, text
    QList<int> absent;                     // columns that must not be set
};

} // namespace

class TestItunesImport final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;

private slots:
    void readsEveryFieldInEveryLayout_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<PlistFormat>("format");
        QTest::newRow("iOS 10+: hashed subfolders, XML plists") << Layout::Hashed << PlistFormat::Xml;
        QTest::newRow("iOS 10+: hashed subfolders, binary plists") << Layout::Hashed << PlistFormat::Binary;
        QTest::newRow("iOS 5-9: flat") << Layout::Flat << PlistFormat::Binary;
        QTest::newRow("iOS 4: .mddata") << Layout::Mddata << PlistFormat::Xml;
    }

    // Builds the every-field backup in the given layout and plist format, reads it without storing
    // and checks each entity of person 1 field by field. It then checks the special cases of
    // persons 2 to 4.
    void readsEveryFieldInEveryLayout()
    {
        QFETCH(Layout, layout);
        QFETCH(PlistFormat, format);
        QTemporaryDir dir;
        Options options;
        options.layout = layout;
        options.plistFormat = format;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), backupfixture::everyFieldBookSql(),
                                           backupfixture::everyFieldImagesSql(), options));

        ItunesContactImporter importer{QDir(backupIn(dir))};
        importer.open();
        QVERIFY(importer.read());
        // Persons 1 to 4; the items and picture of record 77 add no contact.
        QCOMPARE(importer.count(), 4);
        const QList<Contact> contacts = contactsOf(importer);
        QCOMPARE(contacts.size(), 4); // the orphan item's person does not exist

        const Contact *zoe = byName(contacts, kZoe);
        QVERIFY(zoe);
        // Organization and nickname must come without a label column.
        const QList<Expected> expected{
            {pim::ENTITY_NAME,
             {{pim::name::Display, kZoe}, {pim::name::First, QStringLiteral("Zoë")}, {pim::name::Last, QStringLiteral("Ångström")},
              {pim::name::Middle, QStringLiteral("M")}, {pim::name::Prefix, QStringLiteral("Dr.")}, {pim::name::Suffix, QStringLiteral("Jr.")}},
             {}},
            {pim::ENTITY_ORGANIZATION,
             {{pim::organization::Company, QStringLiteral("Ålesund AS")}, {pim::organization::Department, QStringLiteral("R&D")},
              {pim::organization::Title, QStringLiteral("CTO")}},
             {pim::organization::Label}},
            {pim::ENTITY_NOTE, {{pim::note::Text, QStringLiteral("Line one\nLine two")}}, {}},
            {pim::ENTITY_NICKNAME, {{pim::nickname::Name, QStringLiteral("Zo")}}, {pim::nickname::Label}},
        };
        // Each of these kinds must appear exactly once on person 1.
        for (const Expected &e : expected) {
            QCOMPARE(zoe->entities(e.type).size(), 1);
            const Entity &entity = zoe->entities(e.type).first();
            for (const auto &[column, text] : e.values)
                QCOMPARE(entity.text(column), text);
            for (int column : e.absent)
                QVERIFY2(!entity.contains(column), qPrintable(QString::number(column)));
        }

        // Phones in stored order: known labels, OtherFAX, a custom label, no label, a missing label row.
        const QList<Entity> &phones = zoe->entities(pim::ENTITY_PHONE);
        QCOMPARE(phones.size(), 5);
        // Expected label codes: Mobile gives 2 and OtherFAX 13. The custom text "Gym" gives 0 with
        // a custom label; a NULL label and label 99, which has no row, give 0 without one.
        const QList<std::tuple<QString, QString, QString>> phoneRows{
            {QStringLiteral("+49 30 1234"), QStringLiteral("2"), QString()},
            {QStringLiteral("+49 30 9999"), QStringLiteral("13"), QString()},
            {QStringLiteral("555-GYM"), QStringLiteral("0"), QStringLiteral("Gym")},
            {QStringLiteral("555-0000"), QStringLiteral("0"), QString()},
            {QStringLiteral("555-9999"), QStringLiteral("0"), QString()}};
        for (qsizetype i = 0; i < phoneRows.size(); ++i) {
            const auto &[number, label, custom] = phoneRows.at(i);
            QCOMPARE(phones.at(i).text(pim::phone::Number), number);
            QCOMPARE(phones.at(i).text(pim::phone::Label), label);
            QCOMPARE(phones.at(i).contains(pim::phone::CustomLabel), !custom.isEmpty());
            QCOMPARE(phones.at(i).text(pim::phone::CustomLabel), custom);
        }

        QCOMPARE(zoe->entities(pim::ENTITY_EMAIL).size(), 1);
        QCOMPARE(zoe->entities(pim::ENTITY_EMAIL).first().text(pim::email::Address), QStringLiteral("zoe@work.example"));
        QCOMPARE(zoe->entities(pim::ENTITY_EMAIL).first().text(pim::email::Label), QStringLiteral("2"));

        const QList<Entity> &addresses = zoe->entities(pim::ENTITY_POSTAL);
        QCOMPARE(addresses.size(), 2);
        const Entity &home = addresses.at(0);
        // The Home-labelled address stores label code 1; the Work-labelled one below stores 2.
        QCOMPARE(home.text(pim::postal::Label), QStringLiteral("1"));
        QCOMPARE(home.text(pim::postal::Street), QStringLiteral("Straße 1"));
        QCOMPARE(home.text(pim::postal::City), QStringLiteral("Köln"));
        QCOMPARE(home.text(pim::postal::Region), QStringLiteral("NRW"));
        QCOMPARE(home.text(pim::postal::Postcode), QStringLiteral("50667"));
        QCOMPARE(home.text(pim::postal::Country), QStringLiteral("Deutschland"));
        // Formatted text is street, then "city, region postcode", then country, one per line.
        QCOMPARE(home.text(pim::postal::Formatted), QStringLiteral("Straße 1\nKöln, NRW 50667\nDeutschland"));
        // Item 16 has a CountryCode entry, yet the address must not carry it.
        QVERIFY(!home.contains(pim::postal::CountryCode));
        // An address whose entries carry no recognised key gets no formatted text.
        QCOMPARE(addresses.at(1).text(pim::postal::Label), QStringLiteral("2"));
        QVERIFY(!addresses.at(1).contains(pim::postal::Formatted));

        const QList<Entity> &events = zoe->entities(pim::ENTITY_EVENT);
        // The birthday from the person row comes first with label 3, then the Anniversary item
        // (-662774400 seconds, 1980-01-01) with label 1.
        QCOMPARE(events.size(), 2);
        QCOMPARE(events.at(0).text(pim::event::Date), QStringLiteral("1981-01-01"));
        QCOMPARE(events.at(0).text(pim::event::Label), QStringLiteral("3"));
        QCOMPARE(events.at(1).text(pim::event::Date), QStringLiteral("1980-01-01"));
        QCOMPARE(events.at(1).text(pim::event::Label), QStringLiteral("1"));

        const QList<Entity> &ims = zoe->entities(pim::ENTITY_IM);
        QCOMPARE(ims.size(), 2);
        QCOMPARE(ims.at(0).text(pim::im::Handle), QStringLiteral("zoe.skype"));
        // The service "Skype" maps to protocol code 4 and the Home label to 1.
        QCOMPARE(ims.at(0).text(pim::im::Protocol), QStringLiteral("4"));
        QCOMPARE(ims.at(0).text(pim::im::Label), QStringLiteral("1"));
        // An unlisted service leaves the protocol unset; no label row gives the default label.
        QCOMPARE(ims.at(1).text(pim::im::Handle), QStringLiteral("zoe.tox"));
        QVERIFY(!ims.at(1).contains(pim::im::Protocol));
        QCOMPARE(ims.at(1).text(pim::im::Label), QStringLiteral("0"));

        QCOMPARE(zoe->entities(pim::ENTITY_WEBSITE).size(), 1);
        QCOMPARE(zoe->entities(pim::ENTITY_WEBSITE).first().text(pim::website::Url), QStringLiteral("https://zoe.example"));
        QCOMPARE(zoe->entities(pim::ENTITY_WEBSITE).first().text(pim::website::Label), QStringLiteral("1"));
        QCOMPARE(zoe->entities(pim::ENTITY_RELATION).size(), 1);
        QCOMPARE(zoe->entities(pim::ENTITY_RELATION).first().text(pim::relation::Name), QStringLiteral("Ana"));
        // The Sister label is stored as relation label code 13.
        QCOMPARE(zoe->entities(pim::ENTITY_RELATION).first().text(pim::relation::Label), QStringLiteral("13"));
        // The first non-empty picture; the orphan's picture goes to no one.
        QCOMPARE(zoe->entities(pim::ENTITY_PHOTO).size(), 1);
        QCOMPARE(zoe->entities(pim::ENTITY_PHOTO).first().bytes(pim::photo::Bytes), backupfixture::everyFieldPicture());
        for (const Contact &other : contacts)
            QVERIFY(&other == zoe || other.entities(pim::ENTITY_PHOTO).isEmpty());

        // Only a department: an organization with empty company and title, named by its e-mail.
        const Contact *sales = byName(contacts, QStringLiteral("sales@example.com"));
        QVERIFY(sales);
        QCOMPARE(sales->entities(pim::ENTITY_ORGANIZATION).size(), 1);
        const Entity &org = sales->entities(pim::ENTITY_ORGANIZATION).first();
        QCOMPARE(org.text(pim::organization::Department), QStringLiteral("Sales"));
        QVERIFY(org.contains(pim::organization::Company) && org.text(pim::organization::Company).isEmpty());
        QVERIFY(org.contains(pim::organization::Title) && org.text(pim::organization::Title).isEmpty());

        // A birthday stored as real text; a birthday of 0 is none.
        const Contact *carl = byName(contacts, QStringLiteral("Carl Real"));
        QVERIFY(carl);
        QCOMPARE(carl->entities(pim::ENTITY_EVENT).size(), 1);
        QCOMPARE(carl->entities(pim::ENTITY_EVENT).first().text(pim::event::Date), QStringLiteral("2010-01-01"));
        QCOMPARE(carl->entities(pim::ENTITY_PHONE).size(), 1);
        const Contact *dora = byName(contacts, QStringLiteral("Dora Zero"));
        QVERIFY(dora);
        QVERIFY(dora->entities(pim::ENTITY_EVENT).isEmpty());
    }

    void scatteredRowsReachTheirOwnPerson_data()
    {
        QTest::addColumn<bool>("withIndexes");
        QTest::newRow("no indexes, as phones leave them") << false;
        QTest::newRow("indexes on the person columns") << true;
    }

    // Reads the scattered book with and without indexes. Contacts must come in ascending person
    // id, skipping multiples of 7, and each must hold exactly its own rows whatever order they
    // were stored in.
    void scatteredRowsReachTheirOwnPerson()
    {
        QFETCH(bool, withIndexes);
        QTemporaryDir dir;
        QString book;
        QString images;
        scatteredBook(book, images);
        Options options;
        options.withIndexes = withIndexes;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), book, images, options));

        ItunesContactImporter importer{QDir(backupIn(dir))};
        importer.open();
        QVERIFY(importer.read());
        const QList<Contact> contacts = contactsOf(importer);
        qsizetype next = 0;
        for (int i = 1; i <= kScattered; ++i) {
            if (!scatteredPersonExists(i))
                continue;
            QVERIFY(next < contacts.size());
            const Contact &c = contacts.at(next++);
            QCOMPARE(c.fullName(), QStringLiteral("P %1").arg(i));

            QStringList phones;
            for (const Entity &phone : c.entities(pim::ENTITY_PHONE))
                phones << phone.text(pim::phone::Number);
            QStringList expectedPhones;
            // Person i expects i % 3 phones in ph<i>.<k> order, e.g. person 8 expects ph8.0 and
            // ph8.1.
            for (int k = 0; k < i % 3; ++k)
                expectedPhones << QStringLiteral("ph%1.%2").arg(i).arg(k);
            QCOMPARE(phones, expectedPhones);

            const QList<Entity> &addresses = c.entities(pim::ENTITY_POSTAL);
            // Even persons have one address whose street and city come from separate sweeps; the
            // Street-keyed entries of phone items must not add a second.
            QCOMPARE(addresses.size(), i % 2 == 0 ? 1 : 0);
            if (!addresses.isEmpty()) {
                QCOMPARE(addresses.first().text(pim::postal::Street), QStringLiteral("%1 Road").arg(i));
                QCOMPARE(addresses.first().text(pim::postal::City), QStringLiteral("Town %1").arg(i));
            }
            const QList<Entity> &ims = c.entities(pim::ENTITY_IM);
            QCOMPARE(ims.size(), i % 5 == 0 ? 1 : 0);
            if (!ims.isEmpty()) {
                QCOMPARE(ims.first().text(pim::im::Handle), QStringLiteral("u%1").arg(i));
                QCOMPARE(ims.first().text(pim::im::Protocol), QStringLiteral("4"));
            }
            const QList<Entity> &photos = c.entities(pim::ENTITY_PHOTO);
            // Persons with i % 4 == 1 get their picture, even those such as 1, 9 and 17 with an
            // empty one stored first.
            QCOMPARE(photos.size(), i % 4 == 1 ? 1 : 0);
            if (!photos.isEmpty())
                QCOMPARE(photos.first().bytes(pim::photo::Bytes), scatteredPicture(i));
        }
        // No contact beyond the expected ones, so rows on ids 0 and 61 to 70 made none.
        QCOMPARE(next, contacts.size());
        QCOMPARE(importer.count(), contacts.size());
    }

    void birthdaysAreCalendarDatesInEveryZone_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::newRow("west of Greenwich") << QByteArray("America/Los_Angeles");
        QTest::newRow("east of Greenwich") << QByteArray("Asia/Tokyo");
    }

    // Outside the child, starts this same test binary for this function and data row with TZ set,
    // and passes when the child exits with 0. Inside the child, which the marker variable
    // identifies, it checks that birthdays give the same calendar dates in any zone.
    void birthdaysAreCalendarDatesInEveryZone()
    {
        QFETCH(QByteArray, zone);
        if (qEnvironmentVariable("QCP_TZ_CHILD").isEmpty()) {
            // The zone must be set before the process reads it: run this case in a child.
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("TZ"), QString::fromLatin1(zone));
            env.insert(QStringLiteral("QCP_TZ_CHILD"), QStringLiteral("1"));
            child.setProcessEnvironment(env);
            // QTest's "function:tag" argument runs only this data row in the child.
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("birthdaysAreCalendarDatesInEveryZone:") + QString::fromLatin1(QTest::currentDataTag())});
            QVERIFY(child.waitForFinished(120000));
            // The child's output becomes the failure message.
            QVERIFY2(child.exitCode() == 0, child.readAllStandardOutput().constData());
            return;
        }
        // Confirms the child really runs in the requested zone.
        QCOMPARE(qgetenv("TZ"), zone);
        QCOMPARE(itunes::backupDateText(QStringLiteral("-631152000")), QStringLiteral("1981-01-01"));
        QCOMPARE(itunes::backupDateText(QStringLiteral("0")), QStringLiteral("2001-01-01"));
        // One second before 2001-01-01 00:00 UTC must still give 2000-12-31 in both zones.
        QCOMPARE(itunes::backupDateText(QStringLiteral("-1")), QStringLiteral("2000-12-31"));
        QCOMPARE(itunes::backupDateText(QStringLiteral("283996800.25")), QStringLiteral("2010-01-01"));
        // Text that is not a number, or a number such as 1e300 too large to be a date, gives an
        // empty string.
        QCOMPARE(itunes::backupDateText(QStringLiteral("not a date")), QString());
        QCOMPARE(itunes::backupDateText(QStringLiteral("1e300")), QString());

        QTemporaryDir dir;
        // The importer runs without an images database here.
        QVERIFY(backupfixture::writeBackup(backupIn(dir), backupfixture::everyFieldBookSql(), QString()));
        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        ItunesContactImporter importer{QDir(backupIn(dir))};
        importer.run(db);
        const Contact zoe = db.loadContact(db.findContactIdByName(kZoe));
        QCOMPARE(zoe.entities(pim::ENTITY_EVENT).first().text(pim::event::Date), QStringLiteral("1981-01-01"));
    }

    // Imports into a new database, checks pictures and custom labels after storage, then imports
    // the same backup again.
    void storesAndMergesWithPictures()
    {
        QTemporaryDir dir;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), backupfixture::everyFieldBookSql(),
                                           backupfixture::everyFieldImagesSql()));
        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        {
            ItunesContactImporter importer{QDir(backupIn(dir))};
            const auto result = importer.run(db);
            QCOMPARE(result.imported, 4);
            QCOMPARE(result.merged, 0);
            QVERIFY(!result.canceled);
        }
        const qint64 zoeId = db.findContactIdByName(kZoe);
        QVERIFY(zoeId != 0);
        QCOMPARE(db.loadPhotoBytes(zoeId), backupfixture::everyFieldPicture());
        // Carl has no picture, so the stored photo bytes are empty.
        QCOMPARE(db.loadPhotoBytes(db.findContactIdByName(QStringLiteral("Carl Real"))), QByteArray());
        const Contact stored = db.loadContact(zoeId);
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).size(), 5);
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).at(2).text(pim::phone::CustomLabel), QStringLiteral("Gym"));
        QCOMPARE(stored.entities(pim::ENTITY_POSTAL).size(), 2);

        // The same backup again: every contact merged, nothing duplicated.
        ItunesContactImporter again{QDir(backupIn(dir))};
        const auto second = again.run(db);
        // The second run finds all four and merges them; contact, phone and photo counts stay as
        // before.
        QCOMPARE(second.imported, 0);
        QCOMPARE(second.merged, 4);
        QCOMPARE(db.searchContacts(0, QString()).size(), 4);
        QCOMPARE(db.loadContact(zoeId).entities(pim::ENTITY_PHONE).size(), 5);
        QCOMPARE(db.loadContact(zoeId).entities(pim::ENTITY_PHOTO).size(), 1);
    }

    // A .mddata backup with no images database and no Manifest.plist or Status.plist still imports
    // all four people, without a photo.
    void onlyMddataAndNoImages()
    {
        QTemporaryDir dir;
        Options options;
        options.layout = Layout::Mddata;
        options.withImages = false;
        options.withManifestPlist = false;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), backupfixture::everyFieldBookSql(), QString(), options));
        QVERIFY(QFile::exists(backupIn(dir) + QStringLiteral("/31bb7ba8914766d4ba40d6dfb6113c8b614be442.mddata")));
        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        ItunesContactImporter importer{QDir(backupIn(dir))};
        QCOMPARE(importer.run(db).imported, 4);
        QCOMPARE(db.loadPhotoBytes(db.findContactIdByName(kZoe)), QByteArray());
    }

    // Only the schemas: the run succeeds with zero imported and zero merged.
    void emptyBook()
    {
        QTemporaryDir dir;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), QString(), QString()));
        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        ItunesContactImporter importer{QDir(backupIn(dir))};
        const auto result = importer.run(db);
        QCOMPARE(result.imported, 0);
        QCOMPARE(result.merged, 0);
        QVERIFY(!result.canceled);
    }

    void refusedBackups_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("encrypted") << QStringLiteral("encrypted") << QStringLiteral("is encrypted. Make the backup again without encryption (or decrypt it first)");
        QTest::newRow("no address book") << QStringLiteral("no address book") << QStringLiteral("Can not find 31bb7ba8914766d4ba40d6dfb6113c8b614be442.");
        QTest::newRow("not a backup folder") << QStringLiteral("not a backup") << QStringLiteral("Can not find 31bb7ba8914766d4ba40d6dfb6113c8b614be442.");
        QTest::newRow("missing folder") << QStringLiteral("missing") << QStringLiteral("does not exist");
        QTest::newRow("damaged address book") << QStringLiteral("damaged") << QStringLiteral("file is not a database");
        QTest::newRow("foreign database") << QStringLiteral("foreign") << QStringLiteral("no such table");
        // Found only while writing, after two contacts were saved: they are rolled back.
        QTest::newRow("third picture unreadable") << QStringLiteral("damaged picture") << QStringLiteral("malformed");
    }

    // Prepares a damaged or odd backup per row, imports it into a database already holding "Kept"
    // and expects an exception with the row's message. Nothing may be imported, "Kept" must
    // survive and the backup must stay unchanged.
    void refusedBackups()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString folder = backupIn(dir);
        // Book path in the default hashed layout.
        const QString book = folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442");
        Options options;
        options.encrypted = what == u"encrypted";
        // Each picture is larger than SQLite's default page size, so it is stored with an overflow
        // chain that cutLastPictureShort can cut.
        const QString pictures = QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (1, zeroblob(10000)),"
                                                " (2, zeroblob(10000)), (3, zeroblob(10000));");
        // The "missing" row writes nothing, so the folder does not exist.
        if (what != u"missing")
            QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(3), pictures, options));
        if (what == u"no address book") {
            QVERIFY(QFile::remove(book));
        } else if (what == u"not a backup") {
            // The folder exists but holds only an empty Photos subfolder.
            QVERIFY(QDir(folder).removeRecursively());
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/Photos")));
        } else if (what == u"damaged") {
            QFile file(book);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write(QByteArray(100, 'x')) == 100); // the header is gone
        } else if (what == u"foreign") {
            // A valid SQLite database in place of the book, but with none of the address-book
            // tables.
            QVERIFY(backupfixture::writeDatabase(book, QStringLiteral("CREATE TABLE notes (body TEXT)")));
        } else if (what == u"damaged picture") {
            QVERIFY(cutLastPictureShort(itunes::findBackupFile(QDir(folder), QString::fromUtf16(itunes::kImagesFile))));
        }
        // Taken after the damage, so only the failed import must leave the files unchanged.
        const auto before = backupfixture::fingerprint(folder);

        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        (void)db.saveContacts(Contact(0, QString(), QStringLiteral("Kept")));
        ItunesContactImporter importer{QDir(folder)};
        try {
            importer.run(db);
            QFAIL("the import should have failed");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
        }
        // Person 1 would be the first contact written, so finding none shows that the partial
        // writes were rolled back.
        QCOMPARE(db.findContactIdByName(QStringLiteral("Person 1")), 0);
        QVERIFY(db.findContactIdByName(QStringLiteral("Kept")) != 0);
        QCOMPARE(backupfixture::fingerprint(folder), before);
    }

    void backupIsNeverChanged()
    {
        // A hot journal beside the address book would be rolled back by a read-write open.
        QTemporaryDir dir;
        const QString folder = backupIn(dir);
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::everyFieldBookSql(), backupfixture::everyFieldImagesSql()));
        // A 512-byte zero file named as the book's journal, placed next to it.
        QFile journal(folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442-journal"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QByteArray(512, '\0'));
        journal.close();
        const auto before = backupfixture::fingerprint(folder);

        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        ItunesContactImporter importer{QDir(folder)};
        QCOMPARE(importer.run(db).imported, 4);
        QCOMPARE(backupfixture::fingerprint(folder), before); // same files, same bytes, nothing new

        // Read-only media: the folder and its files cannot be written at all.
        const QStringList all = before.keys();
        // Files become owner-read-only; both folders keep execute so they can still be entered and
        // listed.
        for (const QString &file : all)
            QFile::setPermissions(folder + u'/' + file, QFileDevice::ReadOwner);
        QFile::setPermissions(folder + QStringLiteral("/31"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        ItunesContactImporter readOnly{QDir(folder)};
        // The backup is still read with nothing writable, and all four contacts are merged.
        QCOMPARE(readOnly.run(db).merged, 4);
        // Write permission comes back so the temporary dir can remove the folder.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(folder + QStringLiteral("/31"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(backupfixture::fingerprint(folder), before);
    }

    void cancel_data()
    {
        QTest::addColumn<int>("phase");
        QTest::newRow("while reading") << int(ItunesContactImporter::Phase::Reading);
        QTest::newRow("while writing") << int(ItunesContactImporter::Phase::Writing);
    }

    // Stops the import when the chosen phase reports 20 done, through the canceled hook. The run
    // must report canceled and leave the database empty.
    void cancel()
    {
        QFETCH(int, phase);
        QTemporaryDir dir;
        QVERIFY(backupfixture::writeBackup(backupIn(dir), backupfixture::manyPeopleSql(50), QString()));
        LocalDb db(dir.filePath(QStringLiteral("book.db")));
        db.create();
        bool stop = false;
        qsizetype written = 0;
        ItunesContactImporter::Hooks hooks;
        // Records how many contacts the writing phase reported; the canceled hook below returns
        // stop once it is set.
        hooks.progress = [&](ItunesContactImporter::Phase p, qsizetype done, qsizetype) {
            if (p == ItunesContactImporter::Phase::Writing)
                written = done;
            if (int(p) == phase && done == 20)
                stop = true;
        };
        hooks.canceled = [&] { return stop; };
        ItunesContactImporter importer{QDir(backupIn(dir)), hooks};
        const auto result = importer.run(db);
        QVERIFY(result.canceled);
        // Canceling while writing stops at the 20th contact; canceling while reading writes none.
        QCOMPARE(written, phase == int(ItunesContactImporter::Phase::Writing) ? 20 : 0);
        QVERIFY(db.searchContacts(0, QString()).isEmpty()); // rolled back or never written
    }

    void discovery_data()
    {
        QTest::addColumn<Layout>("layout");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("hashed") << Layout::Hashed << false;
        QTest::newRow("flat") << Layout::Flat << false;
        QTest::newRow("mddata") << Layout::Mddata << false;
        QTest::newRow("encrypted") << Layout::Hashed << true;
    }

    // Builds one backup under the default root in the given layout and encryption, next to a plain
    // folder. It checks what backupFolders lists and what inspectBackup finds in each.
    void discovery()
    {
        QFETCH(Layout, layout);
        QFETCH(bool, encrypted);
        // The default folder sits under the data home, beside the program's own data.
        const QDir root = itunes::defaultBackupRoot();
        QCOMPARE(root.absolutePath(), QDir(m_home.path()).absoluteFilePath(QStringLiteral("Apple Computer/MobileSync/Backup")));
        // The root under the data home is shared by all rows, so leftovers of an earlier row are
        // removed first.
        QVERIFY(QDir(root).removeRecursively() || !root.exists());
        QVERIFY(itunes::backupFolders(root).isEmpty()); // a missing folder lists nothing

        Options options;
        options.layout = layout;
        options.encrypted = encrypted;
        options.plistFormat = PlistFormat::Binary;
        const QString folder = root.filePath(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(1), QString(), options));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("not-a-backup"))));

        QStringList folders = itunes::backupFolders(root);
        folders.sort();
        // backupFolders lists every subfolder, the plain one included; inspectBackup tells them
        // apart.
        QCOMPARE(folders, (QStringList{folder, root.filePath(QStringLiteral("not-a-backup"))}));

        const itunes::BackupSummary summary = itunes::inspectBackup(folder);
        QCOMPARE(summary.deviceName, QStringLiteral("Anna's iPhone"));
        QCOMPARE(summary.lastBackup, QDateTime::fromSecsSinceEpoch(978307200 + 700000000, Qt::UTC));
        QCOMPARE(summary.encrypted, encrypted);
        // The encrypted noise file still counts as an address book, and the images file is still
        // found.
        QVERIFY(summary.hasAddressBook);
        QCOMPARE(itunes::findBackupFile(QDir(folder), QString::fromUtf16(itunes::kImagesFile)).isEmpty(), false);

        const itunes::BackupSummary other = itunes::inspectBackup(root.filePath(QStringLiteral("not-a-backup")));
        QVERIFY(other.deviceName.isEmpty());
        QVERIFY(!other.lastBackup.isValid());
        QVERIFY(!other.encrypted);
        QVERIFY(!other.hasAddressBook);
    }

    void deviceNameOfOddInfoPlists_data()
    {
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<QString>("name");
        QTest::newRow("binary") << backupfixture::plistBytes({{QStringLiteral("Device Name"), QStringLiteral("Bob")}}, PlistFormat::Binary) << QStringLiteral("Bob");
        QTest::newRow("xml") << backupfixture::plistBytes({{QStringLiteral("Device Name"), QStringLiteral("Bob")}}, PlistFormat::Xml) << QStringLiteral("Bob");
        // A Device Name that is not a string, here the integer 7, yields an empty name.
        QTest::newRow("name not a string") << backupfixture::plistBytes({{QStringLiteral("Device Name"), 7}}, PlistFormat::Xml) << QString();
        // Display Name alone gives no device name.
        QTest::newRow("no name") << backupfixture::plistBytes({{QStringLiteral("Display Name"), QStringLiteral("Bob")}}, PlistFormat::Xml) << QString();
        QTest::newRow("garbage") << QByteArray("\x00\x01 not a plist", 15) << QString();
        // The first 20 bytes of a valid binary plist.
        QTest::newRow("truncated binary") << backupfixture::plistBytes({{QStringLiteral("Device Name"), QStringLiteral("Bob")}}, PlistFormat::Binary).left(20) << QString();
    }

    void deviceNameOfOddInfoPlists()
    {
        QFETCH(QByteArray, info);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Info.plist")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(info);
        file.close();
        // readBackupDeviceName and inspectBackup must agree on every input.
        QCOMPARE(itunes::readBackupDeviceName(dir.path()), name);
        QCOMPARE(itunes::inspectBackup(dir.path()).deviceName, name);
    }

    void encryptionFlagOfOddManifests_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("encrypted");
        QTest::newRow("true, binary") << backupfixture::plistBytes({{QStringLiteral("IsEncrypted"), true}}, PlistFormat::Binary) << true;
        QTest::newRow("false, xml") << backupfixture::plistBytes({{QStringLiteral("IsEncrypted"), false}}, PlistFormat::Xml) << false;
        // With no IsEncrypted key the backup counts as not encrypted, as it does for garbage.
        QTest::newRow("flag missing") << backupfixture::plistBytes({{QStringLiteral("Version"), QStringLiteral("10.0")}}, PlistFormat::Xml) << false;
        QTest::newRow("garbage") << QByteArray("garbage") << false;
        // Zero bytes in keys and strings (libplist stops the program on some of them): the list is
        // read without harm, and its flag still counts.
        static const char zeroInKeys[] =
            "\x62\x70\x6c\x69\x73\x74\x30\x30\xd2\x01\x02\x03\x04\x5b\x49\x73\x45\x6e\x63\x72\x79\x70\x74"
            "\x65\x64\x59\x4c\x6f\x63\x6b\x64\x6f\x77\x6e\x00\x09\xd1\x05\x06\x5b\x44\x65\x76\x69\x63\x65"
            "\x00\x4e\x61\x6d\x65\x53\x78\x00\x79\x08\x0d\x19\x23\x24\x27\x33\x00\x00\x00\x00\x00\x00\x01"
            "\x01\x00\x00\x00\x00\x00\x00\x00\x07\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
            "\x00\x37";
        // sizeof counts the literal's terminating zero; subtracting 1 leaves only the listed
        // bytes.
        QTest::newRow("zero bytes in a key, binary") << QByteArray(zeroInKeys, sizeof zeroInKeys - 1) << true;
    }

    void encryptionFlagOfOddManifests()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, encrypted);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Manifest.plist")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(manifest);
        file.close();
        QCOMPARE(itunes::isBackupEncrypted(dir.path()), encrypted);
    }
};

QTEST_GUILESS_MAIN(TestItunesImport)
#include "tst_itunesimport.moc"
