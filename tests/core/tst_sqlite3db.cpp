/*
 * Tests the SQLite wrapper against real database files in a temporary directory, covering
 * connection opening, parameter binding, cursor reads, error messages, nested transactions and the
 * Sqlite3Prepared insert helper. Each test builds its own Sqlite3DB on the shared file path, and
 * most recreate the table through openFresh so they start from an empty table. Queries go through
 * Sqlite3Sql objects that carry positional parameters, and Sqlite3Cursor is then stepped with
 * moveNext before values are read. Transaction tests pair beginTran with commitTran or
 * rollbackTran and check transactionDepth. The durable result is checked either on the same
 * connection or on a second connection to the same file.
 */
#include "core/localdb/Sqlite3DB.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/localdb/Sqlite3Prepared.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

// Exercises the SQLite layer on scratch files: binding, reading, failures, nested transactions.
class TestSqlite3DB final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // One file path inside m_dir, reset before every test; tests that close and reopen, or open a
    // second connection, rely on it naming the same file.
    QString m_path;

    // A fresh file with one table, opened the way the program opens databases (existing file only).
    void openFresh(Sqlite3DB &db)
    {
        // The temporary directory lives as long as the test object, so a file left by an earlier
        // test is deleted here to start from an empty table.
        QFile::remove(m_path);
        // OpenCreate is required because the file was just removed; later reopens in the tests
        // pass only OpenReadWrite.
        db.openThrow(m_path, Sqlite3DB::OpenReadWrite | Sqlite3DB::OpenCreate);
        db.executeThrow(Sqlite3Sql("create table t(id integer primary key autoincrement, "
                                   "name text, n integer, blob blob)"));
    }

    int rows(Sqlite3DB &db)
    {
        Sqlite3Cursor c = db.queryThrow(Sqlite3Sql("select count(*) from t"));
        // Gives -1 when the query yields no row, so a broken count cannot be mistaken for zero
        // rows.
        return c.moveNext() ? c.getInt(0) : -1;
    }

    void insert(Sqlite3DB &db, const QString &name)
    {
        Sqlite3Sql sql("insert into t(name) values(?)");
        sql.addTextParam(name);
        db.executeThrow(sql);
    }

