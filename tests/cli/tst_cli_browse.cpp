// The read-only commands: dbs, list, show, groups, and the help of every command.
#include "core/localdb/LocalDb.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "CliTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>

using namespace clitest;

// Runs the CLI's read-only commands against a sandbox holding three files. "alpha" is the
// three-contact sample, "empty" is a created but unfilled database, and "junk" is a text file.
// Expected ids are read back from alpha in initTestCase, because the database assigns them when it
// is built.
class TestCliBrowse final : public QObject
{
    Q_OBJECT

    std::unique_ptr<CliSandbox> m_sandbox;
    QHash<QString, qint64> m_ids;       // sample contact ids by full name
    QHash<QString, qint64> m_groupIds;  // sample group ids by name

    // The full path of the sample database. Tests pass either this path or the bare name "alpha"
    // to the CLI, and both must work.
    [[nodiscard]] QString alpha() const { return m_sandbox->dbPath(QStringLiteral("alpha")); }

    // Takes tab-separated field index from each line. A line with fewer fields yields an empty
    // string rather than being skipped, so the list stays aligned with the lines.
    static QStringList column(const QStringList &lines, int index)
    {
        QStringList values;
        for (const QString &line : lines)
            values.append(line.section(u'\t', index, index));
        return values;
    }

    // Names come out in array order, so comparing against an expected list checks the order as
    // well as the members.
    static QStringList jsonNames(const QJsonArray &contacts)
    {
        QStringList names;
        for (const QJsonValue &contact : contacts)
            names.append(contact[QStringLiteral("fullName")].toString());
        return names;
    }

private slots:
    void initTestCase()
    {
        m_sandbox = std::make_unique<CliSandbox>();
        sample::build(alpha());
        // The empty database and the junk file give dbs a zero-count row and an error row to
        // report next to alpha.
        m_sandbox->createDb(m_sandbox->dbPath(QStringLiteral("empty")));
        QFile junk(m_sandbox->dbPath(QStringLiteral("junk")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("this is a text file that someone named .db\n");
        junk.close();

        LocalDb db(alpha());
        for (const Contact &contact : db.searchContacts(0, QString()))
            m_ids.insert(contact.fullName(), contact.id());
        for (const ContactGroup &group : db.listGroups())
            m_groupIds.insert(group.name(), group.id());
        // The sample is expected to hold three contacts with unique names and two groups. Because
        // both hashes are keyed by name, duplicates would shrink them.
        QCOMPARE(m_ids.size(), 3);
        QCOMPARE(m_groupIds.size(), 2);
    }

    void cleanupTestCase() { m_sandbox.reset(); }

    void dbsListsEveryFileWithItsCount()
    {
        const CliRun text = m_sandbox->run({QStringLiteral("dbs")});
        QVERIFY2(text.exitCode == 0 && text.err.isEmpty(), text.describe());
        const QStringList lines = text.outLines();
        // The first field of each row is the file's name without a path, and the rows must come in
        // this order.
        QCOMPARE(column(lines, 0), (QStringList{QStringLiteral("alpha"), QStringLiteral("empty"), QStringLiteral("junk")}));
        QCOMPARE(lines.at(0), QStringLiteral("alpha\t3"));
        QCOMPARE(lines.at(1), QStringLiteral("empty\t0"));
        // An unreadable file is reported in its row; it does not stop the listing.
        QVERIFY2(lines.at(2).startsWith(QStringLiteral("junk\terror: ")), qPrintable(lines.at(2)));
        QVERIFY(lines.at(2).contains(QStringLiteral("not a contact database")));

        const CliRun json = m_sandbox->run({QStringLiteral("dbs"), QStringLiteral("--json")});
        QVERIFY2(json.exitCode == 0 && json.outIsValidJson(), json.describe());
        const QJsonArray databases = json.json()[QStringLiteral("databases")].toArray();
        QCOMPARE(databases.size(), 3);
        QCOMPARE(databases[0][QStringLiteral("name")].toString(), QStringLiteral("alpha"));
        QCOMPARE(databases[0][QStringLiteral("contacts")].toInt(), 3);
        QCOMPARE(databases[0][QStringLiteral("path")].toString(), alpha());
        QCOMPARE(databases[1][QStringLiteral("contacts")].toInt(), 0);
        // The junk entry has no contacts key at all. It carries an error message instead.
        QVERIFY(!databases[2].toObject().contains(QStringLiteral("contacts")));
        QVERIFY(databases[2][QStringLiteral("error")].toString().contains(QStringLiteral("not a contact database")));
    }

    void listFilters_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("expectedNames");

        QTest::newRow("everything, sorted by code unit") << QStringList{} << QStringList{sample::ivan, sample::zoe, sample::wang};
        QTest::newRow("group, exact name") << QStringList{QStringLiteral("--group"), QStringLiteral("Friends")}
                                           << QStringList{sample::wang};
        // The --group=value form is accepted, and group names match when they differ only in ASCII
        // letter case.
        QTest::newRow("group, other ASCII case") << QStringList{QStringLiteral("--group=wORK")} << QStringList{sample::ivan};
        QTest::newRow("search, digits of a phone") << QStringList{QStringLiteral("--search"), QStringLiteral("555")}
                                                   << QStringList{sample::zoe};
        // The search also looks in nicknames, so the Cyrillic fragment matches only ivan.
        QTest::newRow("search, Cyrillic nickname") << QStringList{QStringLiteral("--search"), QString::fromUtf8("Ван")}
                                               << QStringList{sample::ivan};
        QTest::newRow("search, wildcard is literal") << QStringList{QStringLiteral("--search"), QStringLiteral("%")}
                                                     << QStringList{};
        // Filters combine. Work holds only ivan and "555" matches only zoe, so nothing satisfies
        // both.
        QTest::newRow("group and search together")
            << QStringList{QStringLiteral("--group"), QStringLiteral("Work"), QStringLiteral("--search"), QStringLiteral("555")}
            << QStringList{};
    }

    // Each row runs twice, as text and as --json. Both outputs must list the same names in the
    // same order, and the name is field 1 of a text line.
    void listFilters()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, expectedNames);

