/*
 * Exercises LocalDb, the SQLite store of contacts, groups and their typed data rows. Most tests
 * work on a new file made by create(). Tests write through LocalDb and check the results both
 * through its own readers and through a second raw Sqlite3DB connection, which sees only committed
 * data. Covered are the template schema and file mode, open failures and their messages, and which
 * dataN columns each entity type writes. Also covered are folded search over names, phones and
 * organisations, list summaries, groups, id allocation, batched reads and identifier updates, and
 * how nested transactions and the Transaction guard commit or roll back.
 */
#include "core/localdb/DatabaseCheck.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/SearchText.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "BrokenDatabases.h"
#include "TestContacts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace testing;

// All database files live in one temporary folder that lasts for the whole run; the counter gives
// each test its own file name.
class TestLocalDb final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    // Increments before use, so the first file is db1.db and no two calls in a run return the same
    // name.
    QString freshPath() { return m_dir.filePath(QStringLiteral("db%1.db").arg(++m_counter)); }

    // Reads the raw database with a second connection, as another program would.
    static QStringList rawColumn(const QString &path, const QString &sql)
    {
        // This is a separate connection, so it sees only what the LocalDb under test has
        // committed.
        Sqlite3DB db;
        db.openThrow(path, Sqlite3DB::OpenReadWrite);
        Sqlite3Cursor c = db.queryThrow(sql);
        QStringList out;
        while (c.moveNext())
            out << c.getText(0);
        return out;
    }

    // Inserts the contact first so that c receives its id, then stores each entity under that id,
    // and returns the id.
    static qint64 addContact(LocalDb &db, const QString &name,
                             std::initializer_list<std::pair<pim::EntityType, Entity>> entities)
    {
        Contact c(0, QString(), name);
        db.insertContact(c);
        // The structured binding copies each pair, so the ids that insertEntity assigns are not
        // visible to the caller.
        for (auto [type, e] : entities)
            db.insertEntity(c.id(), type, e);
        return c.id();
    }

    // Builds a contact with id 0 and a single phone row, as input for saveContacts.
    static Contact person(const QString &name, const QString &number)
    {
        Contact c(0, QString(), name);
        c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, number}}));
        return c;
    }

    // What another program sees: only committed contacts, and only while no write is left open.
    static QStringList storedNames(const QString &path)
    {
        return rawColumn(path, QStringLiteral("select full_name from contact order by full_name"));
    }

    // The connection can run the next batch: a guard begun now is a real transaction again.
    static void nextBatchIsDurable(LocalDb &db)
    {
        // If a transaction level were still open, this guard would only join it, the commit below
        // would not reach the file, and the raw read would miss "Next".
        LocalDb::Transaction next(db);
        db.saveContacts(person(QStringLiteral("Next"), QStringLiteral("9")));
        next.commit();
        QVERIFY(storedNames(db.path()).contains(QStringLiteral("Next")));
    }

    // A LocalDb whose connection a test may use directly.
    class OpenLocalDb final : public LocalDb
    {
    public:
        using LocalDb::LocalDb;
        using LocalDb::db;
    };

    // Every entity of the contact: type, id, identifier and values, in the contact's order.
    static QStringList render(const Contact &contact)
    {
        // Turns each entity into one text line, so two loads of a contact can be compared whole.
        // Values come in key order because QMap iterates sorted.
        QStringList out;
        for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
            for (const Entity &e : it.value()) {
                QStringList values;
                const QMap<QString, QVariant> map = e.values();
                for (auto v = map.cbegin(); v != map.cend(); ++v)
                    values << v.key() + u'=' + v.value().toString();
                // The type is written as its numeric code, followed by the row id, the identifier
                // and the joined values.
                out << QStringLiteral("%1 %2 %3 %4").arg(pim::code(it.key())).arg(e.id()).arg(e.srcId(), values.join(u';'));
            }
        }
        return out;
    }

    static QStringList names(const QList<Contact> &contacts)
    {
        QStringList out;
        for (const Contact &c : contacts)
            out << c.fullName();
        return out;
    }