private slots:
    // QTest calls init before every test function and every data row, so m_path is always set
    // before openFresh uses it.
    void init() { m_path = m_dir.filePath(QStringLiteral("t.db")); }

    // Opening without OpenCreate must throw, the message must contain the path, the connection
    // must stay closed and no file may be created.
    void openMissingFileThrowsWithPath()
    {
        Sqlite3DB db;
        const QString missing = m_dir.filePath(QStringLiteral("missing.db"));
        try {
            db.openThrow(missing, Sqlite3DB::OpenReadWrite);
            QFAIL("opening a missing file must fail");
        } catch (const std::exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(missing), e.what());
        }
        QVERIFY(!db.isOpen());
        QVERIFY(!QFile::exists(missing));
    }

    void bindsInOrderAndReadsByName()
    {
        Sqlite3DB db;
        openFresh(db);
        QVERIFY(db.isOpen());
        // The explicit length of 3 keeps the leading zero byte; a plain C-string constructor would
        // stop at it and give an empty array.
        const QByteArray blob("\x00\x01\xff", 3);
        Sqlite3Sql sql("insert into t(name,n,blob) values(?,?,?)");
        sql.addTextParam(QStringLiteral("Zoë 张伟"));
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this checks the
        // value is stored and read as a 64-bit integer.
        sql.addInt64Param(Q_INT64_C(9007199254740993));
        sql.addBlobParam(blob);
        db.executeThrow(sql);
        // The table is fresh, so the autoincrement key of the first row is 1.
        QCOMPARE(db.lastInsertId(), 1);

        // Only n is bound; name and blob stay NULL, which the second cursor row checks.
        Sqlite3Sql insertNull("insert into t(n) values(?)");
        insertNull.addIntParam(-7);
        db.executeThrow(insertNull);
        QCOMPARE(db.lastInsertId(), 2);

        // The alias makes getText look up the result column name, not the table column name.
        Sqlite3Sql select("select id, name as alias, n, blob from t where id>=? order by id");
        select.addIntParam(1);
        Sqlite3Cursor c = db.queryThrow(select);
        // The count is available before the first moveNext.
        QCOMPARE(c.count(), 2);
        QVERIFY(c.moveNext());
        QCOMPARE(c.getText(QStringLiteral("alias")), QStringLiteral("Zoë 张伟"));
        QCOMPARE(c.getInt64(QStringLiteral("n")), Q_INT64_C(9007199254740993));
        QCOMPARE(c.getBlob(QStringLiteral("blob")), blob);
        // Reading by index 0 gives the id column of the same row.
        QCOMPARE(c.getInt64(0), 1);
        QVERIFY(c.moveNext());
        QVERIFY(c.getText(QStringLiteral("alias")).isEmpty()); // NULL reads as empty
        QVERIFY(c.getBlob(QStringLiteral("blob")).isEmpty());
        QCOMPARE(c.getInt(QStringLiteral("n")), -7);
        QVERIFY(!c.moveNext());
        // Stepping again after the end still returns false rather than failing.
        QVERIFY(!c.moveNext());
        QCOMPARE(c.count(), 2); // counting does not depend on how far the cursor read
        // Asking for a column name that is not in the result set throws.
        QVERIFY_THROWS_EXCEPTION(std::exception, (void)c.getText(QStringLiteral("nope")));
    }

    void failuresThrowWithMessage_data()
    {
        // Each row gives the SQL text, how many text parameters to bind, and a fragment the
        // exception message must contain.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("params");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("syntax") << QStringLiteral("selec * from t") << 0 << QStringLiteral("syntax error");
        QTest::newRow("missing table") << QStringLiteral("select * from nope") << 0 << QStringLiteral("no such table");
        // One value for two placeholders; the message reports the count the statement expects.
        QTest::newRow("too few params") << QStringLiteral("insert into t(name,n) values(?,?)") << 1
                                        << QStringLiteral("expects 2 parameters");
        QTest::newRow("too many params") << QStringLiteral("insert into t(name) values(?)") << 2
                                         << QStringLiteral("expects 1 parameters");
        // Id 1 is already taken by the row the test inserts first, so this breaks the primary key.
        QTest::newRow("constraint") << QStringLiteral("insert into t(id) values(1)") << 0
                                    << QStringLiteral("UNIQUE");
    }

    void failuresThrowWithMessage()
    {
        QFETCH(QString, sql);
        QFETCH(int, params);
        QFETCH(QString, fragment);
        Sqlite3DB db;
        openFresh(db);
        // This row gives the constraint case its clash and sets the baseline of one row checked
        // afterwards.
        insert(db, QStringLiteral("first"));
        Sqlite3Sql s(sql);
        // Binds the same text value params times to exercise the placeholder count check.
        for (int i = 0; i < params; ++i)
            s.addTextParam(QStringLiteral("x"));
        try {
            db.executeThrow(s);
            QFAIL("must throw");
        } catch (const Sqlite3Exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(fragment), e.what());
        }
        QCOMPARE(rows(db), 1); // a failed statement changes nothing and the connection still works
    }

    void notOpenThrows()
    {
        Sqlite3DB db;
        // Executing on a connection that was never opened throws instead of touching a null
        // handle.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, db.executeThrow(Sqlite3Sql("select 1")));
        db.close(); // harmless while closed
        // Rolling back with no connection must return quietly; an exception here would fail the
        // test.
        db.rollbackTran();
    }

    void nestedTransactions_data()
    {
        QTest::addColumn<bool>("innerCommit");
        QTest::addColumn<bool>("outerCommit");
        QTest::addColumn<QStringList>("expected");
        // Each row lists the names a second connection must see afterwards, in insertion order.
        QTest::newRow("both commit") << true << true
                                     << QStringList{QStringLiteral("outer"), QStringLiteral("inner")};
        QTest::newRow("inner rolls back, outer commits") << false << true << QStringList{QStringLiteral("outer")};
        // The outer rollback also discards the inner level even though that level committed.
        QTest::newRow("inner commits, outer rolls back") << true << false << QStringList();
        QTest::newRow("both roll back") << false << false << QStringList();
    }

    void nestedTransactions()
    {
        QFETCH(bool, innerCommit);
        QFETCH(bool, outerCommit);
        QFETCH(QStringList, expected);
        Sqlite3DB db;
        openFresh(db);
        db.beginTran();
        insert(db, QStringLiteral("outer"));
        db.beginTran();
        // Each beginTran adds one level to the depth, and each commit or rollback removes one.
        QCOMPARE(db.transactionDepth(), 2);
        insert(db, QStringLiteral("inner"));
        innerCommit ? db.commitTran() : db.rollbackTran();
        QCOMPARE(db.transactionDepth(), 1);
        outerCommit ? db.commitTran() : db.rollbackTran();
        QCOMPARE(db.transactionDepth(), 0);

        // What a second connection sees is what is durable.
        Sqlite3DB other;
        // OpenReadWrite alone is enough because openFresh already created the file.
        other.openThrow(m_path, Sqlite3DB::OpenReadWrite);
        Sqlite3Cursor c = other.queryThrow(Sqlite3Sql("select name from t order by id"));
        QStringList names;
        while (c.moveNext())
            names << c.getText(QStringLiteral("name"));
        QCOMPARE(names, expected);
    }

    // Rolling back the third level removes only "c"; a new third level opened afterwards keeps "d"
    // once every level commits.
    void threeLevelsUndoOnlyTheInnermost()
    {
        Sqlite3DB db;
        openFresh(db);
        db.beginTran();
        insert(db, QStringLiteral("a"));
        db.beginTran();
        insert(db, QStringLiteral("b"));
        db.beginTran();
        insert(db, QStringLiteral("c"));
        db.rollbackTran();
        db.beginTran();
        insert(db, QStringLiteral("d"));
        db.commitTran();
        db.commitTran();
        db.commitTran();
        // group_concat with an empty separator over the rows ordered by id joins the names into
        // one string, here "abd".
        Sqlite3Cursor c = db.queryThrow(Sqlite3Sql("select group_concat(name, '') from (select name from t order by id)"));
        QVERIFY(c.moveNext());
        QCOMPARE(c.getText(0), QStringLiteral("abd"));
    }

    // Committing the inner level does not make the row durable while the outer level is still
    // open.
    void onlyOutermostCommitIsDurable()
    {
        Sqlite3DB db;
        openFresh(db);
        db.beginTran();
        db.beginTran();
        insert(db, QStringLiteral("a"));
        db.commitTran();
        db.close(); // closing with the outer transaction open loses it
        db.openThrow(m_path, Sqlite3DB::OpenReadWrite);
        // After the reopen the row is gone and the depth counter starts again from zero.
        QCOMPARE(rows(db), 0);
        QCOMPARE(db.transactionDepth(), 0);
    }

    void commitWithoutTransactionFails()
    {
        Sqlite3DB db;
        openFresh(db);
        // commitTran with depth 0 throws, while rollbackTran in the same state is accepted.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, db.commitTran());
        db.rollbackTran(); // no transaction: nothing to do, no failure
        QCOMPARE(db.transactionDepth(), 0);
    }

    // A failed statement inside the second level must not stop both rollbacks, and the row from
    // the first level is discarded with them.
    void rollbackAfterFailedStatementDoesNotFail()
    {
        Sqlite3DB db;
        openFresh(db);
        db.beginTran();
        insert(db, QStringLiteral("a"));
        db.beginTran();
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, db.executeThrow(Sqlite3Sql("insert into nope values(1)")));
        db.rollbackTran();
        db.rollbackTran();
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(rows(db), 0);
    }

    void statementsAreReusedAndSurviveClose()
    {
        Sqlite3DB db;
        openFresh(db);
        // Runs the same insert text 100 times on one connection.
        for (int i = 0; i < 100; ++i)
            insert(db, QString::number(i));
        QCOMPARE(rows(db), 100);

        // Two cursors on the same text at once must not share a statement.
        Sqlite3Sql sql("select name from t where id<=? order by id");
        sql.addIntParam(2);
        // Both cursors bind id<=2, so each can return rows with names "0" and "1".
        Sqlite3Cursor a = db.queryThrow(sql);
        Sqlite3Cursor b = db.queryThrow(sql);
        QVERIFY(a.moveNext());
        QVERIFY(b.moveNext());
        // a has moved to its second row while b is still on its first, so each keeps its own
        // position.
        QVERIFY(a.moveNext());
        QCOMPARE(a.getText(QStringLiteral("name")), QStringLiteral("1"));
        QCOMPARE(b.getText(QStringLiteral("name")), QStringLiteral("0"));

        // A cursor that outlives the connection's close is finalised safely later.
        db.close();
        db.openThrow(m_path, Sqlite3DB::OpenReadWrite);
        QCOMPARE(rows(db), 100);
        // Assigning empty cursors releases the old ones after the reopen; this must not disturb
        // the new connection.
        a = Sqlite3Cursor();
        b = Sqlite3Cursor();
        // The same Sqlite3Sql runs again on the reopened connection and starts from the first row.
        Sqlite3Cursor c = db.queryThrow(sql);
        QVERIFY(c.moveNext());
        QCOMPARE(c.getText(QStringLiteral("name")), QStringLiteral("0"));
    }

    void preparedInsertBindsEveryKindAndKeepsEmptyApartFromNull()
    {
        Sqlite3DB db;
        openFresh(db);
        // Each chained call binds the next placeholder in order, and execute returns the new row
        // id.
        Sqlite3Prepared insert(db, "insert into t(name,n,blob) values(?,?,?)");
        // The literal starts with a NUL byte; sizeof raw - 1 drops only the terminator, so the
        // zero byte is kept in the array.
        static const char raw[] = "\0\x01\xff zero inside";
        const QByteArray bytes(raw, sizeof raw - 1);
        const qint64 first = insert.text(QStringLiteral("Zoë 李 \U0001F600")).int64(-9000000000).blob(bytes).execute();
        // A null QString and an empty QByteArray are bound here; the checks below show they are
        // stored as empty text and a zero-length blob, not as NULL.
        const qint64 second = insert.text(QString()).int64(0).blob(QByteArray()).execute();
        // utf8 takes a byte string instead of a QString, and blob also accepts a plain char
        // literal.
        const qint64 third = insert.utf8("Łódź").int64(7).blob("x").execute();
        QCOMPARE(second, first + 1);
        QCOMPARE(third, first + 2);

        Sqlite3Cursor c = db.queryThrow(Sqlite3Sql("select name, n, blob, name is null, typeof(blob) from t order by id"));
        QVERIFY(c.moveNext());
        QCOMPARE(c.getText(0), QStringLiteral("Zoë 李 \U0001F600"));
        QCOMPARE(c.getInt64(1), qint64(-9000000000));
        QCOMPARE(c.getBlob(2), bytes);
        QVERIFY(c.moveNext());
        // The name is null expression gives 0, so the null QString was stored as empty text.
        QCOMPARE(c.getInt(3), 0); // empty text, not NULL
        QCOMPARE(c.getText(4), QStringLiteral("blob"));
        QVERIFY(c.moveNext());
        QCOMPARE(c.getText(0), QStringLiteral("Łódź"));
        QCOMPARE(c.getInt64(1), qint64(7));
    }

    void preparedInsertRefusesMissingValuesAndRecovers()
    {
        Sqlite3DB db;
        openFresh(db);
        Sqlite3Prepared insert(db, "insert into t(name,n) values(?,?)");
        // Executing with only one of two placeholders bound throws.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, insert.text(u"half").execute());
        // A third value for two placeholders is refused at the bind itself, before any execute.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, insert.text(u"a").int64(1).int64(2));
        QCOMPARE(rows(db), 0);
        // A failed row leaves nothing bound behind for the next one.
        insert.text(u"whole").int64(2).execute();
        QCOMPARE(rows(db), 1);

        // Building the helper on a missing table does not throw; the error shows up at the first
        // bind and names the table.
        Sqlite3Prepared broken(db, "insert into nowhere(x) values(?)");
        try {
            broken.int64(1);
            QFAIL("a statement on a missing table must fail");
        } catch (const Sqlite3Exception &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("nowhere")), e.what());
        }
    }

    void preparedInsertFollowsCloseAndReopen()
    {
        Sqlite3DB db;
        openFresh(db);
        Sqlite3Prepared insert(db, "insert into t(name) values(?)");
        insert.text(u"before").execute();
        db.close();
        // Binding while the connection is closed throws.
        QVERIFY_THROWS_EXCEPTION(Sqlite3Exception, insert.text(u"closed"));
        db.openThrow(m_path, Sqlite3DB::OpenReadWrite);
        // The same helper works again after the reopen; only "before" and "after" are stored, so
        // there are 2 rows.
        insert.text(u"after").execute();
        QCOMPARE(rows(db), 2);
    }

    void preparedInsertRefusedAfterSqliteEndedTheTransaction()
    {
        Sqlite3DB db;
        openFresh(db);
        Sqlite3Prepared insert(db, "insert into t(name) values(?)");
        db.beginTran();
        insert.text(u"inside").execute();
        // As SQLite does by itself after a disk-full or I/O error: the transaction is gone
        // while the caller still thinks it is open.
        db.executeThrow(Sqlite3Sql("rollback"));
        try {
            insert.text(u"late").execute();
            QFAIL("a row after the transaction ended must be refused, not committed alone");
        } catch (const Sqlite3Exception &e) {
            // The helper notices the transaction has ended and refuses the row with a message
            // mentioning the rollback.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("rolled back")), e.what());
        }
        // The caller's own rollback still succeeds, and the "inside" row is gone with the
        // transaction.
        db.rollbackTran();
        QCOMPARE(rows(db), 0);
    }

    void diskFullInsideTransactionRollsBackCleanly()
    {
        // A tiny page limit makes SQLite fail with "database or disk is full" mid-transaction.
        Sqlite3DB db;
        openFresh(db);
        // Eight pages are far less than 10000 rows of 500 characters need, so an insert fails
        // partway through.
        db.executeThrow(Sqlite3Sql("pragma max_page_count=8"));
        db.beginTran();
        bool failed = false;
        try {
            for (int i = 0; i < 10000; ++i)
                insert(db, QString(500, QLatin1Char('x')));
        } catch (const Sqlite3Exception &e) {
            failed = true;
            // The message from SQLite for this case contains "full".
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("full")), e.what());
        }
        QVERIFY(failed);
        // Whatever SQLite did with the transaction itself, the caller's rollback must work
        // and leave nothing of the partial write behind.
        db.rollbackTran();
        QCOMPARE(db.transactionDepth(), 0);
        QCOMPARE(rows(db), 0);
    }
};

// Supplies a main that runs every private slot as a test without creating a GUI application.
QTEST_GUILESS_MAIN(TestSqlite3DB)
#include "tst_sqlite3db.moc"
