#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/ContactFormat.h"
#include "TestContacts.h"

#include <QTemporaryDir>
#include <QTest>

using namespace testing;

using EntityList = QList<Entity>;

class TestMerge final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    std::unique_ptr<LocalDb> freshDb()
    {
        auto db = std::make_unique<LocalDb>(m_dir.filePath(QStringLiteral("m%1.db").arg(++m_counter)));
        db->create();
        return db;
    }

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

    static int count(LocalDb &db, const QString &sql)
    {
        Sqlite3DB raw;
        raw.openThrow(db.path(), Sqlite3DB::OpenReadWrite);
        Sqlite3Cursor c = raw.queryThrow(sql);
        return c.moveNext() ? c.getInt(0) : -1;
    }

private slots:
    void keyTables()
    {
        const LocalDbCombineRule rule;
        bool single = true;
        QVERIFY(rule.mergeKeys(pim::ENTITY_NAME, single).isEmpty());
        QVERIFY(!single);
        QVERIFY(rule.identityKeys(0).isEmpty());
        QVERIFY(rule.emptyKeys(14).isEmpty());
        QCOMPARE(rule.mergeKeys(pim::ENTITY_POSTAL, single),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data10"), QStringLiteral("data11"),
                              QStringLiteral("data8"), QStringLiteral("data7"), QStringLiteral("data4"),
                              QStringLiteral("data9"), QStringLiteral("data2"), QStringLiteral("data3")}));
        QCOMPARE(rule.compareKeys(pim::ENTITY_IM),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data5"), QStringLiteral("data6"),
                              QStringLiteral("data2"), QStringLiteral("data3")}));
        QCOMPARE(rule.identityKeys(pim::ENTITY_ORGANIZATION),
                 (QStringList{QStringLiteral("data1"), QStringLiteral("data5"), QStringLiteral("data4")}));
        const QList<std::pair<int, bool>> singles{{pim::ENTITY_PHOTO, true},   {pim::ENTITY_PHONE, false},
                                                  {pim::ENTITY_NICKNAME, true}, {pim::ENTITY_GROUP, true},
                                                  {pim::ENTITY_NOTE, false},    {pim::ENTITY_ORGANIZATION, true},
                                                  {pim::ENTITY_WEBSITE, false}};
        for (auto [type, expected] : singles) {
            (void)rule.mergeKeys(type, single);
            QCOMPARE(single, expected);
        }
        const IOSContactCombineRule ios;
        QCOMPARE(ios.mergeKeys(pim::ENTITY_PHONE, single), rule.mergeKeys(pim::ENTITY_PHONE, single));
    }

    // Each row: a stored contact with some entities of one type, one incoming entity of that type
    // merged by saveContacts, and what the database holds afterwards.
    void mergeRules_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<EntityList>("stored");
        QTest::addColumn<Entity>("incoming");
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("written");
        QTest::addColumn<bool>("firstIdKept");

        const auto phone = [](const char *n, const char *l) {
            return entity({{1, s(n)}, {2, s(l)}, {3, QString()}});
        };
        const QList<int> c123{1, 2, 3};
        QTest::newRow("phone same number, new label: label updated in place")
            << int(pim::ENTITY_PHONE) << EntityList{phone("555", "1")} << phone("555", "2") << c123
            << QStringList{QStringLiteral("555|2|")} << 1 << true;
        QTest::newRow("phone new number: added")
            << int(pim::ENTITY_PHONE) << EntityList{phone("555", "1")} << phone("777", "2") << c123
            << QStringList{QStringLiteral("555|1|"), QStringLiteral("777|2|")} << 1 << true;
        QTest::newRow("phone identical: nothing written")
            << int(pim::ENTITY_PHONE) << EntityList{phone("555", "1")} << phone("555", "1") << c123
            << QStringList{QStringLiteral("555|1|")} << 0 << true;
        QTest::newRow("phone empty label does not wipe the stored one")
            << int(pim::ENTITY_PHONE) << EntityList{entity({{1, s("555")}, {2, s("1")}, {3, s("Boat")}})}
            << entity({{1, s("555")}, {2, QString()}}) << c123 << QStringList{QStringLiteral("555|1|Boat")} << 1
            << true;
        QTest::newRow("phone matches the second stored one")
            << int(pim::ENTITY_PHONE) << EntityList{phone("111", "1"), phone("222", "1")} << phone("222", "3")
            << c123 << QStringList{QStringLiteral("111|1|"), QStringLiteral("222|3|")} << 1 << true;
        QTest::newRow("email custom label")
            << int(pim::ENTITY_EMAIL) << EntityList{entity({{1, s("a@b")}, {2, s("1")}})}
            << entity({{1, s("a@b")}, {3, s("Privé")}}) << c123 << QStringList{s("a@b|1|Privé")} << 1 << true;
        QTest::newRow("second note: added")
            << int(pim::ENTITY_NOTE) << EntityList{entity({{1, s("first")}})} << entity({{1, s("second")}})
            << QList<int>{1} << QStringList{QStringLiteral("first"), QStringLiteral("second")} << 1 << true;
        QTest::newRow("event same date, other label: updated")
            << int(pim::ENTITY_EVENT) << EntityList{entity({{1, s("2000-01-02")}, {2, s("3")}})}
            << entity({{1, s("2000-01-02")}, {2, s("1")}}) << c123 << QStringList{QStringLiteral("2000-01-02|1|")}
            << 1 << true;
        QTest::newRow("nickname is single: replaced in place")
            << int(pim::ENTITY_NICKNAME) << EntityList{entity({{1, s("Bob")}})} << entity({{1, s("Бобби")}})
            << QList<int>{1} << QStringList{s("Бобби")} << 1 << true;
        QTest::newRow("organization is single; its label is not merged")
            << int(pim::ENTITY_ORGANIZATION) << EntityList{entity({{1, s("Acme")}, {2, s("1")}, {4, s("Dev")}})}
            << entity({{1, s("Acme")}, {2, s("0")}, {3, s("x")}, {4, s("CTO")}}) << QList<int>{1, 2, 3, 4}
            << QStringList{QStringLiteral("Acme|1||CTO")} << 1 << true;
        QTest::newRow("postal same text: parts merged")
            << int(pim::ENTITY_POSTAL) << EntityList{entity({{1, s("Main St 1")}, {7, s("Oslo")}})}
            << entity({{1, s("Main St 1")}, {10, s("Norge")}, {5, s("not merged")}}) << QList<int>{1, 5, 7, 10}
            << QStringList{QStringLiteral("Main St 1||Oslo|Norge")} << 1 << true;
        QTest::newRow("im other protocol: added")
            << int(pim::ENTITY_IM) << EntityList{entity({{1, s("zoe")}, {5, s("1")}})}
            << entity({{1, s("zoe")}, {5, s("4")}}) << QList<int>{1, 5}
            << QStringList{QStringLiteral("zoe|1"), QStringLiteral("zoe|4")} << 1 << true;
        QTest::newRow("relation") << int(pim::ENTITY_RELATION) << EntityList{entity({{1, s("Ana")}, {2, s("13")}})}
                                  << entity({{1, s("Ana")}, {2, s("2")}}) << c123 << QStringList{s("Ana|2|")} << 1
                                  << true;
        QTest::newRow("website") << int(pim::ENTITY_WEBSITE) << EntityList{}
                                 << entity({{1, s("https://a")}, {2, s("2")}}) << c123
                                 << QStringList{s("https://a|2|")} << 1 << false;
        QTest::newRow("new entity without any merge key: not stored")
            << int(pim::ENTITY_PHONE) << EntityList{} << entity({{5, s("ignored")}}) << c123 << QStringList{} << 0
            << false;
        QTest::newRow("new entity with empty merge keys: stored empty")
            << int(pim::ENTITY_PHONE) << EntityList{} << entity({{1, QString()}}) << c123 << QStringList{s("||")} << 1
            << false;
        QTest::newRow("name entities are never merged")
            << int(pim::ENTITY_NAME) << EntityList{entity({{2, s("Ann")}})} << entity({{2, s("Other")}})
            << QList<int>{2} << QStringList{QStringLiteral("Ann")} << 0 << true;
    }

    void mergeRules()
    {
        QFETCH(int, type);
        QFETCH(EntityList, stored);
        QFETCH(Entity, incoming);
        QFETCH(QList<int>, columns);
        QFETCH(QStringList, expected);
        QFETCH(int, written);
        QFETCH(bool, firstIdKept);

        auto db = freshDb();
        Contact base(0, QString(), QStringLiteral("Ann Lee"));
        db->insertContact(base);
        qint64 firstId = 0;
        for (Entity e : stored) {
            db->insertEntity(base.id(), type, e);
            if (!firstId)
                firstId = e.id();
        }
        Contact in(0, QStringLiteral("incoming-src"), QStringLiteral("ANN LEE"));
        in.addEntity(type, incoming);
        const auto [result, merged, out] = db->saveContacts(in);
        QVERIFY(merged);
        QCOMPARE(result.id(), base.id());
        QCOMPARE(result.fullName(), QStringLiteral("Ann Lee")); // the stored name stays
        QCOMPARE(out.value(type).size(), written);

        const EntityList after = db->loadContact(base.id()).entities(type);
        QCOMPARE(render(after, columns), expected);
        if (firstIdKept)
            QCOMPARE(after.first().id(), firstId);
        for (const Entity &w : out.value(type)) {
            QVERIFY(w.id() > 0);
            QVERIFY(std::any_of(after.cbegin(), after.cend(), [&](const Entity &e) { return e.id() == w.id(); }));
        }
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
    }

    void groupMembershipMovesToTheNamedGroup()
    {
        auto db = freshDb();
        Contact first(0, QString(), QStringLiteral("Ann"));
        first.addEntity(pim::ENTITY_GROUP, entity({{2, s("Work")}}));
        QVERIFY(!db->saveContacts(first).merged);

        Contact again(0, QString(), QStringLiteral("Ann"));
        again.addEntity(pim::ENTITY_GROUP, entity({{1, s("999")}, {2, s("Família")}}));
        const LocalDb::SaveResult saved = db->saveContacts(again);
        QVERIFY(saved.merged);
        const Contact &result = saved.stored;

        QHash<QString, qint64> groupIds;
        for (const ContactGroup &g : db->listGroups())
            groupIds.insert(g.name(), g.id());
        QCOMPARE(groupIds.size(), 2);
        const EntityList memberships = db->loadContact(result.id()).entities(pim::ENTITY_GROUP);
        QCOMPARE(memberships.size(), 1);
        // The incoming id means nothing here: the membership points at this database's group.
        QCOMPARE(memberships.first().text(1), QString::number(groupIds.value(s("Família"))));
        QCOMPARE(memberships.first().text(2), s("Família"));
        QCOMPARE(db->searchContacts(groupIds.value(s("Família")), QString()).size(), 1);
        QVERIFY(db->searchContacts(groupIds.value(QStringLiteral("Work")), QString()).isEmpty());
    }

    void photoIsSingleAndRehashed()
    {
        auto db = freshDb();
        Contact c(0, QString(), QStringLiteral("P"));
        c.addEntity(pim::ENTITY_PHOTO, entity({{15, QByteArray("one")}}));
        const qint64 contactId = db->saveContacts(c).stored.id();
        const qint64 photoId = db->loadContact(contactId).entities(pim::ENTITY_PHOTO).first().id();

        Contact same(0, QString(), QStringLiteral("P"));
        same.addEntity(pim::ENTITY_PHOTO, entity({{4, photoHash(QByteArray("one"))}, {15, QByteArray("one")}}));
        QVERIFY(db->saveContacts(same).written.isEmpty()); // same picture: nothing to write

        Contact other(0, QString(), QStringLiteral("P"));
        other.addEntity(pim::ENTITY_PHOTO, entity({{15, QByteArray("two")}}));
        QCOMPARE(db->saveContacts(other).stored.id(), contactId);
        const EntityList photos = db->loadContact(contactId).entities(pim::ENTITY_PHOTO);
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos.first().id(), photoId);
        QCOMPARE(photos.first().bytes(15), QByteArray("two"));
        QCOMPARE(photos.first().text(4), photoHash(QByteArray("two")));
    }

    void newContactStoresFirstNameEntityAndEverything()
    {
        auto db = freshDb();
        Contact in = everyTypeContact(s("Zoë Łukasiewicz-李"));
        Entity secondName = entity({{2, s("Other")}});
        in.entities()[pim::ENTITY_NAME].first().setSrcId(QStringLiteral("name-src"));
        in.addEntity(pim::ENTITY_NAME, secondName);
        const auto [result, merged, written] = db->saveContacts(in);
        QVERIFY(!merged);
        QVERIFY(result.id() > 0);
        QVERIFY(result.srcId().isEmpty());
        QCOMPARE(written.keys(), in.entities().keys());
        QCOMPARE(written.value(pim::ENTITY_NAME).size(), 1);

        const Contact stored = db->loadContact(result.id());
        QCOMPARE(stored.fullName(), in.fullName());
        QCOMPARE(stored.entities(pim::ENTITY_NAME).size(), 1);
        QCOMPARE(stored.entities(pim::ENTITY_NAME).first().text(2), s("Zoë"));
        QVERIFY(stored.entities(pim::ENTITY_NAME).first().srcId().isEmpty());
        for (auto it = stored.entities().cbegin(); it != stored.entities().cend(); ++it) {
            QCOMPARE(it.value().size(), 1);
            QVERIFY(it.value().first().srcId().isEmpty()); // added by a merge: no source id
            QCOMPARE(it.value().first().id(), result.entities(it.key()).first().id());
        }
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).first().text(1), s("+49 30 1234"));
        QCOMPARE(stored.entities(pim::ENTITY_PHOTO).first().text(4), photoHash(in.entities(pim::ENTITY_PHOTO).first()));

        // Again: merged, no second contact, no entity added.
        const LocalDb::SaveResult again = db->saveContacts(in);
        QVERIFY(again.merged);
        QCOMPARE(again.stored.id(), result.id());
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from data")), stored.entities().size());
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact_group")), 1);
    }

    void namelessContactsAreNotMergedTogether()
    {
        auto db = freshDb();
        Contact a(0, QString(), QString());
        a.addEntity(pim::ENTITY_PHONE, entity({{1, s("111")}}));
        Contact b(0, QString(), QString());
        b.addEntity(pim::ENTITY_PHONE, entity({{1, s("222")}}));
        QVERIFY(!db->saveContacts(a).merged);
        QVERIFY(!db->saveContacts(b).merged);
        QCOMPARE(db->searchContacts(0, QString()).size(), 2);
    }

    void wildcardNamesDoNotMergeIntoOthers()
    {
        auto db = freshDb();
        Contact anna(0, QString(), QStringLiteral("Anna"));
        anna.addEntity(pim::ENTITY_PHONE, entity({{1, s("111")}}));
        Contact pct(0, QString(), QStringLiteral("%"));
        pct.addEntity(pim::ENTITY_PHONE, entity({{1, s("222")}}));
        Contact underscore(0, QString(), QStringLiteral("A_na"));
        underscore.addEntity(pim::ENTITY_PHONE, entity({{1, s("333")}}));
        for (const Contact &c : {anna, pct, underscore})
            QVERIFY(!db->saveContacts(c).merged);
        const QList<Contact> all = db->searchContacts(0, QString());
        QCOMPARE(all.size(), 3);
        for (const Contact &c : all)
            QCOMPARE(c.entities(pim::ENTITY_PHONE).size(), 1);
    }

    void failureKeepsItsMessageAndLeavesNothing()
    {
        auto db = freshDb();
        db->beginTransaction();
        db->endTransaction(true); // opens the connection
        {
            Sqlite3DB raw;
            raw.openThrow(db->path(), Sqlite3DB::OpenReadWrite);
            raw.executeThrow(Sqlite3Sql("create trigger boom before insert on data when new.data1='BOOM' "
                                        "begin select raise(abort, 'the disk caught fire'); end"));
        }
        db->close();

        Contact good(0, QString(), QStringLiteral("Good"));
        good.addEntity(pim::ENTITY_PHONE, entity({{1, s("1")}}));
        Contact bad(0, QString(), QStringLiteral("Bad"));
        bad.addEntity(pim::ENTITY_NAME, entity({{2, s("Bad")}}));
        bad.addEntity(pim::ENTITY_PHONE, entity({{1, s("2")}}));
        bad.addEntity(pim::ENTITY_EMAIL, entity({{1, s("BOOM")}}));

        db->beginTransaction();
        (void)db->saveContacts(good);
        try {
            (void)db->saveContacts(bad);
            QFAIL("must throw");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("the disk caught fire")), e.what());
        }
        // The failed contact left nothing, even inside the caller's open transaction.
        QCOMPARE(db->findContactIdByName(QStringLiteral("Bad")), 0);
        db->endTransaction(true);
        QCOMPARE(db->searchContacts(0, QString()).size(), 1);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from data")), 1);

        // And when the caller rolls back, nothing of the batch stays.
        db->beginTransaction();
        Contact other(0, QString(), QStringLiteral("Other"));
        other.addEntity(pim::ENTITY_NOTE, entity({{1, s("n")}}));
        (void)db->saveContacts(other);
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)db->saveContacts(bad));
        db->endTransaction(false);
        QCOMPARE(count(*db, QStringLiteral("select count(*) from contact")), 1);
    }

    void mergeEntityIntoListSingleTypeUsesFirstAsBase()
    {
        const LocalDbCombineRule rule;
        EntityList stored{entity({{1, s("Bob")}}), entity({{1, s("Rob")}})};
        stored[0].setId(7);
        Entity out;
        QVERIFY(mergeEntityIntoList(rule, pim::ENTITY_NICKNAME, stored, entity({{1, s("Bobby")}}), out));
        QCOMPARE(out.id(), 7);
        QCOMPARE(out.text(1), s("Bobby"));
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.first().text(1), s("Bob")); // the base in the list is not changed

        Entity none;
        QVERIFY(!mergeEntityIntoList(rule, pim::ENTITY_NAME, stored, entity({{1, s("x")}}), none));
        QVERIFY(!none.hasValues());
    }
};

QTEST_GUILESS_MAIN(TestMerge)
#include "tst_merge.moc"