private slots:
    void templateSchema()
    {
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        QVERIFY(QFile::exists(path));
        // Only the owner bits are masked: the file must be readable and writable by its owner,
        // with no execute bit.
        QCOMPARE(QFile::permissions(path) & (QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadUser | QFile::WriteUser);
        // The template fixes both the page size and the text encoding.
        QCOMPARE(rawColumn(path, QStringLiteral("pragma page_size")), QStringList{QStringLiteral("1024")});
        QCOMPARE(rawColumn(path, QStringLiteral("pragma encoding")), QStringList{QStringLiteral("UTF-8")});
        // The exact object list: three tables, five indexes, and the table SQLite keeps for
        // autoincrement keys. The nocase name index is not among them after create() alone.
        QCOMPARE(rawColumn(path, QStringLiteral("select name from sqlite_master order by name")),
                 (QStringList{QStringLiteral("contact"), QStringLiteral("contact_group"), QStringLiteral("data"),
                              QStringLiteral("index_contacts_full_name"), QStringLiteral("index_contacts_src_id"),
                              QStringLiteral("index_data_contact"), QStringLiteral("index_data_data"),
                              QStringLiteral("index_data_src_id"), QStringLiteral("sqlite_sequence")}));
        QCOMPARE(rawColumn(path, QStringLiteral("select name from pragma_table_info('data') order by cid")).size(), 19);
        QCOMPARE(rawColumn(path, QStringLiteral("select count(*) from contact")), QStringList{QStringLiteral("0")});
    }

    void openingAddsTheNameLookupIndex()
    {
        // Files made from the template by earlier versions lack it; the first open adds it.
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        const QString indexQuery = QStringLiteral(
            "select name from sqlite_master where name='index_contacts_full_name_nocase'");
        // The index is absent right after create(); only opening adds it.
        QVERIFY(rawColumn(path, indexQuery).isEmpty());
        db.ensureOpen();
        QCOMPARE(rawColumn(path, indexQuery).size(), 1);
        Sqlite3DB raw;
        raw.openThrow(path, Sqlite3DB::OpenReadWrite);
        // The first plan row must name the nocase index, which shows that case-insensitive lookups
        // by full name use it.
        Sqlite3Cursor plan = raw.queryThrow(
            Sqlite3Sql("explain query plan select _id from contact where full_name='x' collate nocase"));
        QVERIFY(plan.moveNext());
        QVERIFY2(plan.getText(QStringLiteral("detail")).contains(QStringLiteral("index_contacts_full_name_nocase")),
                 qPrintable(plan.getText(QStringLiteral("detail"))));
        db.close();
        db.ensureOpen(); // idempotent
    }

    void suspendedIndexesComeBackAsTheyWere_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("committed load") << true;
        QTest::newRow("rolled back load") << false;
    }

    void suspendedIndexesComeBackAsTheyWere()
    {
        QFETCH(bool, commit);
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        db.ensureOpen();
        const QString schema = QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by name");
        // The whole schema, including each index's SQL text, is joined into one string so that
        // before and after compare as a single value.
        const QStringList before = rawColumn(path, QStringLiteral("select group_concat(type||'|'||name||'|'||tbl_name||'|'||"
                                                                  "ifnull(sql,''), ';') from (%1)").arg(schema));
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, (void)db.suspendIndexes()); // outside a transaction

        db.beginTransaction();
        // Returns the definitions of the indexes it takes away: six here, the template's five plus
        // the nocase one that ensureOpen() added.
        const QStringList definitions = db.suspendIndexes();
        QCOMPARE(definitions.size(), 6);
        const qint64 id = addContact(db, QStringLiteral("Ana"),
                                     {{pim::ENTITY_PHONE, entity({{pim::phone::Number, QStringLiteral("+1 555")}})}});
        // Only a committed load restores them by hand, inside the same transaction. A rollback
        // brings the removed indexes back along with everything else.
        if (commit)
            db.restoreIndexes(definitions);
        db.endTransaction(commit);
        db.close();

        QCOMPARE(rawColumn(path, QStringLiteral("select group_concat(type||'|'||name||'|'||tbl_name||'|'||"
                                                "ifnull(sql,''), ';') from (%1)").arg(schema)),
                 before);
        // integrity_check also verifies that every index agrees with its table rows.
        QCOMPARE(rawColumn(path, QStringLiteral("pragma integrity_check")), QStringList{QStringLiteral("ok")});
        // The written data row survives only the committed load.
        QCOMPARE(rawColumn(path, QStringLiteral("select count(*) from data")),
                 QStringList{commit ? QStringLiteral("1") : QStringLiteral("0")});
        if (commit) {
            // The rebuilt indexes hold the rows written while they were away.
            QCOMPARE(rawColumn(path, QStringLiteral("select contact_id from data indexed by index_data_contact "
                                                    "where contact_id=%1 and type=%2").arg(id).arg(pim::code(pim::ENTITY_PHONE))),
                     QStringList{QString::number(id)});
        }
    }

    void pageCacheLimitLastsForItsScope()
    {
        // Subclassed only to reach the protected db() connection and read the current cache_size.
        struct Probe final : LocalDb
        {
            using LocalDb::LocalDb;
            int cacheSize()
            {
                Sqlite3Cursor c = db().queryThrow(Sqlite3Sql("pragma cache_size"));
                return c.moveNext() ? c.getInt(0) : 0;
            }
        };
        Probe db(freshPath());
        db.create();
        db.ensureOpen();
        // In SQLite a negative cache_size is a size in KiB rather than a page count, so the
        // default reads back as -kDefaultPageCacheKiB.
        QCOMPARE(db.cacheSize(), -LocalDb::kDefaultPageCacheKiB);
        {
            const PageCacheLimit limit(db);
            // Without an argument the limit is 4096 KiB, for as long as the object lives.
            QCOMPARE(db.cacheSize(), -4096);
        }
        QCOMPARE(db.cacheSize(), -LocalDb::kDefaultPageCacheKiB);
        try {
            const PageCacheLimit limit(db, 1024);
            QCOMPARE(db.cacheSize(), -1024);
            // The limit's destructor runs during stack unwinding, so a failed load still leaves
            // the default behind.
            throw std::runtime_error("the load failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(db.cacheSize(), -LocalDb::kDefaultPageCacheKiB);
    }

    void createReplacesExistingDatabase()
    {
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        addContact(db, QStringLiteral("Ann"), {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("n")}})}});
        // With group id 0 and an empty keyword, every contact that has data rows is listed.
        QCOMPARE(db.searchContacts(0, QString()).size(), 1);
        db.create(); // the open connection is closed first
        // create() leaves an empty database at the same path.
        QVERIFY(db.searchContacts(0, QString()).isEmpty());
    }

    void createFailureCarriesTheFileError()
    {
        // The parent folders do not exist, so create() must throw a runtime_error that carries a
        // non-empty message.
        LocalDb db(m_dir.filePath(QStringLiteral("no/such/folder/x.db")));
        try {
            db.create();
            QFAIL("must throw");
        } catch (const std::runtime_error &e) {
            QVERIFY(qstrlen(e.what()) > 0);
        }
    }

    void notADatabaseIsAClearError()
    {
        const QString path = freshPath();
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes that are not an SQLite file.
        f.write(QByteArray(4096, 'x'));
        f.close();
        LocalDb db(path);
        try {
            (void)db.searchContacts(0, QString());
            QFAIL("must throw");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("not a database")), e.what());
        }
        QVERIFY_THROWS_EXCEPTION(std::exception, db.ensureOpen()); // still refused, not half-open
        QCOMPARE(f.size(), 4096); // and not touched
    }

    // A file that cannot be opened is named, with what is wrong in words and SQLite's text after;
    // it is left as it was.
    void openFailuresInWords_data()
    {
        QTest::addColumn<int>("broken"); // a testing::BrokenDb, or -1: locked by another program
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("details");
        QTest::newRow("not SQLite") << int(testing::BrokenDb::Junk) << int(DatabaseOpenError::Problem::NotContactDatabase)
                                    << QStringLiteral("it is not a contact database") << QStringLiteral("file is not a database");
        QTest::newRow("another program's tables")
            << int(testing::BrokenDb::OtherProgram) << int(DatabaseOpenError::Problem::NotContactDatabase)
            << QStringLiteral("it is not a contact database") << QStringLiteral("it has no table 'contact'");
        QTest::newRow("damaged") << int(testing::BrokenDb::Damaged) << int(DatabaseOpenError::Problem::Damaged)
                                 << QStringLiteral("the file is damaged") << QStringLiteral("malformed");
        // -1 stands for a valid database whose write lock another connection holds.
        QTest::newRow("in use") << -1 << int(DatabaseOpenError::Problem::InUse)
                                << QStringLiteral("it is in use by another program") << QStringLiteral("locked");
    }

    void openFailuresInWords()
    {
        QFETCH(int, broken);
        QFETCH(int, problem);
        QFETCH(QString, words);
        QFETCH(QString, details);
        // The apostrophe in the file name checks that the message quotes the bare file name with
        // curly quotes, whatever it contains.
        const QString path = m_dir.filePath(QStringLiteral("Ann's book.db"));
        std::unique_ptr<testing::DatabaseWriter> writer;
        if (broken >= 0) {
            QVERIFY(testing::writeBrokenDatabase(path, testing::BrokenDb(broken)));
        } else {
            // A real database is made first and then held by a writer, so the open finds it
            // locked.
            LocalDb(path).create();
            writer = std::make_unique<testing::DatabaseWriter>(path);
            QVERIFY(writer->holding());
        }
        // The bytes are read before the attempt, so the file can be shown unchanged afterwards.
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();

        LocalDb db(path);
        try {
            (void)db.listGroups();
            QFAIL("opened");
        } catch (const DatabaseOpenError &e) {
            const QString text = QString::fromUtf8(e.what());
            QCOMPARE(int(e.problem()), problem);
            QCOMPARE(e.path(), path);
            // The message has several lines: the first names the file and the problem in words, a
            // "File:" line gives the full path, and the last "Details:" line carries SQLite's
            // text.
            const QStringList lines = text.split(u'\n');
            QVERIFY2(lines.first().startsWith(QStringLiteral("Cannot open \u201cAnn's book.db\u201d: ") + words), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("File: ") + path), qPrintable(text));
            QVERIFY2(lines.last().startsWith(QStringLiteral("Details: ")) && lines.last().contains(details), qPrintable(text));
            // SQLite's generic "SQL logic error" text must never reach the message.
            QVERIFY2(!text.contains(QStringLiteral("SQL logic error")), qPrintable(text));
        }
        writer.reset();
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Whatever the failure, the file's bytes are exactly as before.
        QCOMPARE(file.readAll(), before);
    }

    void missingFileIsNotCreated()
    {
        const QString path = freshPath();
        LocalDb db(path);
        // Opening a missing file fails and leaves no empty file behind; only create() makes new
        // files.
        QVERIFY_THROWS_EXCEPTION(std::exception, db.ensureOpen());
        QVERIFY(!QFile::exists(path));
    }

    void storesExactlyTheColumnsOfEachType_data()
    {
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<QList<int>>("columns");
        // The schema by column number ("dataN"), written out independently of LocalDb's own table.
        QTest::newRow("name") << pim::ENTITY_NAME << QList<int>{1, 2, 3, 4, 5, 6, 7, 8};
        // For photo, one listed column holds the hash and column 15 holds the bytes; both are
        // checked separately below.
        QTest::newRow("photo") << pim::ENTITY_PHOTO << QList<int>{4, 15};
        QTest::newRow("phone") << pim::ENTITY_PHONE << QList<int>{1, 2, 3};
        QTest::newRow("email") << pim::ENTITY_EMAIL << QList<int>{1, 2, 3};
        QTest::newRow("nickname") << pim::ENTITY_NICKNAME << QList<int>{1, 2, 3};
        QTest::newRow("event") << pim::ENTITY_EVENT << QList<int>{1, 2, 3};
        QTest::newRow("group") << pim::ENTITY_GROUP << QList<int>{1, 2};
        // Instant messaging skips data4, and organization below skips data8, so the lists are not
        // ranges.
        QTest::newRow("im") << pim::ENTITY_IM << QList<int>{1, 2, 3, 5, 6};
        QTest::newRow("note") << pim::ENTITY_NOTE << QList<int>{1};
        QTest::newRow("organization") << pim::ENTITY_ORGANIZATION << QList<int>{1, 2, 3, 4, 5, 6, 7, 9};
        QTest::newRow("relation") << pim::ENTITY_RELATION << QList<int>{1, 2, 3};
        QTest::newRow("postal") << pim::ENTITY_POSTAL << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        QTest::newRow("website") << pim::ENTITY_WEBSITE << QList<int>{1, 2, 3};
    }

    void storesExactlyTheColumnsOfEachType()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(QList<int>, columns);
        const QString path = freshPath();
        LocalDb db(path);
        db.create();

        // Every column filled, with text that needs UTF-8: only the type's columns may be stored.
        Entity full(0, QStringLiteral("src-e"));
        // Every text column from 1 to 14 gets a value with ü and a check mark, so a wrong encoding
        // would show.
        for (int c = 1; c <= 14; ++c)
            full.setValue(c, QStringLiteral("v%1 ü✓").arg(c));
        // Eight bytes that include a zero and 0xff, so any conversion through text would cut or
        // change them.
        full.setValue(pim::photo::Bytes, QByteArray("\x00\xff bytes", 8));
        Contact contact(0, QStringLiteral("src-c"), QStringLiteral("Ann"));
        db.insertContact(contact);
        db.insertEntity(contact.id(), type, full);
        // insertEntity writes the new row id back into full.
        QVERIFY(full.id() > 0);

        // A NULL column reads as N and data15 as its length, so one line shows every column. A
        // note row, for example, starts "v1 ü✓|" and ends "|N|src-e|" followed by the type code.
        const QStringList raw = rawColumn(
            path, QStringLiteral("select coalesce(data1,'N')||'|'||coalesce(data2,'N')||'|'||coalesce(data3,'N')||'|'||"
                                 "coalesce(data4,'N')||'|'||coalesce(data5,'N')||'|'||coalesce(data6,'N')||'|'||"
                                 "coalesce(data7,'N')||'|'||coalesce(data8,'N')||'|'||coalesce(data9,'N')||'|'||"
                                 "coalesce(data10,'N')||'|'||coalesce(data11,'N')||'|'||coalesce(data12,'N')||'|'||"
                                 "coalesce(data13,'N')||'|'||coalesce(data14,'N')||'|'||"
                                 "(case when data15 is null then 'N' else length(data15) end)||'|'||src_id||'|'||type "
                                 "from data"));
        QCOMPARE(raw.size(), 1);
        const QStringList fields = raw.first().split(QLatin1Char('|'));
        for (int c = 1; c <= 14; ++c) {
            // For a column outside the type's list the expected text stays empty, so the value
            // written into full must not appear there.
            QString expected;
            // The photo hash column holds the hash computed from the bytes, not the v4 text set
            // above.
            if (type == pim::ENTITY_PHOTO && c == pim::photo::Hash)
                expected = photoHash(full);
            else if (columns.contains(c))
                expected = QStringLiteral("v%1 ü✓").arg(c);
            QCOMPARE(fields.at(c - 1), expected);
        }
        // Only a photo row stores data15, and its length is 8.
        QCOMPARE(fields.at(14), columns.contains(pim::photo::Bytes) ? QStringLiteral("8") : QStringLiteral("N"));
        QCOMPARE(fields.at(15), QStringLiteral("src-e"));
        QCOMPARE(fields.at(16).toInt(), pim::code(type));

        const Contact loaded = db.loadContact(contact.id());
        QCOMPARE(loaded.id(), contact.id());
        QCOMPARE(loaded.srcId(), QStringLiteral("src-c"));
        QCOMPARE(loaded.fullName(), QStringLiteral("Ann"));
        // The loaded contact holds exactly one type, and the row keeps its id and identifier.
        QCOMPARE(loaded.entities().keys(), QList<pim::EntityType>{type});
        const Entity back = loaded.entities(type).first();
        QCOMPARE(back.id(), full.id());
        QCOMPARE(back.srcId(), QStringLiteral("src-e"));
        // The loaded values carry exactly the type's keys, named by keyOfColumn. The list is
        // sorted because the values map returns its keys in sorted order.
        QStringList keys;
        for (int c : columns)
            keys << Entity::keyOfColumn(c);
        keys.sort();
        QCOMPARE(back.values().keys(), keys);
        for (int c : columns) {
            if (c == pim::photo::Bytes)
                QCOMPARE(back.bytes(pim::photo::Bytes), QByteArray("\x00\xff bytes", 8));
            else if (!(type == pim::ENTITY_PHOTO && c == pim::photo::Hash))
                QCOMPARE(back.text(c), QStringLiteral("v%1 ü✓").arg(c));
        }

        // Updates write the same columns.
        Entity changed = back;
        // Column 15 is skipped because it holds bytes, not text.
        for (int c : columns)
            if (c != 15)
                changed.setValue(c, QStringLiteral("w%1").arg(c));
        changed.setSrcId(QStringLiteral("src-f"));
        db.updateEntity(type, changed);
        const Entity updated = db.loadContact(contact.id()).entities(type).first();
        QCOMPARE(updated.srcId(), QStringLiteral("src-f"));
        // The bytes and the photo hash are not checked, since the hash is recomputed from the
        // unchanged bytes.
        for (int c : columns)
            if (c != pim::photo::Bytes && !(type == pim::ENTITY_PHOTO && c == pim::photo::Hash))
                QCOMPARE(updated.text(c), QStringLiteral("w%1").arg(c));
    }

    void photoHashIsComputedOnWrite()
    {
        LocalDb db(freshPath());
        db.create();
        Contact c(0, QString(), QStringLiteral("P"));
        db.insertContact(c);
        Entity photo
            = entity({{pim::photo::Hash, QStringLiteral("whatever")}, {pim::photo::Bytes, QByteArray("jpeg-1")}});
        db.insertEntity(c.id(), pim::ENTITY_PHOTO, photo);
        // insertEntity also writes the computed hash back into the caller's entity.
        QCOMPARE(photo.text(pim::photo::Hash), photoHash(QByteArray("jpeg-1")));
        QCOMPARE(db.loadContact(c.id()).entities(pim::ENTITY_PHOTO).first().text(pim::photo::Hash),
                 photoHash(QByteArray("jpeg-1")));

        photo.setValue(pim::photo::Bytes, QByteArray("jpeg-2"));
        // A hash set by the caller is replaced on update as well, here with the hash of the new
        // bytes.
        photo.setValue(pim::photo::Hash, QStringLiteral("stale"));
        db.updateEntity(pim::ENTITY_PHOTO, photo);
        QCOMPARE(db.loadContact(c.id()).entities(pim::ENTITY_PHOTO).first().text(pim::photo::Hash),
                 photoHash(QByteArray("jpeg-2")));
    }

    void unknownEntityTypesAreRefused()
    {
        LocalDb db(freshPath());
        db.create();
        Entity e = entity({{pim::labelled::Value, QStringLiteral("x")}});
        // Codes read from outside that name no type: forged here as a careless conversion would.
        QVERIFY_THROWS_EXCEPTION(std::exception, db.insertEntity(1, pim::EntityType(0), e));
        // Code 14 is refused, while storableType maps 13 to website.
        QVERIFY_THROWS_EXCEPTION(std::exception, db.insertEntity(1, pim::EntityType(14), e));
        QVERIFY_THROWS_EXCEPTION(std::exception, db.updateEntity(pim::EntityType(99), e));
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)LocalDb::storableType(14));
        QCOMPARE(LocalDb::storableType(13), pim::ENTITY_WEBSITE);
    }

    void everyTypeRoundTripsThroughOneContact()
    {
        LocalDb db(freshPath());
        db.create();
        // The name mixes accents, a stroke letter, CJK and punctuation.
        Contact source = everyTypeContact(s("Dr. Zoë M Łukasiewicz-李 Jr."));
        // A copy without entities is inserted first, because insertEntity needs the contact's id.
        Contact stored(0, source.srcId(), source.fullName());
        db.insertContact(stored);
        for (auto it = source.entities().begin(); it != source.entities().end(); ++it)
            for (Entity &e : it.value())
                db.insertEntity(stored.id(), it.key(), e);
        const Contact loaded = db.loadContact(stored.id());
        QCOMPARE(loaded.entities().keys(), source.entities().keys());
        for (auto it = source.entities().cbegin(); it != source.entities().cend(); ++it) {
            // Only the first entity of each type is compared, one column at a time over the
            // columns that type stores.
            const Entity &in = it.value().first();
            const Entity &out = loaded.entities(it.key()).first();
            for (int c : LocalDb::columnsOfType(it.key()))
                QCOMPARE(out.value(c).toString(), in.value(c).toString());
        }
    }

    void searchContacts_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        const QString anna = QStringLiteral("anna"), bob = QStringLiteral("Bob"), zed = QStringLiteral("Zed"),
                      emile = s("Émile");
        // With no filter, names come in code-unit order: uppercase ASCII before lowercase, and É
        // after both.
        QTest::newRow("everything, code-unit order") << QString() << QString() << QStringList{bob, zed, anna, emile};
        // A fragment of the phone number is enough.
        QTest::newRow("phone fragment") << QString() << QStringLiteral("555-01") << QStringList{bob};
        // ASCII case is ignored, here matching Bob's email address.
        QTest::newRow("ASCII case ignored") << QString() << QStringLiteral("BOB@") << QStringList{bob};
        QTest::newRow("non-ASCII case ignored") << QString() << s("émile") << QStringList{emile};
        QTest::newRow("non-ASCII exact") << QString() << s("Émile") << QStringList{emile};
        // Anna's only "1" is her group membership's data1 (the group id): memberships are not searched.
        QTest::newRow("group memberships are not searched") << QString() << QStringLiteral("1")
                                                            << QStringList{bob, zed, emile};
        // % is matched as a character, so only Zed's "100% sure" contains "0%".
        QTest::newRow("percent is literal") << QString() << QStringLiteral("0%") << QStringList{zed};
        // _ is matched as a character, so "a_b" finds anna's note and not the "axb" in Émile's
        // note.
        QTest::newRow("underscore is literal") << QString() << QStringLiteral("a_b") << QStringList{anna};
        QTest::newRow("group") << QStringLiteral("Friends") << QString() << QStringList{bob, anna};
        // Both filters apply. Bob's photo bytes contain an "a" but are not searched, so of the
        // Friends only anna matches.
        QTest::newRow("group and keyword") << QStringLiteral("Friends") << QStringLiteral("a") << QStringList{anna};
        QTest::newRow("nothing matches") << QString() << QStringLiteral("zzz") << QStringList{};
    }

    void searchContacts()
    {
        QFETCH(QString, group);
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        LocalDb db(freshPath());
        db.create();
        // All rows go in one transaction, which is ended explicitly below.
        db.beginTransaction();
        const qint64 friends = db.ensureGroup(QStringLiteral("Friends"));
        const qint64 bob = addContact(
            db, QStringLiteral("Bob"),
            {{pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("555-0100")}, {pim::phone::Label, QStringLiteral("2")}})},
             {pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("bob@x.org")}})},
             {pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("hash")}})}});
        (void)db.setContactGroup(bob, friends, QStringLiteral("Friends"));
        addContact(db, QStringLiteral("Zed"),
                   {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("100% sure")}})}});
        const qint64 anna = addContact(db, QStringLiteral("anna"),
                                       {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("a_b")}})}});
        (void)db.setContactGroup(anna, friends, QStringLiteral("Friends"));
        addContact(db, s("Émile"),
                   {{pim::ENTITY_NICKNAME, entity({{pim::nickname::Name, s("Émile")}})},
                    {pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("axb 1000")}})}});
        Contact empty(0, QString(), QStringLiteral("No Data"));
        db.insertContact(empty); // without data rows a contact is never listed
        db.endTransaction(true);

        // Group id 0 means no group filter.
        const qint64 groupId = group.isEmpty() ? 0 : friends;
        const QList<Contact> found = db.searchContacts(groupId, keyword);
        QCOMPARE(names(found), expected);

        // The list rows select and order exactly the same contacts and show what they hold.
        const QList<ContactSummary> rows = db.listContactSummaries(groupId, keyword);
        QCOMPARE(rows.size(), found.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const ContactSummary expectedRow = ContactSummary::of(found.at(i));
            QCOMPARE(rows.at(i).id(), expectedRow.id());
            QCOMPARE(rows.at(i).fullName(), expectedRow.fullName());
            QCOMPARE(rows.at(i).phone(), expectedRow.phone());
            QCOMPARE(rows.at(i).email(), expectedRow.email());
            QCOMPARE(rows.at(i).hasPhoto(), expectedRow.hasPhoto());
            QVERIFY(rows.at(i).photo().isEmpty()); // bytes stay in the database
            QCOMPARE(db.loadPhotoBytes(rows.at(i).id()), expectedRow.photo());
        }
        for (const Contact &c : found) {
            // Filters select contacts; every listed contact carries all of its entities.
            const Contact full = db.loadContact(c.id());
            QCOMPARE(c.entities().keys(), full.entities().keys());
            for (auto it = full.entities().cbegin(); it != full.entities().cend(); ++it)
                QCOMPARE(c.entities(it.key()).size(), it.value().size());
        }
    }

    void searchFindsWhatPeopleType_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QStringList>("expected");
        const QString adrian = s("Adrián Núñez"), andre = s("ANDRÉ"), bjork = s("Björk"), zoe = s("Zoë O'Brien"),
                      li = s("李小龍"), quote = s("Quote Keeper"), lodz = s("Łódź Office");
        // Accents and case, on either side.
        QTest::newRow("plain finds accented") << s("adrian") << QStringList{adrian};
        QTest::newRow("upper case accented keyword") << s("ADRIÁN") << QStringList{adrian};
        QTest::newRow("accented keyword finds upper case") << s("André") << QStringList{andre};
        // A plain a followed by a combining acute accent folds to the same text as á.
        QTest::newRow("decomposed keyword") << s("Adria\xcc\x81n") << QStringList{adrian};
        // Matches the nickname that is stored decomposed in the setup below.
        QTest::newRow("decomposed stored name") << s("josephine") << QStringList{quote};
        QTest::newRow("stroke letters") << s("lodz") << QStringList{lodz};
        QTest::newRow("tilde inside a word") << s("nunez") << QStringList{adrian};
        QTest::newRow("CJK fragment") << s("小龍") << QStringList{li};
        // Folding only drops accents and case, so "adrien" still differs from "adrian".
        QTest::newRow("no near miss") << s("adrien") << QStringList{};
        // Ingrid has no name entity, so this hit comes from the contact's full name alone.
        QTest::newRow("full name alone") << s("ingrid ob") << QStringList{s("Ingrid Öberg")};
        // A number finds phone numbers however they are punctuated.
        QTest::newRow("digits only") << s("3899482") << QStringList{adrian};
        QTest::newRow("digits with spaces") << s("389 9482") << QStringList{adrian};
        QTest::newRow("digits as written elsewhere") << s("(019) 389-9482") << QStringList{adrian};
        QTest::newRow("international prefix") << s("+44 20 7946") << QStringList{bjork};
        // The digits must appear in the same order.
        QTest::newRow("digits out of order") << s("9482389") << QStringList{};
        // Note text gets no digit treatment: "1234" misses "locker 12-34", while the literal
        // "12-34" finds it.
        QTest::newRow("digits in a note stay literal") << s("1234") << QStringList{};
        QTest::newRow("number in a note as written") << s("12-34") << QStringList{andre};
        // Job title, department and company.
        QTest::newRow("job title") << s("engineer") << QStringList{bjork};
        QTest::newRow("department") << s("RESEARCH") << QStringList{bjork};
        QTest::newRow("company, accent ignored") << s("united") << QStringList{bjork};
        // The job description column is not among the organisation columns searched.
        QTest::newRow("job description is not searched") << s("gadgets") << QStringList{};
        // Nothing typed is a wildcard or ends the statement.
        QTest::newRow("percent") << s("%") << QStringList{quote};
        QTest::newRow("underscore") << s("_") << QStringList{quote};
        QTest::newRow("backslash") << s("\\") << QStringList{quote};
        // Quote Keeper's note and Zoë O'Brien's name both hold an apostrophe, and the results come
        // in name order.
        QTest::newRow("apostrophe") << s("'") << QStringList{quote, zoe};
        QTest::newRow("double quote") << s("\"hi\"") << QStringList{zoe};
        QTest::newRow("all of them at once") << s("50%_off\\'\"") << QStringList{quote};
        // A literal % between letters appears in no stored text, so nothing matches.
        QTest::newRow("percent between letters") << s("a%b") << QStringList{};
    }

    void searchFindsWhatPeopleType()
    {
        QFETCH(QString, keyword);
        QFETCH(QStringList, expected);
        // The data is written by one LocalDb that is gone before a second one opens the file and
        // searches.
        const QString path = freshPath();
        {
            LocalDb db(path);
            db.create();
            // One guard covers every insert, and commit() at the end makes them durable.
            LocalDb::Transaction transaction(db);
            // Each contact made here also gets a name entity that repeats its name.
            const auto named = [&db](const QString &name, std::initializer_list<std::pair<pim::EntityType, Entity>> more) {
                Contact c(0, QString(), name);
                db.insertContact(c);
                Entity display = entity({{pim::name::Display, name}});
                db.insertEntity(c.id(), pim::ENTITY_NAME, display);
                for (auto [type, e] : more)
                    db.insertEntity(c.id(), type, e);
            };
            named(s("Adrián Núñez"),
                  {{pim::ENTITY_PHONE, entity({{pim::phone::Number, s("019-389-9482")}, {pim::phone::Label, s("2")}})}});
            named(s("ANDRÉ"), {{pim::ENTITY_NOTE, entity({{pim::note::Text, s("locker 12-34")}})}});
            named(s("Björk"),
                  {{pim::ENTITY_ORGANIZATION,
                    entity({{pim::organization::Company, s("Ünited Widgets")},
                            {pim::organization::Title, s("Chief Engineer")},
                            {pim::organization::Department, s("Research")},
                            {pim::organization::JobDescription, s("makes gadgets")}})},
                   {pim::ENTITY_PHONE, entity({{pim::phone::Number, s("+44 (20) 7946-0018")}})}});
            named(s("Zoë O'Brien"), {{pim::ENTITY_NOTE, entity({{pim::note::Text, s("say \"hi\"")}})}});
            named(s("李小龍"), {});
            // Stored in decomposed form (e + combining grave), as some phones send it.
            named(s("Quote Keeper"),
                  {{pim::ENTITY_NICKNAME, entity({{pim::nickname::Name, s("Jose\xcc\x80phine")}})},
                   {pim::ENTITY_NOTE, entity({{pim::note::Text, s("50%_off\\'\" today")}})}});
            named(s("Łódź Office"), {});
            // The name the list shows, with no name entity that repeats it.
            Contact bare(0, QString(), s("Ingrid Öberg"));
            db.insertContact(bare);
            Entity note = entity({{pim::note::Text, s("met at the fair")}});
            db.insertEntity(bare.id(), pim::ENTITY_NOTE, note);
            transaction.commit();
        }
        LocalDb db(path);
        QCOMPARE(names(db.searchContacts(0, keyword)), expected);
        // The summary rows and searchContactIds must return the same ids, in the same order, as
        // searchContacts.
        QList<qint64> ids;
        for (const ContactSummary &row : db.listContactSummaries(0, keyword))
            ids << row.id();
        QList<qint64> expectedIds;
        for (const Contact &c : db.searchContacts(0, keyword))
            expectedIds << c.id();
        QCOMPARE(ids, expectedIds);
        QCOMPARE(db.searchContactIds(0, keyword), expectedIds);
    }

    void listRowsMatchTheSearchForManyHits_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<int>("found");
        // More than a couple of thousand hits are read by a scan, fewer through the index.
        QTest::newRow("every contact") << QStringLiteral("person") << false << 4400;
        // Odd-numbered contacts join the group, so there are 2200 members.
        QTest::newRow("every contact, in a group") << QStringLiteral("PERSON") << true << 2200;
        // "blué" folds to "blue", the note held by the 2200 even-numbered contacts.
        QTest::newRow("half of them, read by a scan") << s("blué") << false << 2200;
        // "person 1" matches Person 1, 10–19, 100–199 and 1000–1999, which is 1+10+100+1000 = 1111
        // contacts.
        QTest::newRow("fewer, read by their ids") << QStringLiteral("person 1") << false << 1111;
        // The digits 5550123 appear only in 555-0123, because every number is 555 followed by four
        // digits.
        QTest::newRow("one by number") << QStringLiteral("555 01 23") << false << 1;
    }

    void listRowsMatchTheSearchForManyHits()
    {
        QFETCH(QString, keyword);
        QFETCH(bool, inGroup);
        QFETCH(int, found);
        // Static, so the 4400 contacts are written once and shared by every data row of this test.
        static QString path;
        static qint64 group = 0;
        if (path.isEmpty()) {
            path = freshPath();
            LocalDb db(path);
            db.create();
            LocalDb::Transaction transaction(db);
            group = db.ensureGroup(QStringLiteral("Half"));
            for (int i = 0; i < 4400; ++i) {
                Contact c(0, QString(), QStringLiteral("Person %1").arg(i));
                db.insertContact(c);
                Entity phone = entity({{pim::phone::Number, QStringLiteral("555-%1").arg(i, 4, 10, QLatin1Char('0'))},
                                       {pim::phone::Label, QStringLiteral("2")}});
                db.insertEntity(c.id(), pim::ENTITY_PHONE, phone);
                // Even-numbered contacts get a "Blue" note; odd-numbered ones join the group
                // instead.
                if (i % 2 == 0) {
                    Entity note = entity({{pim::note::Text, QStringLiteral("Blue")}});
                    db.insertEntity(c.id(), pim::ENTITY_NOTE, note);
                } else {
                    (void)db.setContactGroup(c.id(), group, QStringLiteral("Half"));
                }
            }
            transaction.commit();
        }
        LocalDb db(path);
        const qint64 groupId = inGroup ? group : 0;
        const QList<Contact> contacts = db.searchContacts(groupId, keyword);
        QCOMPARE(contacts.size(), found);
        const QList<ContactSummary> rows = db.listContactSummaries(groupId, keyword);
        QCOMPARE(rows.size(), contacts.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rows.at(i).id(), contacts.at(i).id());
            // Each row's phone is the one the summary of the fully loaded contact would show.
            QCOMPARE(rows.at(i).phone(), ContactSummary::of(contacts.at(i)).phone());
        }
    }

    void foldIgnoresCaseAndAccentsOnly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("Latin") << s("Adrián ÅNGSTRÖM") << s("adrian angstrom");
        // Combining accents after a base letter are dropped as well.
        QTest::newRow("combining marks") << s("A\xcc\x81" "E\xcc\x88") << s("ae");
        QTest::newRow("stroke letters") << s("Łódź Øresund Đakovo") << s("lodz oresund dakovo");
        // ß is lower-cased as it is, not expanded to ss.
        QTest::newRow("sharp s kept") << s("Straße") << s("straße");
        // Greek loses its accents, and every Σ becomes σ, including the last one.
        QTest::newRow("Greek") << s("ΣΊΣΥΦΟΣ") << s("σισυφοσ");
        QTest::newRow("Cyrillic") << s("Йошкар-Ола") << s("йошкар-ола");
        // Kana with voicing marks are left unchanged.
        QTest::newRow("kana voicing kept") << s("がっこう") << s("がっこう");
        QTest::newRow("Hangul kept") << s("한국") << s("한국");
        // A character outside the BMP, written as four UTF-8 bytes, passes through unchanged.
        QTest::newRow("outside the BMP kept") << s("\xf0\x9f\x98\x80 x") << s("\xf0\x9f\x98\x80 x");
        QTest::newRow("punctuation kept") << s("50%_off\\'\"") << s("50%_off\\'\"");
    }

    void foldIgnoresCaseAndAccentsOnly()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(searchtext::fold(text), folded);
        // Folding is idempotent: folding an already folded text changes nothing.
        QCOMPARE(searchtext::fold(folded), folded);
    }

    void searchLeavesTheStoredSchemaAlone()
    {
        // A file made by an earlier version (the template's schema) is searched as it is; the
        // search adds nothing to the schema, so any SQLite program can still read and write it.
        const QString path = freshPath();
        LocalDb made(path);
        made.create();
        made.close();
        const QString schemaQuery = QStringLiteral("select sql from sqlite_master where sql is not null");
        const QStringList before = rawColumn(path, QStringLiteral("select name from sqlite_master order by name"));
        {
            Sqlite3DB raw;
            raw.openThrow(path, Sqlite3DB::OpenReadWrite);
            // Rows written by a plain SQLite connection, as another program would. Type 3 is the
            // phone code, the same one queried further down for phone numbers.
            raw.executeThrow(Sqlite3Sql("insert into contact(_id,full_name) values(1,'Adrián')"));
            raw.executeThrow(Sqlite3Sql("insert into data(contact_id,type,data1) values(1,3,'019-389-9482')"));
        }
        LocalDb db(path);
        QCOMPARE(names(db.searchContacts(0, s("3899482"))), QStringList{s("Adrián")});
        db.close();
        const QStringList after = rawColumn(path, QStringLiteral("select name from sqlite_master order by name"));
        QStringList expected = before;
        // The only schema change allowed is the nocase name index that opening adds.
        expected.append(QStringLiteral("index_contacts_full_name_nocase"));
        expected.sort();
        QCOMPARE(after, expected);
        // No object whose SQL names the qcp_ prefix is left in the schema.
        QVERIFY(!rawColumn(path, schemaQuery).join(u' ').contains(QStringLiteral("qcp_")));
        Sqlite3DB raw;
        raw.openThrow(path, Sqlite3DB::OpenReadWrite);
        raw.executeThrow(Sqlite3Sql("insert into data(contact_id,type,data1) values(1,1,'Adrián')"));
        // A search after another connection has written to the file still runs and finds the
        // contact.
        QCOMPARE(names(db.searchContacts(0, s("ADRIAN"))), QStringList{s("Adrián")});
    }

    void summaryRowsShowTheRightValues()
    {
        LocalDb db(freshPath());
        db.create();
        const qint64 id = addContact(
            db, QStringLiteral("Ann"),
            {{pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("home")}, {pim::phone::Label, QStringLiteral("1")}})},
             {pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("mobile")}, {pim::phone::Label, QStringLiteral("2")}})},
             {pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("mobile2")}, {pim::phone::Label, QStringLiteral("2")}})},
             {pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("first@x")}})},
             {pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("second@x")}})},
             {pim::ENTITY_POSTAL, entity({{pim::postal::Formatted, s("Straße 1\nKöln")}})},
             {pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("first")}})},
             {pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("second")}})}});
        addContact(
            db, QStringLiteral("Bob"),
            {{pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("work")}, {pim::phone::Label, QStringLiteral("3")}})},
             {pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("home")}, {pim::phone::Label, QStringLiteral("1")}})},
             {pim::ENTITY_ORGANIZATION, entity({{pim::organization::Title, QStringLiteral("Chief")}})},
             {pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, QStringLiteral("Acme")}})}});
        // No name: the list row stands in with the company; the stored name stays empty.
        const qint64 nameless = addContact(
            db, QString(), {{pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, QStringLiteral("Zinc Co")}})}});
        QList<ContactSummary> rows = db.listContactSummaries(0, QString());
        QCOMPARE(rows.size(), 3);
        // The nameless contact sorts first, because an empty stored name comes before Ann and Bob.
        QCOMPARE(rows.at(0).id(), nameless);
        QVERIFY(!rows.at(0).hasName());
        QCOMPARE(rows.at(0).shownName(), QStringLiteral("Zinc Co"));
        QCOMPARE(db.loadContact(nameless).fullName(), QString());
        QCOMPARE(rows.at(2).organization(), QStringLiteral("Acme")); // the first that names a company
        QCOMPARE(rows.at(2).shownName(), QStringLiteral("Bob"));
        QCOMPARE(ContactSummary::of(db.loadContact(rows.at(2).id())).organization(), QStringLiteral("Acme"));
        rows.removeFirst();
        QCOMPARE(rows.at(0).id(), id);
        // The phone labelled 2 (Mobile) wins over the earlier home phone; of two mobiles, the
        // first is shown.
        QCOMPARE(rows.at(0).phone(), QStringLiteral("mobile"));
        // The first email is shown.
        QCOMPARE(rows.at(0).email(), QStringLiteral("first@x"));
        QCOMPARE(rows.at(0).address(), s("Straße 1\nKöln"));
        QVERIFY(rows.at(0).hasPhoto());
        // The bytes returned are those of the first photo.
        QCOMPARE(db.loadPhotoBytes(id), QByteArray("first"));
        QCOMPARE(rows.at(1).phone(), QStringLiteral("work")); // no Mobile: the first phone
        QVERIFY(rows.at(1).email().isEmpty());
        QVERIFY(!rows.at(1).hasPhoto());
        QVERIFY(db.loadPhotoBytes(rows.at(1).id()).isEmpty());
    }

    void findContactIdByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // name of the stored contact found, or empty
        QTest::newRow("exact") << QStringLiteral("Anna Lee") << QStringLiteral("Anna Lee");
        QTest::newRow("ASCII case differs") << QStringLiteral("ANNA lee") << QStringLiteral("Anna Lee");
        // Only ASCII letters are compared without case, so éMILE does not find Émile.
        QTest::newRow("non-ASCII case differs") << s("éMILE") << QString();
        QTest::newRow("non-ASCII exact") << s("Émile") << s("Émile");
        QTest::newRow("percent is no wildcard") << QStringLiteral("%") << QString();
        QTest::newRow("percent inside") << QStringLiteral("Anna%") << QString();
        QTest::newRow("underscore is no wildcard") << QStringLiteral("Anna_Lee") << QString();
        QTest::newRow("literal underscore") << QStringLiteral("x_y") << QStringLiteral("x_y");
        QTest::newRow("prefix only") << QStringLiteral("Anna") << QString();
        // The stored contact with an empty name is not found by an empty query.
        QTest::newRow("empty never matches") << QString() << QString();
        // Apart from ASCII case the match must be exact, so a trailing space finds nothing.
        QTest::newRow("trailing space differs") << QStringLiteral("Anna Lee ") << QString();
    }

    void findContactIdByName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        LocalDb db(freshPath());
        db.create();
        QHash<QString, qint64> ids;
        for (const QString &stored : {QStringLiteral("Anna Lee"), s("Émile"), QStringLiteral("x_y"), QString()}) {
            Contact c(0, QString(), stored);
            db.insertContact(c);
            ids.insert(stored, c.id());
        }
        // 0 means no contact was found.
        QCOMPARE(db.findContactIdByName(name), expected.isEmpty() ? 0 : ids.value(expected));
    }

    void groups()
    {
        LocalDb db(freshPath());
        db.create();
        db.beginTransaction();
        const qint64 friends = db.ensureGroup(QStringLiteral("Friends"));
        // Group names match with ASCII case ignored, so "FRIENDS" returns the existing id.
        QCOMPARE(db.ensureGroup(QStringLiteral("FRIENDS")), friends);
        const qint64 axb = db.ensureGroup(QStringLiteral("AxB"));
        // _ is no wildcard here either, so A_B becomes a group of its own, separate from AxB.
        const qint64 a_b = db.ensureGroup(QStringLiteral("A_B"));
        QVERIFY(a_b != axb);
        QCOMPARE(db.ensureGroup(QStringLiteral("a_b")), a_b);
        const qint64 percent = db.ensureGroup(QStringLiteral("%"));
        QVERIFY(percent != friends && percent != axb && percent != a_b);
        const qint64 familie = db.ensureGroup(s("Família"));
        QVERIFY(db.ensureGroup(s("FAMÍLIA")) != familie); // only ASCII letters fold

        const qint64 ann = addContact(db, QStringLiteral("Ann"),
                                      {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("n")}})}});
        const Entity first = db.setContactGroup(ann, axb, QStringLiteral("AxB"));
        QVERIFY(first.id() > 0);
        // The membership entity holds the group's row id and its name.
        QCOMPARE(first.value(pim::group::RowId).toULongLong(), qulonglong(axb));
        QCOMPARE(first.text(pim::group::Name), QStringLiteral("AxB"));
        const Entity second = db.setContactGroup(ann, friends, QStringLiteral("Friends"));
        db.endTransaction(true);

        const QList<Entity> memberships = db.loadContact(ann).entities(pim::ENTITY_GROUP);
        QCOMPARE(memberships.size(), 1); // setting a group replaces the old membership
        QCOMPARE(memberships.first().id(), second.id());
        QCOMPARE(memberships.first().text(pim::group::RowId), QString::number(friends));
        QVERIFY(memberships.first().srcId().isEmpty()); // NULL src_id reads as empty
        QCOMPARE(names(db.searchContacts(friends, QString())), QStringList{QStringLiteral("Ann")});
        QVERIFY(db.searchContacts(axb, QString()).isEmpty());

        QStringList groupNames;
        for (const ContactGroup &g : db.listGroups())
            groupNames << g.name();
        // Sorted by SQLite's binary order of the UTF-8 bytes.
        QCOMPARE(groupNames, (QStringList{QStringLiteral("%"), QStringLiteral("A_B"), QStringLiteral("AxB"),
                                          s("FAMÍLIA"), s("Família"), QStringLiteral("Friends")}));

        // Deleting AxB leaves five of the six groups.
        db.deleteGroup(axb);
        QCOMPARE(db.listGroups().size(), 5);
        db.beginTransaction();
        db.removeGroupMembership(ann);
        db.endTransaction(true);
        QVERIFY(db.loadContact(ann).entities(pim::ENTITY_GROUP).isEmpty());
    }

    void updatesAndDeletes()
    {
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        Contact c(0, QStringLiteral("s1"), QStringLiteral("Ann"));
        db.insertContact(c);
        Entity phone = entity({{pim::phone::Number, QStringLiteral("1")}, {pim::phone::Label, QStringLiteral("2")}});
        Entity mail = entity({{pim::email::Address, QStringLiteral("a@b")}});
        db.insertEntity(c.id(), pim::ENTITY_PHONE, phone);
        db.insertEntity(c.id(), pim::ENTITY_EMAIL, mail);
        Contact other(0, QString(), QStringLiteral("Other"));
        db.insertContact(other);
        Entity otherNote = entity({{pim::note::Text, QStringLiteral("keep me")}});
        db.insertEntity(other.id(), pim::ENTITY_NOTE, otherNote);

        c.setFullName(QStringLiteral("Ann B"));
        c.setSrcId(QStringLiteral("s2"));
        db.updateContact(c);
        // This overrides the s2 that updateContact has just written.
        db.updateContactSrcId(c.id(), QStringLiteral("s3"));
        db.updateEntitySrcId(phone.id(), QStringLiteral("p9"));
        Contact loaded = db.loadContact(c.id());
        QCOMPARE(loaded.fullName(), QStringLiteral("Ann B"));
        QCOMPARE(loaded.srcId(), QStringLiteral("s3"));
        QCOMPARE(loaded.entities(pim::ENTITY_PHONE).first().srcId(), QStringLiteral("p9"));

        db.deleteEntity(mail.id());
        QVERIFY(db.loadContact(c.id()).entities(pim::ENTITY_EMAIL).isEmpty());
        // Deleting a contact also removes its data rows; afterwards only Other's note remains.
        db.deleteContact(c.id());
        // Loading a missing id gives a contact with id 0 instead of throwing.
        QCOMPARE(db.loadContact(c.id()).id(), 0);
        QCOMPARE(rawColumn(path, QStringLiteral("select count(*) from data")), QStringList{QStringLiteral("1")});
        QCOMPARE(db.loadContact(other.id()).entities(pim::ENTITY_NOTE).first().text(pim::note::Text),
                 QStringLiteral("keep me"));

        // Ids are never reused.
        Contact again(0, QString(), QStringLiteral("Again"));
        db.insertContact(again);
        QVERIFY(again.id() > other.id());
    }

    // A writer that names rows before storing them takes ids no row has had, and stores a row
    // under its own id; an id in use or none at all is refused and changes nothing.
    void entitiesStoredUnderTheirOwnIds()
    {
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        // On an empty file the next entity id is 1.
        QCOMPARE(db.nextEntityId(), 1);
        Contact ann(0, QString(), QStringLiteral("Ann"));
        db.insertContact(ann);
        Entity first = entity({{pim::phone::Number, QStringLiteral("1")}});
        Entity last = entity({{pim::phone::Number, QStringLiteral("2")}});
        db.insertEntity(ann.id(), pim::ENTITY_PHONE, first);
        db.insertEntity(ann.id(), pim::ENTITY_PHONE, last);
        QCOMPARE(db.nextEntityId(), last.id() + 1);
        db.deleteEntity(last.id());
        QCOMPARE(db.nextEntityId(), last.id() + 1); // never the id of a row that is gone

        Entity named = entity({{pim::email::Address, QStringLiteral("a@b.c")}, {pim::email::Label, QStringLiteral("2")}});
        named.setId(db.nextEntityId() + 1); // a gap is allowed
        named.setSrcId(QStringLiteral("4/9/9/77"));
        db.insertEntityWithId(ann.id(), pim::ENTITY_EMAIL, named);
        const QList<Entity> mails = db.loadContact(ann.id()).entities(pim::ENTITY_EMAIL);
        QCOMPARE(mails.size(), 1);
        const Entity &loaded = mails.constFirst();
        QCOMPARE(loaded.id(), named.id());
        QCOMPARE(loaded.srcId(), QStringLiteral("4/9/9/77"));
        QCOMPARE(loaded.text(pim::email::Address), QStringLiteral("a@b.c"));
        QCOMPARE(loaded.text(pim::email::Label), QStringLiteral("2"));
        QCOMPARE(db.nextEntityId(), named.id() + 1);
        Entity after = entity({{pim::phone::Number, QStringLiteral("3")}});
        db.insertEntity(ann.id(), pim::ENTITY_PHONE, after);
        // Automatic ids go on after the highest given id.
        QCOMPARE(after.id(), named.id() + 1);

        Entity photo = entity({{pim::photo::Bytes, QByteArray("\x89PNG")}});
        photo.setId(db.nextEntityId());
        // The hash is computed for rows stored under their own id as well.
        db.insertEntityWithId(ann.id(), pim::ENTITY_PHOTO, photo);
        const QList<Entity> photos = db.loadContact(ann.id()).entities(pim::ENTITY_PHOTO);
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos.constFirst().text(pim::photo::Hash), photo.text(pim::photo::Hash));
        QVERIFY(!photo.text(pim::photo::Hash).isEmpty());

        Entity taken = entity({{pim::phone::Number, QStringLiteral("taken")}});
        taken.setId(first.id());
        // An id already in use is refused.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, db.insertEntityWithId(ann.id(), pim::ENTITY_PHONE, taken));
        Entity none = entity({{pim::phone::Number, QStringLiteral("none")}});
        // An entity whose id was never set is refused too.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, db.insertEntityWithId(ann.id(), pim::ENTITY_PHONE, none));
        // Only the phones "1" and "3" remain: "2" was deleted, and the refused "taken" and "none"
        // wrote nothing.
        QCOMPARE(rawColumn(path, QStringLiteral("select data1 from data where type=3 order by _id")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    }

    // Many contacts read, and many identifiers stored, at once: the same as one by one, across
    // more rows than one statement takes.
    void batchReadsAndIdentifierUpdates()
    {
        LocalDb db(freshPath());
        db.create();
        QList<qint64> ids;
        LocalDb::SrcIds contactSrcIds;
        LocalDb::SrcIds entitySrcIds;
        // 600 contacts with three rows each gives 1800 rows, more than a single statement takes.
        for (int i = 0; i < 600; ++i) {
            Contact c(0, QString(), QStringLiteral("P%1").arg(i));
            db.insertContact(c);
            // Rows of two types, interleaved, so that a contact's rows are not in type order.
            Entity mail = entity({{pim::email::Address, QStringLiteral("%1@b").arg(i)}});
            Entity phone = entity({{pim::phone::Number, QString::number(i)}});
            Entity second = entity({{pim::email::Address, QStringLiteral("%1@c").arg(i)}});
            db.insertEntity(c.id(), pim::ENTITY_EMAIL, mail);
            db.insertEntity(c.id(), pim::ENTITY_PHONE, phone);
            db.insertEntity(c.id(), pim::ENTITY_EMAIL, second);
            // prepend gives the newest id first, so loadContacts must follow the requested order
            // rather than id order.
            ids.prepend(c.id());
            contactSrcIds.append({c.id(), QStringLiteral("1/%1/%1/%1").arg(i)});
            entitySrcIds.append({phone.id(), QStringLiteral("3/%1/%1/%2").arg(i).arg(i + 7000)});
        }
        db.updateContactSrcIds(contactSrcIds);
        db.updateEntitySrcIds(entitySrcIds);

        // An unknown id in the middle is skipped, so results after position 300 sit one place
        // earlier than their id in ids.
        ids.insert(300, 999999); // names no contact
        const QList<Contact> loaded = db.loadContacts(ids);
        QCOMPARE(loaded.size(), 600);
        for (qsizetype i = 0; i < loaded.size(); ++i) {
            const Contact one = db.loadContact(loaded.at(i).id());
            QCOMPARE(loaded.at(i).id(), ids.at(i < 300 ? i : i + 1));
            QCOMPARE(loaded.at(i).fullName(), one.fullName());
            QCOMPARE(loaded.at(i).srcId(), one.srcId());
            QCOMPARE(render(loaded.at(i)), render(one));
        }
        // ids.last() is the first contact inserted, P0.
        const Contact first = db.loadContact(ids.last());
        QCOMPARE(first.srcId(), QStringLiteral("1/0/0/0"));
        QCOMPARE(first.entities(pim::ENTITY_PHONE).first().srcId(), QStringLiteral("3/0/0/7000"));
        // The first email has no identifier, because only phones were given one.
        QCOMPARE(first.entities(pim::ENTITY_EMAIL).first().srcId(), QString());
        // Within a type, rows keep their insertion order, so the second email comes last.
        QCOMPARE(first.entities(pim::ENTITY_EMAIL).last().text(pim::email::Address), QStringLiteral("0@c"));
        // An empty id list gives an empty result.
        QVERIFY(db.loadContacts({}).isEmpty());

        // Rows read in place, across more ids than one statement takes: each stored row once,
        // with its own values; ids that name no row are left out.
        QList<qint64> entityIds{999999};
        QHash<qint64, QString> expected;
        for (const Contact &contact : loaded) {
            for (const auto &[type, list] : contact.entities().asKeyValueRange()) {
                for (const Entity &e : list) {
                    entityIds.append(e.id());
                    expected.insert(e.id(), QStringLiteral("%1/%2/%3/%4")
                                                .arg(contact.id())
                                                .arg(pim::code(type))
                                                .arg(e.text(pim::labelled::Value), e.srcId()));
                }
            }
        }
        QHash<qint64, QString> seen;
        db.forEachEntityRow(entityIds, [&](const LocalDb::EntityRow &row) {
            // No row may be reported twice.
            QVERIFY(!seen.contains(row.id()));
            seen.insert(row.id(), QStringLiteral("%1/%2/%3/%4")
                                      .arg(row.contactId())
                                      .arg(row.typeCode())
                                      .arg(QString::fromUtf8(row.value(pim::labelled::Value)), QString::fromUtf8(row.srcId())));
        });
        // 600 contacts times 3 rows; the unknown id adds nothing.
        QCOMPARE(seen.size(), 1800);
        QCOMPARE(seen, expected);
    }

    // Identifiers are stored as given, whatever characters they hold, and an id that names no
    // row changes nothing.
    void identifierUpdatesKeepEveryCharacter()
    {
        LocalDb db(freshPath());
        db.create();
        // Quotes, a backslash, control characters, CJK and a character outside the BMP, JSON-like
        // text, and an empty string.
        const QStringList texts{QStringLiteral("quote \" and backslash \\"), QStringLiteral("line\nfeed\ttab"),
                                QStringLiteral("Zoë 李 😀"), QStringLiteral("{\"a\":1}"), QString(), QStringLiteral("\u0001")};
        LocalDb::SrcIds contactSrcIds;
        LocalDb::SrcIds entitySrcIds;
        QList<qint64> contacts;
        QList<qint64> entities;
        for (const QString &text : texts) {
            Contact c(0, QStringLiteral("before"), QStringLiteral("P%1").arg(contacts.size()));
            db.insertContact(c);
            Entity note = entity({{pim::note::Text, QStringLiteral("n")}});
            note.setSrcId(QStringLiteral("before"));
            db.insertEntity(c.id(), pim::ENTITY_NOTE, note);
            contacts.append(c.id());
            entities.append(note.id());
            contactSrcIds.append({c.id(), text});
            // Row identifiers get a "!" added, so contact and row values differ.
            entitySrcIds.append({note.id(), text + u'!'});
        }
        // Unknown ids are mixed in; they must change nothing.
        contactSrcIds.append({999999, QStringLiteral("nobody")});
        entitySrcIds.append({999999, QStringLiteral("nothing")});
        db.updateContactSrcIds(contactSrcIds);
        db.updateEntitySrcIds(entitySrcIds);
        // An empty list is accepted and does nothing.
        db.updateEntitySrcIds({});
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const Contact loaded = db.loadContact(contacts.at(i));
            QCOMPARE(loaded.srcId(), texts.at(i));
            QCOMPARE(loaded.entities(pim::ENTITY_NOTE).first().srcId(), texts.at(i) + u'!');
        }
        // The six note rows are all still there, neither added to nor lost.
        QCOMPARE(rawColumn(db.path(), QStringLiteral("select count(*) from data")), QStringList{QStringLiteral("6")});
    }

    void removeDeletesTheFileForGood()
    {
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        db.ensureOpen();
        // remove() deletes the file even while the connection is open, and returns true.
        QVERIFY(db.remove());
        QVERIFY(!QFile::exists(path));
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)db.searchContacts(0, QString()));
        QVERIFY(!QFile::exists(path)); // nothing reopens it until create()
        // A second remove() finds nothing and returns false.
        QVERIFY(!db.remove());
        db.create();
        QVERIFY(db.searchContacts(0, QString()).isEmpty());
    }

    void transactionsJoinAndRollBack()
    {
        LocalDb db(freshPath());
        db.create();
        db.beginTransaction();
        addContact(db, QStringLiteral("Kept"), {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("k")}})}});
        // The inner begin joins the outer transaction, and its rollback removes only what was
        // written since it began: Dropped goes and Kept stays for the outer commit.
        db.beginTransaction();
        addContact(db, QStringLiteral("Dropped"),
                   {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("d")}})}});
        db.endTransaction(false);
        db.endTransaction(true);
        QCOMPARE(names(db.searchContacts(0, QString())), QStringList{QStringLiteral("Kept")});
    }

    void transactionGuardKeepsTheBatchOnlyWhenCommitted_data()
    {
        QTest::addColumn<int>("commits");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<bool>("kept");
        QTest::newRow("committed") << 1 << false << true;
        // A second commit() is harmless.
        QTest::newRow("committed twice") << 2 << false << true;
        QTest::newRow("left without commit") << 0 << false << false;
        QTest::newRow("exception before commit") << 0 << true << false;
        // Once committed, the batch stays even when an exception leaves the scope afterwards.
        QTest::newRow("exception after commit") << 1 << true << true;
    }

    void transactionGuardKeepsTheBatchOnlyWhenCommitted()
    {
        QFETCH(int, commits);
        QFETCH(bool, throws);
        QFETCH(bool, kept);
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        db.saveContacts(person(QStringLiteral("Earlier"), QStringLiteral("1")));
        try {
            LocalDb::Transaction transaction(db);
            db.saveContacts(person(QStringLiteral("Batch A"), QStringLiteral("2")));
            db.saveContacts(person(QStringLiteral("Batch B"), QStringLiteral("3")));
            for (int i = 0; i < commits; ++i)
                transaction.commit();
            // committed() reports whether any commit() succeeded.
            QCOMPARE(transaction.committed(), commits > 0);
            if (throws)
                throw std::runtime_error("the phone went away");
        } catch (const std::runtime_error &e) {
            QVERIFY(throws);
            QCOMPARE(QByteArray(e.what()), QByteArray("the phone went away")); // reaches the caller as it was
        }
        // Names are read back sorted, so the batch comes before "Earlier".
        const QStringList expected = kept ? QStringList{QStringLiteral("Batch A"), QStringLiteral("Batch B"),
                                                        QStringLiteral("Earlier")}
                                          : QStringList{QStringLiteral("Earlier")};
        QCOMPARE(storedNames(path), expected);
        // Each contact has exactly one data row, so the row count equals the name count.
        QCOMPARE(rawColumn(path, QStringLiteral("select count(*) from data")),
                 QStringList{QString::number(expected.size())});
        nextBatchIsDurable(db);
    }

    void nestedTransactionGuardJoinsTheOuter_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<QStringList>("expected");
        const QString earlier = QStringLiteral("Earlier");
        const QString inner = QStringLiteral("Inner");
        const QString outer = QStringLiteral("Outer");
        QTest::newRow("both commit") << true << true << QStringList{earlier, inner, outer};
        // When the outer guard rolls back, the inner rows go too, even though the inner guard
        // committed.
        QTest::newRow("inner commits, outer rolls back") << true << false << QStringList{earlier};
        // An inner rollback removes only the inner rows; the outer commit keeps the rest.
        QTest::newRow("inner rolls back, outer commits") << false << true << QStringList{earlier, outer};
        QTest::newRow("both roll back") << false << false << QStringList{earlier};
    }

    void nestedTransactionGuardJoinsTheOuter()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(QStringList, expected);
        const QString path = freshPath();
        LocalDb db(path);
        db.create();
        db.saveContacts(person(QStringLiteral("Earlier"), QStringLiteral("1")));
        {
            LocalDb::Transaction outer(db);
            db.saveContacts(person(QStringLiteral("Outer"), QStringLiteral("2")));
            {
                LocalDb::Transaction inner(db);
                db.saveContacts(person(QStringLiteral("Inner"), QStringLiteral("3")));
                if (innerCommits)
                    inner.commit();
            }
            // Whatever the inner guard did, nothing is durable before the outer one commits.
            QCOMPARE(storedNames(path), QStringList{QStringLiteral("Earlier")});
            // On the same connection the inner rows are visible only if the inner guard committed.
            QCOMPARE(db.findContactIdByName(QStringLiteral("Inner")) != 0, innerCommits);
            QVERIFY(db.findContactIdByName(QStringLiteral("Outer")) != 0);
            if (outerCommits)
                outer.commit();
        }
        QCOMPARE(storedNames(path), expected);
        nextBatchIsDurable(db);
    }

    void failedCommitLeavesTheGuardToRollBack_data()
    {
        QTest::addColumn<bool>("fixedAndRetried");
        QTest::newRow("left to the destructor") << false;
        QTest::newRow("retried after the cause was fixed") << true;
    }

    void failedCommitLeavesTheGuardToRollBack()
    {
        QFETCH(bool, fixedAndRetried);
        const QString path = freshPath();
        OpenLocalDb db(path);
        db.create();
        db.saveContacts(person(QStringLiteral("Earlier"), QStringLiteral("1")));
        // A deferred constraint is checked only by the commit, which then fails and leaves the
        // transaction open.
        db.db().executeThrow(Sqlite3Sql("pragma foreign_keys=on"));
        db.db().executeThrow(Sqlite3Sql("create table parent(id integer primary key)"));
        db.db().executeThrow(Sqlite3Sql(
            "create table child(parent_id integer references parent(id) deferrable initially deferred)"));
        {
            LocalDb::Transaction transaction(db);
            db.saveContacts(person(QStringLiteral("Batch"), QStringLiteral("2")));
            // A child row that points at no parent, so the deferred check fails at commit.
            db.db().executeThrow(Sqlite3Sql("insert into child values(7)"));
            // Each failed commit leaves the guard uncommitted with its level still open, so a
            // second attempt fails the same way.
            for (int attempt = 0; attempt < 2; ++attempt) {
                QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, transaction.commit());
                QVERIFY(!transaction.committed());
                QCOMPARE(db.db().transactionDepth(), 1);
            }
            if (fixedAndRetried) {
                // Adding parent 7 satisfies the check, so the retry commits.
                db.db().executeThrow(Sqlite3Sql("insert into parent values(7)"));
                transaction.commit();
                QVERIFY(transaction.committed());
            }
        }
        // Either way, the guard leaves no transaction level open when it goes out of scope.
        QCOMPARE(db.db().transactionDepth(), 0);
        const QStringList expected = fixedAndRetried ? QStringList{QStringLiteral("Batch"), QStringLiteral("Earlier")}
                                                     : QStringList{QStringLiteral("Earlier")};
        QCOMPARE(storedNames(path), expected);
        nextBatchIsDurable(db);
    }

    void guardCannotCommitWhatSqliteRolledBack()
    {
        const QString path = freshPath();
        OpenLocalDb db(path);
        db.create();
        db.saveContacts(person(QStringLiteral("Earlier"), QStringLiteral("1")));
        // Some failures (a full disk, this trigger) make SQLite end the whole transaction itself.
        db.db().executeThrow(Sqlite3Sql("create trigger doom before insert on data when new.data1='ROLLBACK' "
                                        "begin select raise(rollback, 'the disk is full'); end"));
        {
            LocalDb::Transaction transaction(db);
            db.saveContacts(person(QStringLiteral("Batch"), QStringLiteral("2")));
            // The failing insert throws after SQLite has already rolled back Batch along with it.
            QVERIFY_THROWS_EXCEPTION(std::exception,
                                     db.saveContacts(person(QStringLiteral("Doomed"), QStringLiteral("ROLLBACK"))));
            // The batch is gone; committing must say so rather than report success.
            for (int attempt = 0; attempt < 2; ++attempt)
                QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, transaction.commit());
            QVERIFY(!transaction.committed());
        }
        // The guard's destructor leaves no level open, even though SQLite had already ended the
        // transaction.
        QCOMPARE(db.db().transactionDepth(), 0);
        QCOMPARE(storedNames(path), QStringList{QStringLiteral("Earlier")});
        nextBatchIsDurable(db);
    }

    void guardRollsBackLevelsLeftOpenInsideIt()
    {
        const QString path = freshPath();
        OpenLocalDb db(path);
        db.create();
        db.saveContacts(person(QStringLiteral("Earlier"), QStringLiteral("1")));
        {
            LocalDb::Transaction transaction(db);
            db.saveContacts(person(QStringLiteral("Batch"), QStringLiteral("2")));
            db.beginTransaction(); // never ended
            db.saveContacts(person(QStringLiteral("Unended"), QStringLiteral("3")));
            // Committing would end the unended level, not this guard's.
            QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, transaction.commit());
        }
        // The guard rolls back both its own level and the one left open inside it.
        QCOMPARE(db.db().transactionDepth(), 0);
        QCOMPARE(storedNames(path), QStringList{QStringLiteral("Earlier")});
        nextBatchIsDurable(db);
    }

    // The counts the tree shows agree with what the list shows: contacts with data rows only,
    // a group's members once each however many memberships they hold.
    void countsAgreeWithTheList()
    {
        LocalDb db(freshPath());
        db.create();
        // An empty file counts no contacts and has no group entries.
        QCOMPARE(db.countContacts(0), 0);
        QVERIFY(db.countGroupMembers().isEmpty());
        db.beginTransaction();
        const qint64 friends = db.ensureGroup(QStringLiteral("Friends"));
        const qint64 work = db.ensureGroup(QStringLiteral("Work"));
        (void)db.ensureGroup(QStringLiteral("Empty"));
        const qint64 bob = addContact(db, QStringLiteral("Bob"),
                                      {{pim::ENTITY_PHONE, entity({{pim::phone::Number, QStringLiteral("1")}})},
                                       {pim::ENTITY_EMAIL, entity({{pim::email::Address, QStringLiteral("b@x")}})}});
        const qint64 anna = addContact(db, QStringLiteral("Anna"),
                                       {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("n")}})}});
        const qint64 cy = addContact(db, QStringLiteral("Cy"),
                                     {{pim::ENTITY_NOTE, entity({{pim::note::Text, QStringLiteral("c")}})}});
        (void)db.setContactGroup(bob, friends, QStringLiteral("Friends"));
        // A second membership row of the same group, as an imported file may bring.
        Entity again = entity({{pim::group::RowId, QString::number(friends)}, {pim::group::Name, QStringLiteral("Friends")}});
        db.insertEntity(bob, pim::ENTITY_GROUP, again);
        (void)db.setContactGroup(anna, friends, QStringLiteral("Friends"));
        (void)db.setContactGroup(cy, work, QStringLiteral("Work"));
        Contact empty(0, QString(), QStringLiteral("No Data"));
        db.insertContact(empty);
        db.endTransaction(true);

        // countContacts(0) agrees with the list: 3, with the contact that has no data left out.
        QCOMPARE(db.countContacts(0), int(db.searchContacts(0, QString()).size()));
        QCOMPARE(db.countContacts(0), 3);
        // Bob's two memberships of Friends count once, so Friends has 2 members.
        QCOMPARE(db.countContacts(friends), 2);
        QCOMPARE(db.countContacts(work), 1);
        const QHash<qint64, int> members = db.countGroupMembers();
        // The per-group counts agree with the group's list as well.
        QCOMPARE(members.value(friends), int(db.searchContacts(friends, QString()).size()));
        QCOMPARE(members.value(work), 1);
        QCOMPARE(members.size(), 2); // the empty group has no entry
    }

};

// Runs the test object without creating a GUI application object.
QTEST_GUILESS_MAIN(TestLocalDb)
#include "tst_localdb.moc"
