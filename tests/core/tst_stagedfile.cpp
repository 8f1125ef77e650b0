/*
 * Tests replacing a cache database through a staged copy. refreshCacheFile gives a callback a
 * staging path beside the cache, and the cache is expected to change only when that callback
 * returns true. Each test builds its own two-contact cache with freshCache, writes books with
 * writeBook, and reads names back with namesIn. leftovers lists any "*.reading*" files a run
 * leaves behind. The cases cover a cancel, a thrown error, a forked child killed mid-read, stale
 * staging cleanup, the cache path staying present under repeated replacement, and commit with
 * Replace::Never.
 */
#include "core/localdb/LocalDb.h"
#include "core/localdb/StagedFile.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <csignal>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// A database at `path` holding one contact per name.
void writeBook(const QString &path, const QStringList &names)
{
    LocalDb db(path);
    db.create();
    // The inserts share one transaction that endTransaction(true) closes, and every contact gets a
    // phone entity with the same number.
    db.beginTransaction();
    for (const QString &name : names) {
        Contact c(0, QString(), name);
        db.insertContact(c);
        Entity phone;
        phone.setValue(pim::phone::Number, QStringLiteral("555"));
        db.insertEntity(c.id(), pim::ENTITY_PHONE, phone);
    }
    db.endTransaction(true);
    db.close();
}

// Full names of the contacts searchContacts returns for group 0 and an empty filter, in its order,
// so comparisons also check order.
QStringList namesIn(const QString &path)
{
    LocalDb db(path);
    QStringList names;
    for (const Contact &c : db.searchContacts(0, QString()))
        names << c.fullName();
    return names;
}

// Hidden files are included, and the pattern matches both pid-suffixed and bare staging names, so
// an empty list means no staging file of any kind survived.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.reading*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestStagedFile final : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_counter = 0;

    // Each call makes a new numbered subfolder (1, 2, ...), so a test's leftovers check sees only
    // its own files. The cache there holds "Old One" and "Old Two".
    QString freshCache()
    {
        const QString folder = m_dir.filePath(QString::number(++m_counter));
        QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/cache");
        writeBook(path, {QStringLiteral("Old One"), QStringLiteral("Old Two")});
        return path;
    }

