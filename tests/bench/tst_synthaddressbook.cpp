/*
 * Checks that a SyntheticAddressBook built from a fixed seed produces the same well-formed
 * contacts every time, and that those contacts survive being written into a LocalDb. initTestCase
 * draws 600 contacts from index 0 once, and most tests check that shared m_sample. Two contacts
 * count as equal when the byte fingerprint helper gives the same result for both. The two database
 * tests work in files inside the shared temporary directory. One writes 300 contacts with
 * writeDatabase and matches each stored contact to the sample entry at its id minus one. The other
 * saves the same 300 contacts twice with saveContacts and uses asciiCaseFolded to predict which
 * names merge.
 */
#include "bench/SyntheticAddressBook.h"
#include "core/localdb/LocalDb.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"

#include <QDate>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Everything a contact holds, in order, as one comparable value.
QByteArray fingerprint(const Contact &contact)
{
    // The bytes hold the id, srcId and full name, then each entity type's key, its entity count
    // and each entity's srcId and values. Writing the count ahead of each list puts the boundary
    // between one type's entities and the next into the bytes.
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    // The id is part of the fingerprint, so two contacts with equal content but different ids do
    // not compare equal.
    stream << contact.id() << contact.srcId() << contact.fullName();
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        stream << it.key() << qint64(it.value().size());
        for (const Entity &entity : it.value())
            stream << entity.srcId() << entity.values();
    }
    return out;
}

// SQLite's NOCASE folds ASCII letters only, and so does the name lookup that decides merges.
QString asciiCaseFolded(const QString &name)
{
    QString folded = name;
    for (QChar &ch : folded) {
        // Only A to Z are lowered, so "ANNA" becomes "anna" while "Émile" keeps its "É". Two names
        // that differ only in a non-ASCII letter's case therefore stay distinct, as they do in the
        // lookup.
        if (ch >= u'A' && ch <= u'Z')
            ch = QChar(ch.unicode() + (u'a' - u'A'));
    }
    return folded;
}

} // namespace

class TestSynthAddressBook final : public QObject
{
    Q_OBJECT

    static constexpr std::uint32_t Seed = 20240611;
    // The statistical thresholds below scale with this size. With 600, photos must be strictly
    // between 150 and 252, each other entity kind needs more than 60, and distinct names must be
    // more than 540.
    static constexpr int SampleSize = 600;

