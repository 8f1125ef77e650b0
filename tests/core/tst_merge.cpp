/*
 * Qt Test suite for how LocalDb merges an incoming contact into a stored contact whose full name
 * matches it ignoring case, one entity type at a time. Each test gets its own SQLite file from
 * freshDb and fills it either directly with insertContact/insertEntity or through saveContacts. It
 * then runs the save under test and reads the result back with loadContact, searchContacts or raw
 * count queries. Data-driven tests pair a _data function that adds named columns with a test
 * function that fetches them by the same names and types. Other tests cover the combine rule's key
 * tables, copying between databases, entities held back for the caller to store, group and photo
 * handling, and rollback on a failing insert.
 */
#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/ContactFormat.h"
#include "TestContacts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testing;

using EntityList = QList<Entity>;

// Holds the temporary directory and a file counter shared by every test, so databases made in one
// run never collide while each test still starts from an empty file.
class TestMerge final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Pre-incremented in freshDb, so the first database is m1.db, the second m2.db, and so on; no
    // two calls reuse a name.
    int m_counter = 0;

    // Builds a LocalDb on a new file inside m_dir and creates it before returning; the caller owns
    // it, and the file goes away with the temporary directory when the test object is destroyed.
    std::unique_ptr<LocalDb> freshDb()
    {
        auto db = std::make_unique<LocalDb>(m_dir.filePath(QStringLiteral("m%1.db").arg(++m_counter)));
        // Must run before any insert, save or query; every test relies on a freshly created, empty
        // schema.
        db->create();
        return db;
    }

    // Flattens each entity to the text of the chosen columns joined by '|', one string per entity
    // in list order; a missing or null value gives an empty field, so a phone "555" with label "2"
    // and no custom label renders as "555|2|".
    static QStringList render(const EntityList &list, const QList<int> &columns)
    {
        QStringList out;
        for (const Entity &e : list) {
            QStringList parts;
            for (int c : columns)
                parts << e.text(c);
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    // Opens a second, raw read-write connection to the same file and returns the first column of
    // the first row, so tests can check tables directly without going through LocalDb.
    static int count(LocalDb &db, const QString &sql)
    {
        Sqlite3DB raw;
        raw.openThrow(db.path(), Sqlite3DB::OpenReadWrite);
        Sqlite3Cursor c = raw.queryThrow(sql);
        // -1 marks a query that returned no row, which differs from a real count of 0.
        return c.moveNext() ? c.getInt(0) : -1;
    }

private slots:
    // Checks the combine rule's key lists directly; mergeKeys also reports through its bool
    // out-parameter whether a type keeps only one entity per contact.
    void keyTables()
    {
        const LocalDbCombineRule rule;
        bool single = true;
        // Name entities have no merge keys, and single must come back false even though it went in
        // true, so the rule writes the out-parameter for this type rather than leaving it alone.
        QVERIFY(rule.mergeKeys(pim::ENTITY_NAME, single).isEmpty());
        QVERIFY(!single);
        QVERIFY(rule.identityKeys(pim::EntityType(0)).isEmpty()); // codes that name no type
        QVERIFY(rule.emptyKeys(pim::EntityType(14)).isEmpty());
        // QStringList comparison is order-sensitive, so the order the rule lists postal keys in
        // ("data1", "data10", "data11", "data8", ...) is part of what is checked, not just the
        // set.
        QCOMPARE(rule.mergeKeys(pim::ENTITY_POSTAL, single),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data10"), QStringLiteral("data11"),
                              QStringLiteral("data8"), QStringLiteral("data7"), QStringLiteral("data4"),
                              QStringLiteral("data9"), QStringLiteral("data2"), QStringLiteral("data3"),
                              QStringLiteral("data5"), QStringLiteral("data6")}));
        QCOMPARE(rule.compareKeys(pim::ENTITY_IM),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data5"), QStringLiteral("data6"),
                              QStringLiteral("data2"), QStringLiteral("data3")}));
        // These identity keys are what everyColumnSurvivesAMerge later keeps when it reduces an
        // organization to a bare entity.
        QCOMPARE(rule.identityKeys(pim::ENTITY_ORGANIZATION),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data5"), QStringLiteral("data4")}));
        const QList<std::pair<pim::EntityType, bool>> singles{
            {pim::ENTITY_PHOTO, true}, {pim::ENTITY_PHONE, false},        {pim::ENTITY_NICKNAME, true},
            {pim::ENTITY_GROUP, true}, {pim::ENTITY_NOTE, false},         {pim::ENTITY_ORGANIZATION, true},
            {pim::ENTITY_WEBSITE, false}};
        // The same single variable is reused across calls, and the expected values alternate
        // between true and false, so a call that failed to overwrite it would leave the previous
        // answer and fail the comparison.
        for (auto [type, expected] : singles) {
            (void)rule.mergeKeys(type, single);
            QCOMPARE(single, expected);
        }
        // The iOS rule must give phones exactly the same merge keys as the base rule.
        const IOSContactCombineRule ios;
        QCOMPARE(ios.mergeKeys(pim::ENTITY_PHONE, single), rule.mergeKeys(pim::ENTITY_PHONE, single));
    }

    // Each row: a stored contact with some entities of one type, one incoming entity of that type
    // merged by saveContacts, and what the database holds afterwards.
    void mergeRules_data()
    {
        // Per row: the entity type, entities inserted directly (bypassing any merge), one incoming
        // entity that goes through saveContacts, the columns to render, the rendered rows expected
        // afterwards, how many entities the save reports as written for that type, and whether the
        // first stored entity keeps its id.
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<EntityList>("stored");
        QTest::addColumn<Entity>("incoming");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("firstIdKept");

        using namespace pim;
        // Sets CustomLabel to a null string so it renders as an empty last field.
        const auto phone = [](const char *n, const char *l) {
            return entity({{phone::Number, s(n)}, {phone::Label, s(l)}, {phone::CustomLabel, QString()}});
        };
        // Uses the labelled:: column codes for phones, e-mails, events, nicknames, relations and
        // websites alike, so every such row assumes those types keep value, label and custom label
        // in the same columns.
        const QList<int> c123{labelled::Value, labelled::Label, labelled::CustomLabel};
        // Same number is the match; the stored row takes the new label, keeps its id, and counts
        // as one entity written.
        QTest::newRow("phone same number, new label: label updated in place")
            << pim::ENTITY_PHONE << EntityList{phone("555", "1")} << phone("555", "2") << c123
            << QStringList{QStringLiteral("555|2|")} << 1 << true;
        QTest::newRow("phone new number: added")
            << pim::ENTITY_PHONE << EntityList{phone("555", "1")} << phone("777", "2") << c123
            << QStringList{QStringLiteral("555|1|"), QStringLiteral("777|2|")} << 1 << true;
        // A merge that changes nothing reports zero entities written for the type.
        QTest::newRow("phone identical: nothing written")
            << pim::ENTITY_PHONE << EntityList{phone("555", "1")} << phone("555", "1") << c123
            << QStringList{QStringLiteral("555|1|")} << 0 << true;
        // A null incoming label and a missing custom label leave the stored "1" and "Boat" in
        // place, yet the save still reports one entity written.
        QTest::newRow("phone empty label does not wipe the stored one")
            << pim::ENTITY_PHONE
            << EntityList{entity({{phone::Number, s("555")}, {phone::Label, s("1")}, {phone::CustomLabel, s("Boat")}})}
            << entity({{phone::Number, s("555")}, {phone::Label, QString()}}) << c123
            << QStringList{QStringLiteral("555|1|Boat")} << 1 << true;
        // The match is the second stored phone; the first stays first with its id, and only "222"
        // takes label "3".
        QTest::newRow("phone matches the second stored one")
            << pim::ENTITY_PHONE << EntityList{phone("111", "1"), phone("222", "1")} << phone("222", "3")
            << c123 << QStringList{QStringLiteral("111|1|"), QStringLiteral("222|3|")} << 1 << true;
        // The incoming e-mail has a custom label but no label: the stored label "1" stays and the
        // custom label is added beside it.
        QTest::newRow("email custom label")
            << pim::ENTITY_EMAIL << EntityList{entity({{email::Address, s("a@b")}, {email::Label, s("1")}})}
            << entity({{email::Address, s("a@b")}, {email::CustomLabel, s("Privé")}}) << c123
            << QStringList{s("a@b|1|Privé")} << 1 << true;
        // Notes are not single, so a note with different text becomes a second row instead of
        // replacing the first.
        QTest::newRow("second note: added")
            << pim::ENTITY_NOTE << EntityList{entity({{note::Text, s("first")}})} << entity({{note::Text, s("second")}})
            << QList<int>{note::Text} << QStringList{QStringLiteral("first"), QStringLiteral("second")} << 1 << true;
        // Events with the same date are one entity; only the label changes, from "3" to "1".
        QTest::newRow("event same date, other label: updated")
            << pim::ENTITY_EVENT << EntityList{entity({{event::Date, s("2000-01-02")}, {event::Label, s("3")}})}
            << entity({{event::Date, s("2000-01-02")}, {event::Label, s("1")}}) << c123
            << QStringList{QStringLiteral("2000-01-02|1|")} << 1 << true;
        // For a single type the name is no barrier: a different nickname still replaces the stored
        // one and keeps its id.
        QTest::newRow("nickname is single: replaced in place")
            << pim::ENTITY_NICKNAME << EntityList{entity({{nickname::Name, s("Bob")}})}
            << entity({{nickname::Name, s("Бобби")}}) << QList<int>{nickname::Name} << QStringList{s("Бобби")} << 1
            << true;
        // Nicknames and organizations keep their label through a merge, like every labelled type.
        const QList<int> orgColumns{organization::Company, organization::Label, organization::CustomLabel,
                                    organization::Title};
        // The incoming label "0", custom label "x" and title "CTO" all replace or fill the stored
        // values, and the one stored organization keeps its id.
        QTest::newRow("organization is single; its label is merged")
            << pim::ENTITY_ORGANIZATION
            << EntityList{entity({{organization::Company, s("Acme")},
                                  {organization::Label, s("1")},
                                  {organization::Title, s("Dev")}})}
            << entity({{organization::Company, s("Acme")},
                       {organization::Label, s("0")},
                       {organization::CustomLabel, s("x")},
                       {organization::Title, s("CTO")}})
            << orgColumns << QStringList{QStringLiteral("Acme|0|x|CTO")} << 1 << true;
        // With nothing stored there is no first id to keep, so firstIdKept is false; the new
        // entity is stored with its label.
        QTest::newRow("organization, new: stored with its label")
            << pim::ENTITY_ORGANIZATION << EntityList{}
            << entity({{organization::Company, s("Acme")}, {organization::Label, s("1")}, {organization::Title, s("CTO")}})
            << orgColumns << QStringList{QStringLiteral("Acme|1||CTO")} << 1 << false;
        QTest::newRow("organization, only the label differs: updated")
            << pim::ENTITY_ORGANIZATION
            << EntityList{entity({{organization::Company, s("Acme")}, {organization::Label, s("0")}})}
            << entity({{organization::Company, s("Acme")}, {organization::Label, s("1")}}) << orgColumns
            << QStringList{QStringLiteral("Acme|1||")} << 1 << true;
        // The incoming organization carries no label, so the stored custom label "Board" survives
        // while the title "Chair" is added.
        QTest::newRow("organization, no label coming: the stored one stays")
            << pim::ENTITY_ORGANIZATION
            << EntityList{entity({{organization::Company, s("Acme")}, {organization::CustomLabel, s("Board")}})}
            << entity({{organization::Company, s("Acme")}, {organization::Title, s("Chair")}}) << orgColumns
            << QStringList{QStringLiteral("Acme||Board|Chair")} << 1 << true;
        QTest::newRow("nickname, new: stored with its label")
            << pim::ENTITY_NICKNAME << EntityList{}
            << entity({{nickname::Name, s("Bob")}, {nickname::Label, s("4")}, {nickname::CustomLabel, s("kurz")}})
            << c123 << QStringList{QStringLiteral("Bob|4|kurz")} << 1 << false;
        QTest::newRow("nickname, same name, other label: updated in place")
            << pim::ENTITY_NICKNAME << EntityList{entity({{nickname::Name, s("Bob")}, {nickname::Label, s("1")}})}
            << entity({{nickname::Name, s("Bob")}, {nickname::Label, s("4")}}) << c123
            << QStringList{QStringLiteral("Bob|4|")} << 1 << true;
        // Postal addresses match on the same formatted text; the incoming country and PO box join
        // the stored city in one row.
        QTest::newRow("postal same text: parts merged, those kept as received too")
            << pim::ENTITY_POSTAL
            << EntityList{entity({{postal::Formatted, s("Main St 1")}, {postal::City, s("Oslo")}})}
            << entity({{postal::Formatted, s("Main St 1")},
                       {postal::Country, s("Norge")},
                       {postal::PoBox, s("PB 7")}})
            << QList<int>{postal::Formatted, postal::PoBox, postal::City, postal::Country}
            << QStringList{QStringLiteral("Main St 1|PB 7|Oslo|Norge")} << 1 << true;
        // The protocol takes part in the match: the same handle with protocol "4" is a new row
        // next to the one with "1".
        QTest::newRow("im other protocol: added")
            << pim::ENTITY_IM << EntityList{entity({{im::Handle, s("zoe")}, {im::Protocol, s("1")}})}
            << entity({{im::Handle, s("zoe")}, {im::Protocol, s("4")}}) << QList<int>{im::Handle, im::Protocol}
            << QStringList{QStringLiteral("zoe|1"), QStringLiteral("zoe|4")} << 1 << true;
        // A relation with the same name takes the incoming label, "13" becoming "2".
        QTest::newRow("relation") << pim::ENTITY_RELATION
                                  << EntityList{entity({{relation::Name, s("Ana")}, {relation::Label, s("13")}})}
                                  << entity({{relation::Name, s("Ana")}, {relation::Label, s("2")}}) << c123
                                  << QStringList{s("Ana|2|")} << 1 << true;
        QTest::newRow("website") << pim::ENTITY_WEBSITE << EntityList{}
                                 << entity({{website::Url, s("https://a")}, {website::Label, s("2")}}) << c123
                                 << QStringList{s("https://a|2|")} << 1 << false;
        // An entity whose only value sits outside the type's columns has no merge key at all, so
        // nothing is stored and nothing is reported written.
        QTest::newRow("new entity without any merge key: not stored")
            << pim::ENTITY_PHONE << EntityList{} << entity({{5, s("ignored")}}) // data5: a column phones do not use
            << c123 << QStringList{} << 0 << false;
        // A merge key that is present but null still counts: the phone is stored, and every
        // rendered column is empty.
        QTest::newRow("new entity with empty merge keys: stored empty")
            << pim::ENTITY_PHONE << EntityList{} << entity({{phone::Number, QString()}}) << c123 << QStringList{s("||")}
            << 1 << false;
        // Name entities never take part in a merge: the stored first name "Ann" stays and nothing
        // is written.
        QTest::newRow("name entities are never merged")
            << pim::ENTITY_NAME << EntityList{entity({{name::First, s("Ann")}})} << entity({{name::First, s("Other")}})
            << QList<int>{name::First} << QStringList{QStringLiteral("Ann")} << 0 << true;
    }

    // Stores the row's entities under "Ann Lee", saves "ANN LEE" with one incoming entity, and
    // checks that it merged into that same contact with the expected rows and write count.
    void mergeRules()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(EntityList, stored);
        QFETCH(Entity, incoming);
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, expected);
        QFETCH(int, written);
        QFETCH(bool, firstIdKept);

        auto db = freshDb();
        // Id 0 before insertion; insertContact gives base its id, which later lines read back
        // through base.id().
        Contact base(0, QString(), QStringLiteral("Ann Lee"));
        db->insertContact(base);
        qint64 firstId = 0;
        // Each entity is taken by value because insertEntity sets the id on the object it is
        // given; firstId records the id of the first one inserted.
        for (Entity e : stored) {
            db->insertEntity(base.id(), type, e);
            if (!firstId)
                firstId = e.id();
        }
        // The name differs from the stored one only in case, which must be enough for the save to
        // merge into it.
        Contact in(0, QStringLiteral("incoming-src"), QStringLiteral("ANN LEE"));
        in.addEntity(type, incoming);
        const LocalDb::SaveResult saved = db->saveContacts(in);
        // The bindings follow SaveResult's field order: the resulting contact, the merged flag,
        // the per-type map of written entities, and the per-type map of held-back entities.
        const auto &[result, merged, out, deferred] = saved;
        QVERIFY(deferred.isEmpty());
        QVERIFY(merged);
        QCOMPARE(result.id(), base.id());
        QCOMPARE(result.fullName(), QStringLiteral("Ann Lee")); // the stored name stays
        // Compares how many entities of the type the save reports as written, not how many are
        // stored.
        QCOMPARE(out.value(type).size(), written);

        const EntityList after = db->loadContact(base.id()).entities(type);
        QCOMPARE(render(after, columns), expected);
        // Only checked when a first id existed; rows with nothing stored would otherwise compare
        // against 0, and the unstored row would call first() on an empty list.
        if (firstIdKept)
            QCOMPARE(after.first().id(), firstId);
        // Every entity reported as written must carry a real id that now exists on the stored
        // contact.
        for (const Entity &w : out.value(type)) {
            QVERIFY(w.id() > 0);
            QVERIFY(std::any_of(after.cbegin(), after.cend(), [&](const Entity &e) { return e.id() == w.id(); }));
        }
        // A merge never adds a second contact row.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
    }

    // What a column of the contact of everyTypeContact must read as once stored in db: what came
    // in, except the two columns the database makes itself.
    static QVariant storedValue(LocalDb &db, pim::EntityType type, int column, const Entity &incoming)
    {
        // The database computes a photo's hash itself, so the expected hash is recomputed from the
        // incoming bytes rather than taken from the fixture.
        if (type == pim::ENTITY_PHOTO && column == pim::photo::Hash)
            return photoHash(incoming.bytes(pim::photo::Bytes));
        // Group memberships point at this database's own group id, found here by the group's name.
        if (type == pim::ENTITY_GROUP && column == pim::group::RowId) {
            for (const ContactGroup &g : db.listGroups()) {
                if (g.name() == incoming.text(pim::group::Name))
                    return QString::number(g.id());
            }
            // When no group has that name, the returned text cannot equal a numeric id, so the
            // comparison fails and shows which group was missing.
            return QStringLiteral("(no group named %1)").arg(incoming.text(pim::group::Name));
        }
        // Only the photo bytes column is compared as a byte array; every other column is compared
        // as text, and the caller converts the stored value the same way so the QVariant types
        // agree.
        return column == pim::photo::Bytes ? QVariant(incoming.bytes(column)) : QVariant(incoming.text(column));
    }

    // Every stored column of every entity type, merged into a database that holds nothing, the
    // same person already, or the same person with each entity reduced to what identifies it.
    void everyColumnSurvivesAMerge_data()
    {
        // One row per entity type code from 1 to ENTITY_TYPE_LAST, per column that type stores,
        // per holding; a row's name reads like "type 3 data7, empty".
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("holding");

        const QStringList holdings{QStringLiteral("empty"), QStringLiteral("same person"),
                                   QStringLiteral("same person, bare entities")};
        for (int code = 1; code <= pim::ENTITY_TYPE_LAST; ++code) {
            const auto type = pim::EntityType(code);
            for (const int column : LocalDb::columnsOfType(type)) {
                for (const QString &holding : holdings) {
                    QTest::addRow("type %d data%d, %s", code, column, qPrintable(holding)) << type << column << holding;
                }
            }
        }
    }

    void everyColumnSurvivesAMerge()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(int, column);
        QFETCH(QString, holding);

        // A new test column is checked on every call, so the rule, database and fixture are
        // rebuilt each time.
        const LocalDbCombineRule rule;
        auto db = freshDb();
        // The fixture name mixes accented, Polish and Chinese characters, so text columns carry
        // non-ASCII data through the merge.
        const Contact incoming = everyTypeContact(s("Zoë Łukasiewicz-李"));
        QVERIFY(incoming.entities(type).first().contains(column)); // the fixture sets every column
        // "same person" stores the whole fixture first, so the second save merges identical
        // values.
        if (holding == QStringLiteral("same person")) {
            (void)db->saveContacts(incoming);
        } else if (holding == QStringLiteral("same person, bare entities")) {
            // "bare entities" stores, for each type, only the first entity's identifying values,
            // so the second save must fill in every other column by merging.
            Contact bare(0, QString(), incoming.fullName());
            for (auto it = incoming.entities().cbegin(); it != incoming.entities().cend(); ++it) {
                Entity reduced;
                // Names are never merged: the stored one stays, so it is stored whole.
                const QStringList keep = it.key() == pim::ENTITY_NAME ? it.value().first().values().keys()
                                         : it.key() == pim::ENTITY_GROUP ? QStringList{QStringLiteral("data2")}
                                                                         : rule.identityKeys(it.key());
                // Copies each kept key of the first entity only; types with several entities
                // contribute just their first one to the bare contact.
                for (const QString &key : keep)
                    reduced.setValue(key, it.value().first().value(key));
                bare.addEntity(it.key(), reduced);
            }
            (void)db->saveContacts(bare);
        }

        // Only the "empty" holding may produce a fresh contact; both other holdings must report a
        // merge.
        const LocalDb::SaveResult saved = db->saveContacts(incoming);
        QCOMPARE(saved.merged, holding != QStringLiteral("empty"));
        const EntityList stored = db->loadContact(saved.stored.id()).entities(type);
        // Exactly one entity of the type after the save: merging never duplicates an entity that
        // already matches.
        QCOMPARE(stored.size(), 1);
        const QVariant expected = storedValue(*db, type, column, incoming.entities(type).first());
        const QVariant actual = stored.first().value(column);
        // The stored value is converted to bytes or text to match the kind storedValue returned,
        // since QVariant equality depends on the held type.
        QCOMPARE(column == pim::photo::Bytes ? QVariant(actual.toByteArray()) : QVariant(actual.toString()), expected);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
    }

    // A copy into another database is the same merge, contact by contact: nothing of any column
    // is left behind on the way.
    void copyKeepsEveryColumn()
    {
        // The source is filled with insertContact and insertEntity, which store every column as
        // given without merging.
        auto source = freshDb();
        auto target = freshDb();
        // Stored row by row, as a phone's reader stores it: the source holds every column.
        const Contact person = everyTypeContact(s("Zoë Łukasiewicz-李"));
        Contact row(0, QString(), person.fullName());
        source->insertContact(row);
        for (auto it = person.entities().cbegin(); it != person.entities().cend(); ++it) {
            for (Entity e : it.value())
                source->insertEntity(row.id(), it.key(), e);
        }
        // ensureGroup runs inside a transaction committed with true, so the source holds a group
        // row named like the fixture's membership.
        source->beginTransaction();
        (void)source->ensureGroup(person.entities(pim::ENTITY_GROUP).first().text(pim::group::Name));
        source->endTransaction(true);
        // The copier must report exactly one contact copied.
        const ContactCopier::Result copied = ContactCopier::run(*source, 0, *target);
        QCOMPARE(copied.copied, 1);
        const QList<Contact> from = source->searchContacts(0, QString());
        const QList<Contact> to = target->searchContacts(0, QString());
        QCOMPARE(from.size(), 1);
        // Confirms the source kept the organization symbol "7" from the fixture, so a non-empty
        // value is known to be present before the copy is compared.
        QCOMPARE(from.first().entities(pim::ENTITY_ORGANIZATION).first().text(pim::organization::Symbol), s("7"));
        QCOMPARE(to.size(), 1);
        // The target must hold the same entity types in the same order as the source.
        QCOMPARE(to.first().entities().keys(), from.first().entities().keys());
        for (auto it = from.first().entities().cbegin(); it != from.first().entities().cend(); ++it) {
            const EntityList &copies = to.first().entities(it.key());
            QCOMPARE(copies.size(), it.value().size());
            // Compares every stored column of each type's first entity; the group row id is
            // instead expected to be the target's own id for the group of that name, since ids
            // differ between files.
            for (const int column : LocalDb::columnsOfType(it.key())) {
                QVariant expected = it.value().first().value(column);
                if (it.key() == pim::ENTITY_GROUP && column == pim::group::RowId)
                    expected = storedValue(*target, it.key(), column, it.value().first());
                // On failure the message names the type code, the column and both values.
                QVERIFY2(copies.first().value(column) == expected,
                         qPrintable(QStringLiteral("type %1 data%2: %3 became %4")
                                        .arg(pim::code(it.key()))
                                        .arg(column)
                                        .arg(expected.toString(), copies.first().value(column).toString())));
            }
        }
    }

    // What a save returns is what the file then holds: an entity a merge changed shows its new
    // values, once, also for a type that keeps a single entity.
    void savedContactIsWhatIsStored_data()
    {
        // Two entities of one type, saved under the same name "Ann" one after the other, so the
        // second save merges into the first.
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<Entity>("first");
        QTest::addColumn<Entity>("second");
        using namespace pim;
        // Labels are given as integers here, while mergeRules uses strings.
        QTest::newRow("e-mail label changed")
            << ENTITY_EMAIL << entity({{email::Address, s("a@b.c")}, {email::Label, 1}})
            << entity({{email::Address, s("a@b.c")}, {email::Label, 0}});
        QTest::newRow("phone gets a custom label")
            << ENTITY_PHONE << entity({{phone::Number, s("555")}, {phone::Label, 2}})
            << entity({{phone::Number, s("555")}, {phone::Label, 0}, {phone::CustomLabel, s("Boat")}});
        QTest::newRow("nickname replaced") << ENTITY_NICKNAME << entity({{nickname::Name, s("Bob")}})
                                           << entity({{nickname::Name, s("Bobby")}});
        QTest::newRow("organization gets a title")
            << ENTITY_ORGANIZATION << entity({{organization::Company, s("Acme")}})
            << entity({{organization::Company, s("Acme")}, {organization::Title, s("Boss")}});
    }

    // Checks that the contact a merging save returns matches, id and every column, what
    // loadContact then reads from the file.
    void savedContactIsWhatIsStored()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(Entity, first);
        QFETCH(Entity, second);
        auto db = freshDb();
        Contact one(0, QString(), QStringLiteral("Ann"));
        one.addEntity(type, first);
        (void)db->saveContacts(one);
        Contact two(0, QString(), QStringLiteral("Ann"));
        two.addEntity(type, second);
        const LocalDb::SaveResult saved = db->saveContacts(two);
        QVERIFY(saved.merged);
        // One changed entity is reported written, including for the single types nickname and
        // organization.
        QCOMPARE(saved.written.value(type).size(), 1);

        // One line per entity: its id followed by the text of every column the type stores, so the
        // comparison also catches a stale or duplicated id.
        const auto rows = [type](const Contact &contact) {
            QStringList out;
            for (const Entity &e : contact.entities(type)) {
                QStringList values{QString::number(e.id())};
                for (int column : LocalDb::columnsOfType(type))
                    values.append(e.text(column));
                out.append(values.join(u'|'));
            }
            return out;
        };
        const QStringList stored = rows(db->loadContact(saved.stored.id()));
        QCOMPARE(stored.size(), 1);
        // The returned contact must equal the reloaded one line for line, including holding only
        // one entity of the type.
        QCOMPARE(rows(saved.stored), stored);
    }

    // A save that leaves a new contact's entities to its caller (who stores them later, as a
    // transfer does once the phone has named them): what the caller then stores is what a plain
    // save stores, also for a card that repeats values and a person listed twice (the caller is
    // asked to store what it holds of the first card before the second merges into it).
    void deferredEntitiesAreWhatASaveStores_data()
    {
        // Each row is a list of cards saved in order, both by a plain database and by one that
        // holds entities back for its caller.
        QTest::addColumn<QList<Contact>>("cards");
        using namespace pim;
        // The card repeats phone "1", and has two nicknames, two organizations and two groups, so
        // the single types and repeated values are exercised while entities are held back.
        Contact repeats(0, QString(), s("Bo Ek"));
        repeats.addEntity(ENTITY_NAME, entity({{name::Display, s("Bo Ek")}, {name::First, s("Bo")}}));
        repeats.addEntity(ENTITY_PHOTO, entity({{photo::Bytes, QByteArray("one")}}));
        for (const char *number : {"1", "2", "1"})
            repeats.addEntity(ENTITY_PHONE, entity({{phone::Number, s(number)}, {phone::Label, s("2")}}));
        repeats.addEntity(ENTITY_NICKNAME, entity({{nickname::Name, s("Bob")}}));
        repeats.addEntity(ENTITY_NICKNAME, entity({{nickname::Name, s("Bobby")}}));
        repeats.addEntity(ENTITY_ORGANIZATION, entity({{organization::Company, s("Acme")}}));
        repeats.addEntity(ENTITY_ORGANIZATION, entity({{organization::Company, s("Acme")}, {organization::Title, s("Boss")}}));
        repeats.addEntity(ENTITY_GROUP, entity({{group::Name, s("Family")}}));
        repeats.addEntity(ENTITY_GROUP, entity({{group::Name, s("Work")}}));

        Contact later(0, QString(), s("BO EK")); // the same person: names match ignoring case
        later.addEntity(ENTITY_PHONE, entity({{phone::Number, s("2")}, {phone::Label, s("3")}}));
        later.addEntity(ENTITY_PHONE, entity({{phone::Number, s("3")}}));
        later.addEntity(ENTITY_NICKNAME, entity({{nickname::Name, s("Ebbe")}}));
        later.addEntity(ENTITY_PHOTO, entity({{photo::Bytes, QByteArray("two")}}));
        Contact other(0, QString(), s("Cy Dahl"));
        other.addEntity(ENTITY_EMAIL, entity({{email::Address, s("cy@d.e")}}));

        // The fixture alone, with every type present.
        QTest::newRow("every type") << QList<Contact>{everyTypeContact(s("Zoë Łukasiewicz-李"))};
        Contact fromAPhone = everyTypeContact(s("Ann Lee"));
        // Source ids from another phone are set on the name and a phone, and must not appear on
        // held-back entities.
        fromAPhone.entities()[ENTITY_NAME].first().setSrcId(s("1/5/5/9"));
        fromAPhone.entities()[ENTITY_PHONE].first().setSrcId(s("3/5/5/10"));
        QTest::newRow("identifiers of another phone") << QList<Contact>{fromAPhone};
        QTest::newRow("values repeated in one card") << QList<Contact>{repeats};
        // "later" matches "repeats" ignoring case, so its save merges into a contact whose
        // entities are still held, and the callback must store those first.
        QTest::newRow("listed twice") << QList<Contact>{repeats, other, later};
        // The same two cards in the opposite order, so the later save merges into the contact
        // created from "later".
        QTest::newRow("listed twice, nothing held back") << QList<Contact>{later, repeats};
        // A card with only a full name and no entities, followed by an unrelated one.
        QTest::newRow("only a full name") << QList<Contact>{Contact(0, QString(), s("Di")), other};
    }

    // Saves the cards into two databases, one plainly and one holding entities back, stores what
    // was held as a caller would, and requires both files to end up with the same contacts and
    // rows.
    void deferredEntitiesAreWhatASaveStores()
    {
        QFETCH(QList<Contact>, cards);
        auto plain = freshDb();
        auto deferring = freshDb();
        // Records, in order, the ids of contacts the plain saves merged into; the deferring side's
        // callback must be asked for the same ids.
        QList<qint64> mergedInto;
        for (const Contact &card : cards) {
            const LocalDb::SaveResult saved = plain->saveContacts(card);
            if (saved.merged)
                mergedInto.append(saved.stored.id());
        }

        // Held-back entities per new contact id; take removes an entry, so each contact's entities
        // are inserted at most once, and an id with nothing held inserts nothing.
        QHash<qint64, EntityMap> held;
        const auto store = [&](qint64 contactId) {
            const EntityMap entities = held.take(contactId);
            for (auto it = entities.cbegin(); it != entities.cend(); ++it) {
                for (Entity entity : it.value())
                    deferring->insertEntity(contactId, it.key(), entity);
            }
        };
        QList<qint64> asked;
        LocalDb::Deferral deferral;
        // Every type but photos may be held back; the checks below also require that name entities
        // never are, whatever this returns.
        deferral.defers = [](pim::EntityType type) { return type != pim::ENTITY_PHOTO; };
        // Stores a contact's held entities just before another card merges into it, so that merge
        // sees them in the file.
        deferral.beforeMergingInto = [&](qint64 contactId) {
            asked.append(contactId);
            store(contactId);
        };
        for (const Contact &card : cards) {
            // Passes the deferral as the third argument; the second is null here.
            const LocalDb::SaveResult saved = deferring->saveContacts(card, nullptr, &deferral);
            if (saved.merged) {
                // A save that merged holds nothing back.
                QVERIFY(saved.deferred.isEmpty());
                continue;
            }
            const qint64 id = saved.stored.id();
            for (auto it = saved.deferred.cbegin(); it != saved.deferred.cend(); ++it) {
                QVERIFY(it.key() != pim::ENTITY_NAME && it.key() != pim::ENTITY_PHOTO);
                // A held-back type is neither reported written nor present on the returned
                // contact.
                QVERIFY(!saved.written.contains(it.key()));
                QVERIFY(!saved.stored.entities().contains(it.key()));
                for (const Entity &entity : it.value()) {
                    // Held-back entities have no id yet and no source id, which holds for the row
                    // that set foreign source ids too.
                    QCOMPARE(entity.id(), 0);
                    QVERIFY(entity.srcId().isEmpty()); // another database's identifier names nothing here
                }
            }
            // Held back means not stored.
            QCOMPARE(count(*deferring, QStringLiteral("select count(*) from data where contact_id=%1 and type not in (%2,%3)")
                                           .arg(id)
                                           .arg(pim::code(pim::ENTITY_NAME))
                                           .arg(pim::code(pim::ENTITY_PHOTO))),
                     0);
            held.insert(id, saved.deferred);
        }
        // The callback must have been asked exactly for the contacts the plain saves merged into,
        // in the same order.
        QCOMPARE(asked, mergedInto);
        // Stores whatever is still held once every card has been saved.
        for (const qint64 id : held.keys())
            store(id);

        // Both files must end with the same number of contact rows and data rows.
        const int contacts = count(*plain, QStringLiteral("select count(*) from contact"));
        QCOMPARE(count(*deferring, QStringLiteral("select count(*) from contact")), contacts);
        QCOMPARE(count(*deferring, QStringLiteral("select count(*) from data")),
                 count(*plain, QStringLiteral("select count(*) from data")));
        // Walks ids 1 to the contact count, which assumes both fresh files hand out contact ids
        // from 1 in the same order.
        for (qint64 id = 1; id <= contacts; ++id) {
            const Contact expected = plain->loadContact(id);
            const Contact actual = deferring->loadContact(id);
            QCOMPARE(actual.fullName(), expected.fullName());
            QCOMPARE(actual.entities().keys(), expected.entities().keys());
            for (auto it = expected.entities().cbegin(); it != expected.entities().cend(); ++it) {
                const QList<int> &columns = LocalDb::columnsOfType(it.key());
                // Compares every stored column of every entity of each type, in order, between the
                // two files.
                QCOMPARE(render(actual.entities(it.key()), columns), render(it.value(), columns));
            }
        }
    }

    // The incoming membership carries a row id of "999" that exists nowhere in this file; the
    // merge must point it at a local group found or made by name, replacing the single "Work"
    // membership.
    void groupMembershipMovesToTheNamedGroup()
    {
        auto db = freshDb();
        Contact first(0, QString(), QStringLiteral("Ann"));
        first.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, s("Work")}}));
        QVERIFY(!db->saveContacts(first).merged);

        Contact again(0, QString(), QStringLiteral("Ann"));
        again.addEntity(pim::ENTITY_GROUP, entity({{pim::group::RowId, s("999")}, {pim::group::Name, s("Família")}}));
        const LocalDb::SaveResult saved = db->saveContacts(again);
        QVERIFY(saved.merged);
        const Contact &result = saved.stored;

        QHash<QString, qint64> groupIds;
        for (const ContactGroup &g : db->listGroups())
            groupIds.insert(g.name(), g.id());
        // Both groups exist afterwards: "Work" keeps its group row but loses its only member.
        QCOMPARE(groupIds.size(), 2);
        const EntityList memberships = db->loadContact(result.id()).entities(pim::ENTITY_GROUP);
        QCOMPARE(memberships.size(), 1);
        // The incoming id means nothing here: the membership points at this database's group.
        QCOMPARE(memberships.first().text(pim::group::RowId), QString::number(groupIds.value(s("Família"))));
        QCOMPARE(memberships.first().text(pim::group::Name), s("Família"));
        // Searching by the new group's id finds the contact, and searching by "Work" finds nobody.
        QCOMPARE(db->searchContacts(groupIds.value(s("Família")), QString()).size(), 1);
        QVERIFY(db->searchContacts(groupIds.value(QStringLiteral("Work")), QString()).isEmpty());
    }

    // A photo is single per contact: an identical picture writes nothing, and a different one
    // replaces the stored row in place with a recomputed hash.
    void photoIsSingleAndRehashed()
    {
        auto db = freshDb();
        Contact c(0, QString(), QStringLiteral("P"));
        c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("one")}}));
        const qint64 contactId = db->saveContacts(c).stored.id();
        const qint64 photoId = db->loadContact(contactId).entities(pim::ENTITY_PHOTO).first().id();

        Contact same(0, QString(), QStringLiteral("P"));
        same.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Hash, photoHash(QByteArray("one"))}, {pim::photo::Bytes, QByteArray("one")}}));
        // Bytes and hash both match the stored photo, so the save reports nothing written.
        QVERIFY(db->saveContacts(same).written.isEmpty()); // same picture: nothing to write

        Contact other(0, QString(), QStringLiteral("P"));
        other.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("two")}}));
        QCOMPARE(db->saveContacts(other).stored.id(), contactId);
        const EntityList photos = db->loadContact(contactId).entities(pim::ENTITY_PHOTO);
        QCOMPARE(photos.size(), 1);
        // The replacing picture keeps the stored photo's id, so it is updated in place rather than
        // deleted and inserted.
        QCOMPARE(photos.first().id(), photoId);
        QCOMPARE(photos.first().bytes(pim::photo::Bytes), QByteArray("two"));
        QCOMPARE(photos.first().text(pim::photo::Hash), photoHash(QByteArray("two")));
    }

    // A new contact keeps only its first name entity, drops the second, and stores every other
    // type without source ids.
    void newContactStoresFirstNameEntityAndEverything()
    {
        auto db = freshDb();
        Contact in = everyTypeContact(s("Zoë Łukasiewicz-李"));
        Entity secondName = entity({{pim::name::First, s("Other")}});
        in.entities()[pim::ENTITY_NAME].first().setSrcId(QStringLiteral("name-src"));
        in.addEntity(pim::ENTITY_NAME, secondName);
        const LocalDb::SaveResult saved = db->saveContacts(in);
        const auto &[result, merged, written, deferred] = saved;
        QVERIFY(deferred.isEmpty());
        QVERIFY(!merged);
        QVERIFY(result.id() > 0);
        // The incoming contact had no source id, and the stored one has none either.
        QVERIFY(result.srcId().isEmpty());
        // Every incoming type is reported written, yet only one name entity among them.
        QCOMPARE(written.keys(), in.entities().keys());
        QCOMPARE(written.value(pim::ENTITY_NAME).size(), 1);

        const Contact stored = db->loadContact(result.id());
        QCOMPARE(stored.fullName(), in.fullName());
        QCOMPARE(stored.entities(pim::ENTITY_NAME).size(), 1);
        QCOMPARE(stored.entities(pim::ENTITY_NAME).first().text(pim::name::First), s("Zoë"));
        QVERIFY(stored.entities(pim::ENTITY_NAME).first().srcId().isEmpty());
        for (auto it = stored.entities().cbegin(); it != stored.entities().cend(); ++it) {
            QCOMPARE(it.value().size(), 1);
            QVERIFY(it.value().first().srcId().isEmpty()); // added by a merge: no source id
            // The ids returned by the save match the ids loaded back for each type.
            QCOMPARE(it.value().first().id(), result.entities(it.key()).first().id());
        }
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).first().text(pim::phone::Number), s("+49 30 1234"));
        QCOMPARE(stored.entities(pim::ENTITY_PHOTO).first().text(pim::photo::Hash),
                 photoHash(in.entities(pim::ENTITY_PHOTO).first()));

        // Again: merged, no second contact, no entity added.
        const LocalDb::SaveResult again = db->saveContacts(in);
        // Saving the same contact again merges into it and adds nothing.
        QVERIFY(again.merged);
        QCOMPARE(again.stored.id(), result.id());
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
        // One data row per type, because the fixture gives each type one entity and the second
        // save added none.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from data")), stored.entities().size());
        // The group named in the fixture exists once, not once per save.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact_group")), 1);
    }

    // Contacts with an empty full name must not be treated as the same person.
    void namelessContactsAreNotMergedTogether()
    {
        auto db = freshDb();
        Contact a(0, QString(), QString());
        a.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("111")}}));
        Contact b(0, QString(), QString());
        b.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("222")}}));
        QVERIFY(!db->saveContacts(a).merged);
        QVERIFY(!db->saveContacts(b).merged);
        QCOMPARE(db->searchContacts(0, QString()).size(), 2);
    }

    // Names containing '%' or '_' must match only themselves; they must not act as SQL LIKE
    // wildcards, under which "A_na" would match "Anna".
    void wildcardNamesDoNotMergeIntoOthers()
    {
        auto db = freshDb();
        Contact anna(0, QString(), QStringLiteral("Anna"));
        anna.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("111")}}));
        Contact pct(0, QString(), QStringLiteral("%"));
        pct.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("222")}}));
        Contact underscore(0, QString(), QStringLiteral("A_na"));
        underscore.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("333")}}));
        for (const Contact &c : {anna, pct, underscore})
            QVERIFY(!db->saveContacts(c).merged);
        const QList<Contact> all = db->searchContacts(0, QString());
        QCOMPARE(all.size(), 3);
        for (const Contact &c : all)
            QCOMPARE(c.entities(pim::ENTITY_PHONE).size(), 1);
    }

    // A failing insert inside a save must leave none of that contact's rows, both inside the
    // caller's committed transaction and when the caller rolls back.
    void failureKeepsItsMessageAndLeavesNothing()
    {
        auto db = freshDb();
        db->beginTransaction();
        db->endTransaction(true); // opens the connection
        {
            Sqlite3DB raw;
            raw.openThrow(db->path(), Sqlite3DB::OpenReadWrite);
            // The trigger aborts any insert into data whose data1 is 'BOOM' with a fixed message;
            // the test relies on the e-mail address being stored in data1.
            raw.executeThrow(Sqlite3Sql("create trigger boom before insert on data when new.data1='BOOM' "
                                        "begin select raise(abort, 'the disk caught fire'); end"));
        }
        // LocalDb's connection is closed after the trigger is created; the next beginTransaction
        // opens it again.
        db->close();

        Contact good(0, QString(), QStringLiteral("Good"));
        good.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("1")}}));
        Contact bad(0, QString(), QStringLiteral("Bad"));
        bad.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, s("Bad")}}));
        bad.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("2")}}));
        bad.addEntity(pim::ENTITY_EMAIL, entity({{pim::email::Address, s("BOOM")}}));

        // Both saves run inside one caller transaction, so the good contact stays pending while
        // the bad one fails.
        db->beginTransaction();
        (void)db->saveContacts(good);
        try {
            (void)db->saveContacts(bad);
            QFAIL("must throw");
        } catch (const std::exception &e) {
            // The exception text must carry the trigger's message through to the caller.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("the disk caught fire")), e.what());
        }
        // The failed contact left nothing, even inside the caller's open transaction.
        QCOMPARE(db->findContactIdByName(QStringLiteral("Bad")), 0);
        // Committing keeps only the good contact and its single phone row.
        db->endTransaction(true);
        QCOMPARE(db->searchContacts(0, QString()).size(), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from data")), 1);

        // And when the caller rolls back, nothing of the batch stays.
        db->beginTransaction();
        // Saved in a transaction that is then rolled back, so "Other" must disappear along with
        // the failed contact.
        Contact other(0, QString(), QStringLiteral("Other"));
        other.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, s("n")}}));
        (void)db->saveContacts(other);
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)db->saveContacts(bad));
        db->endTransaction(false);
        // Only the good contact from the earlier committed batch remains.
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
    }

    // Merges a nickname into a list of two stored nicknames and checks the result against the
    // first stored one.
    void mergeEntityIntoListSingleTypeUsesFirstAsBase()
    {
        const LocalDbCombineRule rule;
        EntityList stored{entity({{pim::nickname::Name, s("Bob")}}), entity({{pim::nickname::Name, s("Rob")}})};
        stored[0].setId(7);
        Entity out;
        QVERIFY(
            mergeEntityIntoList(rule, pim::ENTITY_NICKNAME, stored, entity({{pim::nickname::Name, s("Bobby")}}), out));
        // Merged output takes the first stored entity's id, 7, with the incoming name.
        QCOMPARE(out.id(), 7);
        QCOMPARE(out.text(pim::nickname::Name), s("Bobby"));
        // The list grows from two to three entries, while its first entry keeps its old name.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.first().text(pim::nickname::Name), s("Bob")); // the base in the list is not changed

        Entity none;
        // Name entities cannot be merged into a list: the call returns false and leaves out
        // without values.
        QVERIFY(!mergeEntityIntoList(rule, pim::ENTITY_NAME, stored, entity({{pim::name::Display, s("x")}}), none));
        QVERIFY(!none.hasValues());
    }
};

// Runs the tests without a GUI application object; the moc include is needed because the Q_OBJECT
// class is declared in this source file.
QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