        const CliRun text = m_sandbox->run(QStringList{QStringLiteral("list"), QStringLiteral("alpha")} + options);
        QVERIFY2(text.exitCode == 0 && text.err.isEmpty(), text.describe());
        QCOMPARE(column(text.outLines(), 1), expectedNames);

        const CliRun json = m_sandbox->run(QStringList{QStringLiteral("list"), QStringLiteral("alpha"), QStringLiteral("--json")} + options);
        QVERIFY2(json.exitCode == 0 && json.outIsValidJson(), json.describe());
        QCOMPARE(jsonNames(json.json()[QStringLiteral("contacts")].toArray()), expectedNames);
    }

    void listLineShowsIdNameAndPreferredPhone()
    {
        // The path form of the database argument is used here instead of the name.
        const CliRun run = m_sandbox->run({QStringLiteral("list"), alpha()});
        QVERIFY2(run.exitCode == 0, run.describe());
        const QStringList lines = run.outLines();
        QCOMPARE(lines.size(), 3);
        // Ivan's line ends with an empty phone column, so the trailing tab is still printed.
        QCOMPARE(lines.at(0), QString::number(m_ids.value(sample::ivan)) + u'\t' + sample::ivan + u'\t');
        // A custom label wins over the code's word.
        QCOMPARE(lines.at(1), QString::number(m_ids.value(sample::zoe)) + u'\t' + sample::zoe + QStringLiteral("\tBoat:555"));
        // Mobile is the number shown although Home was stored first.
        QCOMPARE(lines.at(2), QString::number(m_ids.value(sample::wang)) + u'\t' + sample::wang + QStringLiteral("\tMobile:")
                                  + sample::wangMobile);
        // Whatever the locale of the caller, names arrive as UTF-8 bytes.
        QVERIFY(run.out.contains(sample::wang.toUtf8()));
    }

    void listJsonCarriesEntitiesAndPhotoDigest()
    {
        const CliRun run = m_sandbox->run({QStringLiteral("list"), QStringLiteral("alpha"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        const QJsonArray contacts = run.json()[QStringLiteral("contacts")].toArray();
        // Index 2 is wang, because the listing order is ivan, zoe, wang.
        const QJsonObject wang = contacts[2].toObject();
        QCOMPARE(wang[QStringLiteral("id")].toInteger(), m_ids.value(sample::wang));
        QCOMPARE(wang[QStringLiteral("phone")].toString(), QStringLiteral("Mobile:") + sample::wangMobile);
        const QJsonObject photo = wang[QStringLiteral("entities")][QStringLiteral("photo")][0].toObject();
        // A photo appears only as its size and hash. Neither the raw data15 column nor the base64
        // of the image bytes may appear in the output.
        QCOMPARE(photo[QStringLiteral("size")].toInt(), sample::photo().size());
        QCOMPARE(photo[QStringLiteral("hash")].toString(), photoHash(sample::photo()));
        QVERIFY(!photo.contains(QStringLiteral("data15")));
        QVERIFY(!run.out.contains(sample::photo().toBase64()));
    }

    void showTextListsEveryEntity()
    {
        const qint64 id = m_ids.value(sample::wang);
        const CliRun run = m_sandbox->run({QStringLiteral("show"), QStringLiteral("alpha"), QString::number(id)});
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.describe());
        // Continuation lines are indented to the width of their label: "Note: " is 6 characters
        // and "Address: " is 9, hence 6 and 9 spaces. Phones appear in stored order, Home then
        // Mobile, unlike list, which picks Mobile.
        const QStringList expected{
            QStringLiteral("Id: ") + QString::number(id),
            QStringLiteral("Full name: ") + sample::wang,
            QString::fromUtf8("Name: 小明 王"),
            QStringLiteral("Photo: 200 bytes, hash ") + photoHash(sample::photo()),
            QStringLiteral("Phone: Home:") + sample::wangHome,
            QStringLiteral("Phone: Mobile:") + sample::wangMobile,
            QStringLiteral("E-Mail: Work:wang@example.cn"),
            QStringLiteral("Group: Friends"),
            QStringLiteral("Note: first line"),
            QStringLiteral("      second line"),
            QStringLiteral("Address: Home:1 Main St"),
            QStringLiteral("         Springfield, IL 62701"),
            QStringLiteral("         USA"),
        };
        QCOMPARE(run.outLines(), expected);
    }

    void showTextOfOtherTypes()
    {
        const CliRun zoe = m_sandbox->run({QStringLiteral("show"), QStringLiteral("alpha"), QString::number(m_ids.value(sample::zoe))});
        QVERIFY2(zoe.exitCode == 0, zoe.describe());
        // Zoe's event and her custom phone label show up in the text output.
        QVERIFY2(zoe.outLines().contains(QStringLiteral("Date: Birthday:1980-05-17")), zoe.out);
        QVERIFY2(zoe.outLines().contains(QStringLiteral("Phone: Boat:555")), zoe.out);

        const CliRun ivan = m_sandbox->run({QStringLiteral("show"), QStringLiteral("alpha"), QString::number(m_ids.value(sample::ivan))});
        QVERIFY2(ivan.outLines().contains(QString::fromUtf8("Nickname: Ваня")), ivan.out);
        QVERIFY2(ivan.outLines().contains(QStringLiteral("Group: Work")), ivan.out);
    }

    void showJsonHasValuesByColumn()
    {
        const qint64 id = m_ids.value(sample::wang);
        const CliRun run = m_sandbox->run({QStringLiteral("show"), QStringLiteral("alpha"), QString::number(id), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 && run.outIsValidJson(), run.describe());
        const QJsonObject contact = run.json();
        QCOMPARE(contact[QStringLiteral("id")].toInteger(), id);
        QCOMPARE(contact[QStringLiteral("fullName")].toString(), sample::wang);
        // srcId is present in the JSON even when it is empty.
        QCOMPARE(contact[QStringLiteral("srcId")].toString(), QString());
        const QJsonObject entities = contact[QStringLiteral("entities")].toObject();
        // QJsonObject keeps its keys sorted. Only types the contact actually has appear, so there
        // is no event or nickname key for wang.
        QCOMPARE(entities.keys(), (QStringList{QStringLiteral("email"), QStringLiteral("group"), QStringLiteral("name"),
                                               QStringLiteral("note"), QStringLiteral("phone"), QStringLiteral("photo"),
                                               QStringLiteral("postal")}));
        const QJsonArray phones = entities[QStringLiteral("phone")].toArray();
        QCOMPARE(phones.size(), 2);
        // A phone carries its raw columns (data1 for the number, data2 for the label code)
        // together with the label word derived from the code.
        QCOMPARE(phones[1][QStringLiteral("data1")].toString(), sample::wangMobile);
        QCOMPARE(phones[1][QStringLiteral("data2")].toString(), QStringLiteral("2"));
        QCOMPARE(phones[1][QStringLiteral("label")].toString(), QStringLiteral("Mobile"));
        QVERIFY(phones[1][QStringLiteral("id")].toInteger() > 0);
        const QJsonObject group = entities[QStringLiteral("group")][0].toObject();
        // A membership stores the group's id as text in data1 and the group's name in data2.
        QCOMPARE(group[QStringLiteral("data1")].toString(), QString::number(m_groupIds.value(QStringLiteral("Friends"))));
        QCOMPARE(group[QStringLiteral("data2")].toString(), QStringLiteral("Friends"));
        QCOMPARE(entities[QStringLiteral("name")][0][QStringLiteral("data2")].toString(), QString::fromUtf8("小明"));
        QCOMPARE(entities[QStringLiteral("postal")][0][QStringLiteral("data7")].toString(), QStringLiteral("Springfield"));
        QCOMPARE(entities[QStringLiteral("note")][0][QStringLiteral("data1")].toString(), sample::note);
    }

    void groupsCountMembers()
    {
        const CliRun text = m_sandbox->run({QStringLiteral("groups"), QStringLiteral("alpha")});
        QVERIFY2(text.exitCode == 0 && text.err.isEmpty(), text.describe());
        const QString friends = QString::number(m_groupIds.value(QStringLiteral("Friends")));
        const QString work = QString::number(m_groupIds.value(QStringLiteral("Work")));
        // Each line is group id, name and member count, with Friends before Work.
        QCOMPARE(text.outLines(), (QStringList{friends + QStringLiteral("\tFriends\t1"), work + QStringLiteral("\tWork\t1")}));

        const CliRun json = m_sandbox->run({QStringLiteral("groups"), QStringLiteral("alpha"), QStringLiteral("--json")});
        QVERIFY2(json.exitCode == 0 && json.outIsValidJson(), json.describe());
        const QJsonArray groups = json.json()[QStringLiteral("groups")].toArray();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups[0][QStringLiteral("name")].toString(), QStringLiteral("Friends"));
        QCOMPARE(groups[0][QStringLiteral("id")].toInteger(), m_groupIds.value(QStringLiteral("Friends")));
        QCOMPARE(groups[0][QStringLiteral("members")].toInt(), 1);

        const CliRun empty = m_sandbox->run({QStringLiteral("groups"), QStringLiteral("empty"), QStringLiteral("--json")});
        QVERIFY2(empty.exitCode == 0 && empty.outIsValidJson(), empty.describe());
        // A database without groups gives an empty array, not an error.
        QVERIFY(empty.json()[QStringLiteral("groups")].toArray().isEmpty());
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("usage");
        QTest::addColumn<QString>("mentions");

        // usage must follow "Usage: contact-porter-cli " at the very start of the output, while
        // mentions may appear anywhere. Both short -h and long --help are covered.
        QTest::newRow("top level") << QStringList{QStringLiteral("--help")} << QStringLiteral("COMMAND") << QStringLiteral("copy SRC DST");
        QTest::newRow("help command") << QStringList{QStringLiteral("help"), QStringLiteral("copy")} << QStringLiteral("copy SRC DST")
                                      << QStringLiteral("merged");
        QTest::newRow("dbs") << QStringList{QStringLiteral("dbs"), QStringLiteral("--help")} << QStringLiteral("dbs") << QStringLiteral("--json");
        QTest::newRow("create") << QStringList{QStringLiteral("create"), QStringLiteral("-h")} << QStringLiteral("create NAME")
                                << QStringLiteral("never replaced");
        QTest::newRow("list") << QStringList{QStringLiteral("list"), QStringLiteral("--help")} << QStringLiteral("list DB")
                              << QStringLiteral("--search WORD");
        QTest::newRow("show") << QStringList{QStringLiteral("show"), QStringLiteral("--help")} << QStringLiteral("show DB ID")
                              << QStringLiteral("--json");
        QTest::newRow("groups") << QStringList{QStringLiteral("groups"), QStringLiteral("--help")} << QStringLiteral("groups DB")
                                << QStringLiteral("members");
        // Copy without its SRC and DST arguments still prints help and exits with 0, because the
        // help request is handled first.
        QTest::newRow("copy, help wins over missing arguments") << QStringList{QStringLiteral("copy"), QStringLiteral("--help")}
                                                                << QStringLiteral("copy SRC DST") << QStringLiteral("DST");
    }

    void help()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, usage);
        QFETCH(QString, mentions);

        const CliRun run = m_sandbox->run(arguments);
        // Help goes to standard output with exit code 0 and nothing on standard error.
        QVERIFY2(run.exitCode == 0 && run.err.isEmpty(), run.describe());
        QVERIFY2(run.outText().startsWith(QStringLiteral("Usage: contact-porter-cli ") + usage), run.out);
        QVERIFY2(run.outText().contains(mentions), run.out);
    }

    // The overview gives each command one sentence of its own: a cut-off first line of the
    // long help reads as nonsense.
    void overviewSentences()
    {
        const CliRun run = m_sandbox->run({QStringLiteral("--help")});
        QVERIFY2(run.exitCode == 0, run.describe());
        const QStringList lines = run.outText().split(u'\n');
        QStringList commands;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Command lines start with two spaces and the program name. Splitting "
            // contact-porter-cli dbs" on spaces gives "", "", the program name and "dbs", so
            // section 3 is the command.
            if (!lines.at(i).startsWith(QStringLiteral("  contact-porter-cli ")))
                continue;
            commands.append(lines.at(i).section(u' ', 3, 3));
            // Each command line must have a following line holding its sentence.
            QVERIFY2(i + 1 < lines.size(), qPrintable(lines.at(i)));
            const QString sentence = lines.at(i + 1).trimmed();
            QVERIFY2(lines.at(i + 1).startsWith(QStringLiteral("      ")), qPrintable(lines.at(i + 1)));
            // The sentence must start with a capital letter, end with a period and contain no
            // parenthesis. Its line, including the six-space indent, must be at most 100
            // characters.
            QVERIFY2(sentence.front().isUpper() && sentence.endsWith(u'.') && !sentence.contains(u'('),
                     qPrintable(sentence));
            QVERIFY2(lines.at(i + 1).size() <= 100, qPrintable(sentence));
        }
        const QStringList expected{
            QStringLiteral("dbs"), QStringLiteral("create"), QStringLiteral("list"), QStringLiteral("show"),
            QStringLiteral("groups"), QStringLiteral("copy"), QStringLiteral("import"), QStringLiteral("export"),
            QStringLiteral("iphone-read"), QStringLiteral("android-read"), QStringLiteral("android-write"),
            QStringLiteral("itunes-list"), QStringLiteral("itunes-import")};
        // Only presence is checked, so the overview's order and any extra commands are not tested.
        for (const QString &name : expected)
            QVERIFY2(commands.contains(name), qPrintable(name + QStringLiteral(" is missing from the overview")));
    }
};

QTEST_GUILESS_MAIN(TestCliBrowse)
#include "tst_cli_browse.moc"