    // Both the batch call contacts(start, count) and the single-index call contact(i) are used on
    // this generator, and the tests require them to agree.
    SyntheticAddressBook m_book{Seed};
    QList<Contact> m_sample;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The batch from index 0 is the reference that the other tests compare single contacts and
        // slices against.
        m_sample = m_book.contacts(0, SampleSize);
        QCOMPARE(m_sample.size(), SampleSize);
    }

    void sameSeedGivesIdenticalContacts()
    {
        // A second generator from the same seed must reproduce every one of the 600 contacts by
        // index.
        const SyntheticAddressBook again(Seed);
        for (int i = 0; i < SampleSize; ++i)
            QCOMPARE(fingerprint(again.contact(i)), fingerprint(m_sample.at(i)));
    }

    void contactDoesNotDependOnWhatWasMadeBefore()
    {
        // Random access, a slice from the middle and the batch from 0 must agree.
        const QList<Contact> slice = m_book.contacts(250, 40);
        // Slice element i is the contact at index 250 + i, so a batch started mid-way must not
        // depend on the contacts before it.
        for (int i = 0; i < slice.size(); ++i)
            QCOMPARE(fingerprint(slice.at(i)), fingerprint(m_sample.at(250 + i)));
        // Index 599 is the last contact of the sample, fetched alone with nothing generated before
        // it.
        QCOMPARE(fingerprint(m_book.contact(599)), fingerprint(m_sample.at(599)));
    }

    void otherSeedGivesOtherContacts()
    {
        const SyntheticAddressBook other(Seed + 1);
        int sameName = 0;
        for (int i = 0; i < 100; ++i) {
            const Contact theirs = other.contact(i);
            // Each of the first 100 contacts must differ as a whole. Only the names are allowed to
            // coincide by chance, and fewer than 5 of 100 may.
            QVERIFY(fingerprint(theirs) != fingerprint(m_sample.at(i)));
            sameName += theirs.fullName() == m_sample.at(i).fullName() ? 1 : 0;
        }
        QVERIFY2(sameName < 5, qPrintable(QStringLiteral("%1 of 100 names equal").arg(sameName)));
    }

    void everyContactHasOneNameMatchingItsFullName()
    {
        for (const Contact &c : std::as_const(m_sample)) {
            const QList<Entity> names = c.entities(pim::ENTITY_NAME);
            QCOMPARE(names.size(), 1);
            QVERIFY(!c.fullName().isEmpty());
            // The full name must be exactly what formatFullName derives from the single name
            // entity.
            QCOMPARE(formatFullName(names.first()), c.fullName());
            QVERIFY(!names.first().text(pim::name::Display).isEmpty());
        }
    }

    void everyContactHasOneToFourLabelledPhones()
    {
        int customLabels = 0;
        QSet<int> codesSeen;
        for (const Contact &c : std::as_const(m_sample)) {
            const QList<Entity> phones = c.entities(pim::ENTITY_PHONE);
            QVERIFY2(phones.size() >= 1 && phones.size() <= 4, qPrintable(c.fullName()));
            for (const Entity &phone : phones) {
                QVERIFY(!phone.text(pim::phone::Number).isEmpty());
                bool numeric = false;
                // The label is stored as numeric text. The ok flag catches a label that is not a
                // number, and the check after it requires the code to be one of phoneLabels().
                const int code = phone.text(pim::phone::Label).toInt(&numeric);
                QVERIFY(numeric);
                QVERIFY2(phoneLabels().contains(code), qPrintable(phone.text(pim::phone::Label)));
                codesSeen.insert(code);
                customLabels += phone.text(pim::phone::CustomLabel).isEmpty() ? 0 : 1;
            }
        }
        // At least one phone carries a custom label, and at least four different label codes occur
        // across the sample.
        QVERIFY(customLabels > 0);
        QVERIFY(codesSeen.size() >= 4); // not one label for everyone
    }

    void aboutAThirdHaveADistinctDecodableJpegPhoto()
    {
        QSet<QString> hashes;
        int withPhoto = 0;
        for (const Contact &c : std::as_const(m_sample)) {
            const QList<Entity> photos = c.entities(pim::ENTITY_PHOTO);
            QVERIFY(photos.size() <= 1);
            if (photos.isEmpty())
                continue;
            ++withPhoto;
            const QByteArray bytes = photos.first().bytes(pim::photo::Bytes);
            // The stored bytes must begin with the JPEG start-of-image marker, must decode as a 48
            // by 48 image, and must carry a Hash equal to photoHash of those bytes.
            QVERIFY(bytes.startsWith("\xFF\xD8")); // JPEG start-of-image marker
            const QImage picture = QImage::fromData(bytes, "JPG");
            QVERIFY(!picture.isNull());
            QCOMPARE(picture.size(), QSize(48, 48));
            QCOMPARE(photos.first().text(pim::photo::Hash), photoHash(bytes));
            hashes.insert(photos.first().text(pim::photo::Hash));
        }
        // With 600 contacts, 600/4 is 150 and 600*42/100 is 252, so between 151 and 251 photos
        // pass.
        QVERIFY2(withPhoto > SampleSize / 4 && withPhoto < SampleSize * 42 / 100,
                 qPrintable(QStringLiteral("%1 photos in %2").arg(withPhoto).arg(SampleSize)));
        // The set of hashes is as large as the number of photos only when no two photos share a
        // hash.
        QCOMPARE(hashes.size(), withPhoto);
    }

    void otherEntitiesAreWellFormed()
    {
        int birthdays = 0, addresses = 0, memberships = 0, organizations = 0, notes = 0, emails = 0;
        for (const Contact &c : std::as_const(m_sample)) {
            for (const Entity &event : c.entities(pim::ENTITY_EVENT)) {
                QVERIFY(QDate::fromString(event.text(pim::event::Date), u"yyyy-MM-dd").isValid());
                // The events are counted as birthdays, and every one must carry label "3" and a
                // date in yyyy-MM-dd form.
                QCOMPARE(event.text(pim::event::Label), QStringLiteral("3"));
                ++birthdays;
            }
            for (const Entity &postal : c.entities(pim::ENTITY_POSTAL)) {
                QCOMPARE(postal.text(pim::postal::Formatted), formatAddress(postal));
                QVERIFY(!postal.text(pim::postal::Street).isEmpty() && !postal.text(pim::postal::City).isEmpty()
                        && !postal.text(pim::postal::Country).isEmpty());
                ++addresses;
            }
            for (const Entity &membership : c.entities(pim::ENTITY_GROUP)) {
                const qsizetype index = SyntheticAddressBook::groupNames().indexOf(membership.text(pim::group::Name));
                QVERIFY(index >= 0);
                // The group's RowId is its position in groupNames plus one, so the first name in
                // that list must have RowId "1".
                QCOMPARE(membership.text(pim::group::RowId), QString::number(index + 1));
                ++memberships;
            }
            for (const Entity &email : c.entities(pim::ENTITY_EMAIL)) {
                QCOMPARE(email.text(pim::email::Address).count(u'@'), 1);
                ++emails;
            }
            organizations += int(c.entities(pim::ENTITY_ORGANIZATION).size());
            notes += int(c.entities(pim::ENTITY_NOTE).size());
        }
        // Each kind must occur on more than 60 of the 600 contacts. Organizations are also capped
        // below 600, so not every contact has one.
        for (int count : {birthdays, addresses, memberships, organizations, notes, emails})
            QVERIFY(count > SampleSize / 10);
        QVERIFY(organizations < SampleSize); // "on some", not on everyone
    }

    void namesCoverManyScripts_data()
    {
        // Each row gives an inclusive range of code points, and the test passes when any sample
        // name has at least one code point in that range.
        QTest::addColumn<char32_t>("first");
        QTest::addColumn<char32_t>("last");
        QTest::newRow("Latin with diacritics") << U'\u00C0' << U'\u024F';
        QTest::newRow("Greek") << U'\u0370' << U'\u03FF';
        QTest::newRow("Cyrillic") << U'\u0400' << U'\u04FF';
        QTest::newRow("Hebrew") << U'\u0590' << U'\u05FF';
        QTest::newRow("Arabic") << U'\u0600' << U'\u06FF';
        QTest::newRow("Katakana") << U'\u30A0' << U'\u30FF';
        QTest::newRow("CJK ideographs") << U'\u4E00' << U'\u9FFF';
        QTest::newRow("Hangul") << U'\uAC00' << U'\uD7AF';
    }

    void namesCoverManyScripts()
    {
        QFETCH(char32_t, first);
        QFETCH(char32_t, last);
        auto hasScript = [&](const QString &text) {
            // toUcs4 yields whole code points, so the comparison works on scalar values rather
            // than UTF-16 units.
            for (char32_t cp : text.toUcs4()) {
                if (cp >= first && cp <= last)
                    return true;
            }
            return false;
        };
        int found = 0;
        for (const Contact &c : std::as_const(m_sample)) {
            // first() relies on every contact having a name entity, which
            // everyContactHasOneNameMatchingItsFullName checks.
            const Entity name = c.entities(pim::ENTITY_NAME).first();
            // Katakana appears as the phonetic reading of Japanese names.
            found += hasScript(c.fullName()) || hasScript(name.text(pim::name::PhoneticFirst))
                    || hasScript(name.text(pim::name::PhoneticLast))
                ? 1
                : 0;
        }
        QVERIFY2(found > 0, "no name in this script");
    }

    void namesAreMostlyUniqueButSomeRepeat()
    {
        QSet<QString> distinct;
        for (const Contact &c : std::as_const(m_sample))
            distinct.insert(c.fullName());
        // The first check needs at least one repeated full name. The second needs more than 540 of
        // the 600 names to be distinct.
        QVERIFY2(distinct.size() < SampleSize, "no repeated full name");
        QVERIFY2(distinct.size() > SampleSize * 9 / 10, qPrintable(QString::number(distinct.size())));
    }

    void writtenDatabaseHoldsEveryContactAsGenerated()
    {
        constexpr int count = 300;
        LocalDb db(m_dir.filePath(QStringLiteral("written.db")));
        // A fresh file is written with the first 300 contacts of the same seed, so they match
        // m_sample entries 0 to 299.
        const SyntheticAddressBook::WriteSummary summary = m_book.writeDatabase(db, count);
        QCOMPARE(summary.contacts, qint64(count));

        // Plain inserts: repeated names stay separate contacts, so every one is listed.
        const QList<Contact> listed = db.searchContacts(0, QString());
        QCOMPARE(listed.size(), count);
        qint64 rows = 0, photos = 0;
        for (const Contact &stored : listed) {
            // Ids follow the order of writing on a fresh file.
            QVERIFY(stored.id() >= 1 && stored.id() <= count);
            // Generated contacts are compared only after the stored id is copied in. The
            // comparison then covers the name, the entity type keys, the per-type counts and every
            // entity's values, in order.
            Contact expected = m_sample.at(int(stored.id() - 1));
            expected.setId(stored.id());
            QCOMPARE(stored.fullName(), expected.fullName());
            QCOMPARE(stored.entities().keys(), expected.entities().keys());
            for (auto it = expected.entities().cbegin(); it != expected.entities().cend(); ++it) {
                const QList<Entity> got = stored.entities(it.key());
                QCOMPARE(got.size(), it.value().size());
                for (qsizetype i = 0; i < got.size(); ++i)
                    QCOMPARE(got.at(i).values(), it.value().at(i).values());
                rows += got.size();
                photos += it.key() == pim::ENTITY_PHOTO ? got.size() : 0;
            }
        }
        // The summary's row and photo totals must equal the entities actually read back, counted
        // across all types.
        QCOMPARE(summary.dataRows, rows);
        QCOMPARE(summary.photos, photos);

        QStringList groups;
        for (const ContactGroup &g : db.listGroups())
            groups.append(g.name());
        // Sorting both lists compares the set of groups written, without depending on the order
        // listGroups returns them in.
        QStringList expectedGroups = SyntheticAddressBook::groupNames();
        expectedGroups.sort();
        groups.sort();
        QCOMPARE(groups, expectedGroups);
    }

    void mergedSaveKeepsOneContactPerNameAndResavingWritesNothing()
    {
        constexpr int count = 300;
        LocalDb db(m_dir.filePath(QStringLiteral("merged.db")));
        db.create();
        db.beginTransaction();
        SyntheticAddressBook::createGroups(db);

        QHash<QString, int> cardsPerName;
        // Names are folded the same way the merge lookup folds them. Each folded name's first save
        // creates a contact, and every later save merges. For example, 300 cards with 290 distinct
        // folded names give 10 merges.
        for (int i = 0; i < count; ++i)
            ++cardsPerName[asciiCaseFolded(m_sample.at(i).fullName())];
        int firstPassMerges = 0;
        for (int i = 0; i < count; ++i)
            firstPassMerges += db.saveContacts(m_sample.at(i)).merged ? 1 : 0;
        db.endTransaction(true);
        QCOMPARE(firstPassMerges, count - int(cardsPerName.size()));
        // After the first pass there is exactly one stored contact per folded name.
        QCOMPARE(db.searchContacts(0, QString()).size(), cardsPerName.size());

        // Contacts come shaped as stored, so a second save of a uniquely named one changes nothing;
        // only people with several cards see their single-valued entities (photo, company, group)
        // taken over by the other card again.
        db.beginTransaction();
        for (int i = 0; i < count; ++i) {
            const Contact &incoming = m_sample.at(i);
            const LocalDb::SaveResult saved = db.saveContacts(incoming);
            const auto &[result, merged, written, deferred] = saved;
            // On the second pass every name already exists, so every save must report a merge.
            QVERIFY(merged);
            // An empty written list is required only for names held by a single card. Names shared
            // by several cards may rewrite entities, as the comment above explains.
            if (cardsPerName.value(asciiCaseFolded(incoming.fullName())) == 1)
                QVERIFY2(written.isEmpty(), qPrintable(incoming.fullName()));
        }
        db.endTransaction(true);
        // The second pass must not add contacts, so the count stays at one per folded name.
        QCOMPARE(db.searchContacts(0, QString()).size(), cardsPerName.size());
    }
};

QTEST_GUILESS_MAIN(TestSynthAddressBook)
#include "tst_synthaddressbook.moc"
