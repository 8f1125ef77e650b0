// copy: merged save of every contact of one database into another, all or nothing.
#include "core/localdb/LocalDb.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/model/EntityType.h"
#include "CliTestSupport.h"

#include <QJsonObject>
#include <QTest>

using namespace clitest;
using testing::entity;

namespace {

// Entity counts by type, per contact name: what a duplicate or a lost row would change.
QMap<QString, QMap<int, qsizetype>> entityCounts(LocalDb &db)
{
    // Builds a two-level map from the contacts searchContacts returns for an empty query: full
    // name, then entity type, then how many rows of that type. Contacts that share a full name add
    // into one entry.
    QMap<QString, QMap<int, qsizetype>> counts;
    for (const Contact &contact : db.searchContacts(0, QString())) {
        // entities() is walked as a map from entity type to a list of rows, and each list's size
        // is added. For example, a contact with two phone rows adds 2 under ENTITY_PHONE.
        for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it)
            counts[contact.fullName()][it.key()] += it.value().size();
    }
    return counts;
}

// Maps each group name to its row id so ids can be compared across two databases. If a name occurs
// twice, QHash::insert keeps the later id.
QHash<QString, qint64> groupIds(LocalDb &db)
{
    QHash<QString, qint64> ids;
    for (const ContactGroup &group : db.listGroups())
        ids.insert(group.name(), group.id());
    return ids;
}

Contact contactNamed(LocalDb &db, const QString &name)
{
    return db.loadContact(db.findContactIdByName(name));
}

// Collects field 1 of every phone row and sorts the list, so comparisons do not depend on the
// order rows are stored in.
QStringList phoneNumbers(const Contact &contact)
{
    QStringList numbers;
    for (const Entity &phone : contact.entities(pim::ENTITY_PHONE))
        numbers.append(phone.text(1));
    numbers.sort();
    return numbers;
}

} // namespace

// Each slot gets a fresh sandbox with source "alpha", built by sample::build, and destination
// "beta", which holds three groups plus "Bob" and a contact with the same name as a source
// contact.
class TestCliCopy final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    // Full paths of the two databases; the command itself is given only the names "alpha" and
    // "beta".
    QString m_src;
    QString m_dst;
    Contact m_bob; // a contact only the destination has, as stored before the copy

    // Runs "copy alpha beta" through the sandbox, with "--json" appended when asked.
    CliRun copy(bool json = false) const
    {
        QStringList args{QStringLiteral("copy"), QStringLiteral("alpha"), QStringLiteral("beta")};
        if (json)
            args.append(QStringLiteral("--json"));
        return m_sandbox->run(args);
    }