private slots:
    // "done" returns true, "canceled" returns false, and "throw" raises before returning. Only the
    // first is expected to replace the cache.
    void replacesOnlyAfterAWholeRead_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("read through") << QStringLiteral("done") << true;
        QTest::newRow("canceled") << QStringLiteral("canceled") << false;
        QTest::newRow("failed") << QStringLiteral("throw") << false;
    }
    void replacesOnlyAfterAWholeRead()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, replaced);
        const QString path = freshCache();
        bool result = false;
        QString stagedAt;
        try {
            // Every row stages a book holding only "New", so finding the old names afterwards
            // shows the staged file was not moved in.
            result = refreshCacheFile(path, [&](const QString &staging) {
                stagedAt = staging;
                writeBook(staging, {QStringLiteral("New")});
                if (outcome == QLatin1String("throw"))
                    throw std::runtime_error("the phone went away");
                return outcome == QLatin1String("done");
            });
            // Reached only if refreshCacheFile returned, which the throw row must not do. That row
            // instead expects the callback's exception to arrive unchanged.
            QVERIFY(outcome != QLatin1String("throw"));
        } catch (const std::runtime_error &e) {
            QCOMPARE(QByteArray(e.what()), QByteArray("the phone went away"));
        }
        QCOMPARE(result, replaced);
        // The staging file must sit in the cache's own folder, under a different name.
        QCOMPARE(QFileInfo(stagedAt).absolutePath(), QFileInfo(path).absolutePath());
        QVERIFY(stagedAt != path);
        const QStringList expected = replaced ? QStringList{QStringLiteral("New")}
                                              : QStringList{QStringLiteral("Old One"), QStringLiteral("Old Two")};
        QCOMPARE(namesIn(path), expected);
        QCOMPARE(leftovers(QFileInfo(path).absolutePath()), QStringList());
    }

    // kill -9 in the middle of a read: the cache path still holds the last good file, and the
    // next read clears what the dead one left.
    void killedReadKeepsTheOldCache()
    {
        const QString path = freshCache();
        // The child SIGKILLs itself inside the callback with a transaction open. _exit(3) runs
        // only if the kill did not happen, and the parent's signal check would then fail.
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            try {
                refreshCacheFile(path, [](const QString &staging) {
                    LocalDb db(staging);
                    db.create();
                    db.beginTransaction();
                    Contact c(0, QString(), QStringLiteral("Half Read"));
                    db.insertContact(c);
                    ::kill(::getpid(), SIGKILL);
                    return true;
                });
            } catch (...) {
            }
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        const QString folder = QFileInfo(path).absolutePath();
        // The expected staging name is the cache path plus ".reading-" and the dead child's pid,
        // for example "cache.reading-4242" for pid 4242.
        const QString staging = path + QStringLiteral(".reading-%1").arg(child);
        QVERIFY2(QFile::exists(staging), "the dead read left its staging file");
        QCOMPARE(namesIn(path), (QStringList{QStringLiteral("Old One"), QStringLiteral("Old Two")}));

        // A later read in this process must both replace the cache and clear the dead child's
        // staging file, since leftovers must be empty afterwards.
        QVERIFY(refreshCacheFile(path, [](const QString &s) {
            writeBook(s, {QStringLiteral("Fresh")});
            return true;
        }));
        QCOMPARE(namesIn(path), QStringList{QStringLiteral("Fresh")});
        QCOMPARE(leftovers(folder), QStringList());
    }

    void onlyStagingOfGoneProcessesIsCleared()
    {
        const QString path = freshCache();
        const QString folder = QFileInfo(path).absolutePath();
        const auto touch = [&](const QString &name) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch(QStringLiteral("cache.reading"));          // an earlier version's staging name
        touch(QStringLiteral("cache.reading-1"));        // a live process (init) may be reading
        touch(QStringLiteral("cache.reading-x"));        // not a staging name of ours
        touch(QStringLiteral("other.reading"));          // another cache's
        // Only "cache.reading" is expected to go. The suffix of a running pid, a non-numeric
        // suffix and another cache's file all stay.
        StagedFile::removeStale(path);
        QCOMPARE(leftovers(folder),
                 (QStringList{QStringLiteral("cache.reading-1"), QStringLiteral("cache.reading-x"),
                              QStringLiteral("other.reading")}));
    }

    // Another program looking at the cache while it is replaced over and over always finds a file.
    void theCacheIsNeverMissing()
    {
        const QString path = freshCache();
        const QByteArray native = QFile::encodeName(path);
        std::atomic<bool> done{false};
        std::atomic<int> misses{0};
        std::atomic<int> looks{0};
        // Polls the path with access() on its own thread while 20 replacements run. Any moment the
        // path has no file counts as a miss.
        std::thread watcher([&] {
            while (!done.load()) {
                if (::access(native.constData(), F_OK) != 0)
                    ++misses;
                ++looks;
            }
        });
        for (int i = 0; i < 20; ++i) {
            QVERIFY(refreshCacheFile(path, [i](const QString &s) {
                writeBook(s, {QStringLiteral("Round %1").arg(i)});
                return true;
            }));
        }
        done = true;
        watcher.join();
        // Guards against a watcher that never polled, which would make zero misses meaningless.
        QVERIFY(looks.load() > 0);
        QCOMPARE(misses.load(), 0);
        QCOMPARE(namesIn(path), QStringList{QStringLiteral("Round 19")});
    }

    void newFileIsNeverPutOverAnExistingOne()
    {
        const QString path = freshCache();
        {
            // The inner scope destroys the first StagedFile before the checks, so its staging file
            // must be gone after the failed commit.
            StagedFile staged(path);
            writeBook(staged.stagingPath(), {QStringLiteral("Intruder")});
            // The cache already exists, so Replace::Never must refuse with std::runtime_error and
            // leave the old contents.
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, staged.commit(StagedFile::Replace::Never));
        }
        QCOMPARE(namesIn(path), (QStringList{QStringLiteral("Old One"), QStringLiteral("Old Two")}));
        QCOMPARE(leftovers(QFileInfo(path).absolutePath()), QStringList());

        const QString absent = QFileInfo(path).absolutePath() + QStringLiteral("/new.db");
        // With no file at new.db, the same kind of commit succeeds and moves the staging file
        // away.
        StagedFile staged(absent);
        writeBook(staged.stagingPath(), {QStringLiteral("Created")});
        staged.commit(StagedFile::Replace::Never);
        QCOMPARE(namesIn(absent), QStringList{QStringLiteral("Created")});
        QVERIFY(!QFile::exists(staged.stagingPath()));
    }
};

QTEST_GUILESS_MAIN(TestStagedFile)
#include "tst_stagedfile.moc"