private slots:
    // Qt Test calls init before every test slot, so each test starts from the same two databases.
    void init()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        m_src = m_sandbox->dbPath(QStringLiteral("alpha"));
        m_dst = m_sandbox->dbPath(QStringLiteral("beta"));
        sample::build(m_src);

        // The destination numbers its groups differently: its "Work" is not the source's id,
        // and the source's "Friends" id is taken by "Colleagues" here.
        LocalDb dst(m_dst);
        dst.create();
        // The three groups are created inside one transaction; endTransaction(true) below commits
        // them.
        dst.beginTransaction();
        (void)dst.ensureGroup(QStringLiteral("Colleagues"));
        (void)dst.ensureGroup(QStringLiteral("Family"));
        (void)dst.ensureGroup(QStringLiteral("Work"));
        dst.endTransaction(true);
        // Wang shares one phone number with the source's Wang and has one extra ("999"). The copy
        // therefore has a contact to merge into and a row it must not add twice.
        storeContacts(dst, {makeContact(QStringLiteral("Bob"), {{pim::ENTITY_PHONE, entity({{1, QStringLiteral("42")}, {2, QStringLiteral("1")}})}}),
                            makeContact(sample::wang, {{pim::ENTITY_PHONE, entity({{1, sample::wangMobile}, {2, QStringLiteral("2")}})},
                                                       {pim::ENTITY_PHONE, entity({{1, QStringLiteral("999")}, {2, QStringLiteral("3")}})}})});
        // Snapshot taken before any copy, so later tests can compare Bob's contact id and row ids
        // against it.
        m_bob = contactNamed(dst, QStringLiteral("Bob"));
        // Releases this handle before the tests run the command on the same file.
        dst.close();
    }

    // Qt Test calls cleanup after every slot; dropping the sandbox discards both databases.
    void cleanup() { m_sandbox.reset(); }

    // Three source contacts: Ivan and Zoe are new (2 added), and Wang matches by name (1 merged).
    void firstCopyAddsAndMerges()
    {
        const CliRun run = copy();
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.describe());
        QCOMPARE(run.outText(), QStringLiteral("Copied 3 contacts into beta: 2 added, 1 merged into existing contacts.\n"));

        LocalDb dst(m_dst);
        const QMap<QString, QMap<int, qsizetype>> counts = entityCounts(dst);
        // QMap keeps its keys sorted, so this list must be given in sorted name order.
        QCOMPARE(counts.keys(), (QStringList{QStringLiteral("Bob"), sample::ivan, sample::zoe, sample::wang}));
        // The merged contact keeps its own rows and gains the new ones once.
        QCOMPARE(phoneNumbers(contactNamed(dst, sample::wang)),
                 (QStringList{sample::wangHome, sample::wangMobile, QStringLiteral("999")}));
        // One photo, note and postal row each: copied from the source and not doubled.
        QCOMPARE(counts[sample::wang][pim::ENTITY_PHOTO], 1);
        QCOMPARE(counts[sample::wang][pim::ENTITY_NOTE], 1);
        QCOMPARE(counts[sample::wang][pim::ENTITY_POSTAL], 1);
        QCOMPARE(counts[sample::zoe], (QMap<int, qsizetype>{{pim::ENTITY_PHONE, 1}, {pim::ENTITY_EVENT, 1}}));
        // New contacts get a name row from the source's name entity, nothing else invented.
        QCOMPARE(counts[sample::ivan], (QMap<int, qsizetype>{{pim::ENTITY_NICKNAME, 1}, {pim::ENTITY_GROUP, 1}}));

        // The source's row ids never reached unrelated rows of the destination.
        const Contact bob = contactNamed(dst, QStringLiteral("Bob"));
        // Bob keeps the same contact id, one phone row with the same row id, and his own number.
        QCOMPARE(bob.id(), m_bob.id());
        QCOMPARE(bob.entities(pim::ENTITY_PHONE).size(), 1);
        QCOMPARE(bob.entities(pim::ENTITY_PHONE).first().id(), m_bob.entities(pim::ENTITY_PHONE).first().id());
        QCOMPARE(bob.entities(pim::ENTITY_PHONE).first().text(1), QStringLiteral("42"));
    }

    // Group ids differ between the two files, so memberships must be re-pointed by group name, not
    // by id.
    void membershipsPointAtDestinationGroups()
    {
        QVERIFY2(copy().exitCode == 0, "copy failed");

        LocalDb src(m_src);
        LocalDb dst(m_dst);
        const QHash<QString, qint64> srcGroups = groupIds(src);
        const QHash<QString, qint64> dstGroups = groupIds(dst);
        // Four groups: Colleagues, Family and Work from init, plus Friends added by the copy.
        QCOMPARE(dstGroups.size(), 4); // Friends was added, Work was reused
        // Both ids differ from the source's, so a membership that kept the source id would name
        // the wrong group.
        QVERIFY(dstGroups.value(QStringLiteral("Friends")) != srcGroups.value(QStringLiteral("Friends")));
        QVERIFY(dstGroups.value(QStringLiteral("Work")) != srcGroups.value(QStringLiteral("Work")));

        const QList<Entity> wang = contactNamed(dst, sample::wang).entities(pim::ENTITY_GROUP);
        QCOMPARE(wang.size(), 1);
        // A group membership row stores the group's id as decimal text in field 1.
        QCOMPARE(wang.first().text(1), QString::number(dstGroups.value(QStringLiteral("Friends"))));
        const QList<Entity> ivan = contactNamed(dst, sample::ivan).entities(pim::ENTITY_GROUP);
        QCOMPARE(ivan.size(), 1);
        QCOMPARE(ivan.first().text(1), QString::number(dstGroups.value(QStringLiteral("Work"))));

        // What a user sees: each group lists its member, and the group that took the source's
        // Friends id stays empty.
        const CliRun friends = m_sandbox->run({QStringLiteral("list"), QStringLiteral("beta"), QStringLiteral("--group"), QStringLiteral("friends")});
        // The group is asked for as lower-case "friends", and exactly one line must come back:
        // Wang's.
        QCOMPARE(friends.outLines().size(), 1);
        QVERIFY(friends.outLines().first().contains(sample::wang));
        const CliRun colleagues = m_sandbox->run({QStringLiteral("list"), QStringLiteral("beta"), QStringLiteral("--group"), QStringLiteral("Colleagues")});
        // Colleagues holds the id the source gave Friends; empty output means no membership landed
        // on it.
        QVERIFY2(colleagues.exitCode == 0 && colleagues.out.isEmpty(), colleagues.describe());
    }

    // Copying the same source again must merge all three contacts and change neither rows nor
    // groups.
    void secondCopyMergesEverythingAndAddsNothing()
    {
        QVERIFY2(copy().exitCode == 0, "first copy failed");
        LocalDb dst(m_dst);
        const QMap<QString, QMap<int, qsizetype>> afterFirst = entityCounts(dst);
        const QHash<QString, qint64> groupsAfterFirst = groupIds(dst);
        dst.close();

        const CliRun run = copy(true);
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        const QJsonObject result = run.json();
        QCOMPARE(result[QStringLiteral("copied")].toInt(), 3);
        QCOMPARE(result[QStringLiteral("merged")].toInt(), 3);
        QCOMPARE(result[QStringLiteral("added")].toInt(), 0);
        // The JSON reports full paths even though the command was given names.
        QCOMPARE(result[QStringLiteral("source")].toString(), m_src);
        QCOMPARE(result[QStringLiteral("destination")].toString(), m_dst);

        // Equal maps mean no row was duplicated or lost by the repeated merge.
        QCOMPARE(entityCounts(dst), afterFirst);
        QCOMPARE(groupIds(dst), groupsAfterFirst);
        const CliRun dbs = m_sandbox->run({QStringLiteral("dbs")});
        // "dbs" prints name, tab and contact count. beta has 4: Bob, Wang, Ivan and Zoe.
        QCOMPARE(dbs.outLines(), (QStringList{QStringLiteral("alpha\t3"), QStringLiteral("beta\t4")}));
    }

    // Zoe gets a membership row for group "Gone", then the group is deleted in the same
    // transaction. The copy must create neither the group nor Zoe's membership.
    void membershipOfDeletedGroupIsNotCopied()
    {
        LocalDb src(m_src);
        src.beginTransaction();
        const qint64 gone = src.ensureGroup(QStringLiteral("Gone"));
        const qint64 zoe = src.findContactIdByName(sample::zoe);
        (void)src.setContactGroup(zoe, gone, QStringLiteral("Gone"));
        src.deleteGroup(gone);
        src.endTransaction(true);
        src.close();

        const CliRun run = copy();
        QVERIFY2(run.exitCode == 0, run.describe());
        LocalDb dst(m_dst);
        QVERIFY(!groupIds(dst).contains(QStringLiteral("Gone")));
        QVERIFY(contactNamed(dst, sample::zoe).entities(pim::ENTITY_GROUP).isEmpty());
    }

    // A trigger on the data table aborts any insert whose data1 is 'BOOM'. The inner block closes
    // the raw handle before the command runs.
    void failureLeavesDestinationUntouched()
    {
        // A destination that refuses one row half-way through the copy.
        {
            Sqlite3DB raw;
            raw.openThrow(m_dst, Sqlite3DB::OpenReadWrite);
            raw.executeThrow(Sqlite3Sql("create trigger refuse before insert on data when new.data1 = 'BOOM' "
                                        "begin select raise(abort, 'row refused by trigger'); end"));
        }
        LocalDb src(m_src);
        // Gives the source a contact whose phone text meets the trigger's condition, so the copy
        // fails on that row.
        storeContacts(src, {makeContact(QStringLiteral("Zz last"), {{pim::ENTITY_PHONE, entity({{1, QStringLiteral("BOOM")}})}})});
        LocalDb dst(m_dst);
        const QMap<QString, QMap<int, qsizetype>> before = entityCounts(dst);
        const QHash<QString, qint64> groupsBefore = groupIds(dst);
        dst.close();

        const CliRun run = copy();
        // Exit 1, nothing on stdout, and one stderr line that carries both the summary and
        // SQLite's own message.
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.errText().contains(QStringLiteral("nothing was copied")), run.describe());
        QVERIFY2(run.errText().contains(QStringLiteral("row refused by trigger")), run.describe());
        QCOMPARE(run.errText().count(u'\n'), 1);

        // The contacts saved before the failure were rolled back with it.
        QCOMPARE(entityCounts(dst), before);
        QCOMPARE(groupIds(dst), groupsBefore);
    }
};

// Generates main() without a GUI application object.
QTEST_GUILESS_MAIN(TestCliCopy)
#include "tst_cli_copy.moc"
