// The copy into a local database under a real progress dialog (the window's backup), and the
// copy loop it shares with the command line.
#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "files/widgets/BackupContactsToLocalThread.h"
#include "ModalBoxWatcher.h"
#include "TestContacts.h"
#include "tests/files/ContactDump.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <sqlite3.h>

#include <algorithm>

using testing::entity;
using testing::s;

namespace {

Contact person(const QString &name, const QString &phone)
{
    Contact c(0, QString(), name);
    if (!name.isEmpty())
        c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, name}}));
    c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, s("2")}}));
    return c;
}

QList<Contact> people(int count)
{
    QList<Contact> list;
    for (int i = 0; i < count; ++i)
        list.append(person(QStringLiteral("Person %1").arg(i), QStringLiteral("555-%1").arg(i)));
    return list;
}

int storedCount(LocalDb &db)
{
    return int(db.listContactSummaries(0, QString()).size());
}

// Every contact of the database as text, in its search order.
QStringList dumpAll(LocalDb &db)
{
    QStringList dumps;
    for (const Contact &contact : db.searchContacts(0, QString()))
        dumps << contactdump::dump(contact);
    return dumps;
}

// A book with what makes a copy go wrong: two rows of one name, names differing only in case
// (merged in the target), a contact without a name, groups, a membership of a deleted group.
void fillAwkwardBook(LocalDb &db)
{
    LocalDb::Transaction transaction(db);
    Contact ann = person(QStringLiteral("Ann"), QStringLiteral("1"));
    ann.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Chess")}}));
    (void)db.saveContacts(ann);
    (void)db.saveContacts(person(QString(), QStringLiteral("3")));
    Contact bob = person(QStringLiteral("Bob"), QStringLiteral("4"));
    bob.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Chess")}}));
    (void)db.saveContacts(bob);
    // Rows a merged save would not make, as an older import may have left them: "ann" beside
    // "Ann", a second "Bob".
    const auto insertRaw = [&db](const QString &name, const QString &number) {
        Contact contact(0, QString(), name);
        db.insertContact(contact);
        Entity phone = entity({{pim::phone::Number, number}, {pim::phone::Label, s("2")}});
        db.insertEntity(contact.id(), pim::ENTITY_PHONE, phone);
        return contact.id();
    };
    const qint64 lowerAnn = insertRaw(QStringLiteral("ann"), QStringLiteral("2"));
    Entity gone = entity({{pim::group::RowId, QString::number(db.ensureGroup(QStringLiteral("Gone")))}});
    db.insertEntity(lowerAnn, pim::ENTITY_GROUP, gone);
    (void)insertRaw(QStringLiteral("Bob"), QStringLiteral("5"));
    for (int i = 0; i < 20; ++i)
        (void)db.saveContacts(person(QStringLiteral("Z %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("6")));
    for (const ContactGroup &group : db.listGroups()) {
        if (group.name() == QLatin1String("Gone"))
            db.deleteGroup(group.id());
    }
    transaction.commit();
}

// Enough contacts for several of the copy's read batches, a third of them in "Chess", and
// names that a contact of an earlier batch (upper case sorts first) takes in by merging.
void fillManyBatches(LocalDb &db, int count)
{
    LocalDb::Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        Contact contact = person(QStringLiteral("Person %1").arg(i), QStringLiteral("555-%1").arg(i));
        if (i % 3 == 0)
            contact.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Chess")}}));
        (void)db.saveContacts(contact);
    }
    for (int i = 0; i < count; i += 7) {
        Contact shout(0, QString(), QStringLiteral("PERSON %1").arg(i));
        db.insertContact(shout);
        Entity phone = entity({{pim::phone::Number, QStringLiteral("777-%1").arg(i)}, {pim::phone::Label, s("1")}});
        db.insertEntity(shout.id(), pim::ENTITY_PHONE, phone);
    }
    transaction.commit();
}

// Makes the table page that holds `marker` unreadable, as a failing disk or an interrupted copy
// would; the rest of the file stays intact. False when the marker is in no table page.
bool damageTablePageHolding(const QString &path, const QByteArray &marker)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    // The page size is the big-endian number at offset 16 of the header (1 meaning 65536).
    const int sizeField = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    const qsizetype pageSize = sizeField == 1 ? 65536 : sizeField;
    constexpr char kTableLeaf = 0x0d; // the first byte of a table b-tree leaf page
    for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker, at + 1)) {
        const qsizetype page = at / pageSize * pageSize;
        if (page == 0 || bytes.at(page) != kTableLeaf)
            continue; // the first page or an index page
        file.seek(page);
        return file.write(QByteArray(pageSize, char(0xff))) == pageSize;
    }
    return false;
}

qint64 groupIdOf(LocalDb &db, const QString &name)
{
    for (const ContactGroup &group : db.listGroups()) {
        if (group.name() == name)
            return group.id();
    }
    return 0;
}

} // namespace

class TestBackupThread final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;

    // "source.db" beside the target; with `count` > 0 it holds people(count), saved at once.
    [[nodiscard]] std::shared_ptr<LocalDb> sourceDb(int count)
    {
        auto source = std::make_shared<LocalDb>(m_home.filePath(QStringLiteral("source.db")));
        if (count > 0) {
            source->create();
            LocalDb::Transaction transaction(*source);
            for (const Contact &contact : people(count))
                (void)source->saveContacts(contact);
            transaction.commit();
        }
        return source;
    }
    QTranslator m_translator;
    std::unique_ptr<LocalDb> m_db;

    // Runs one backup of `contacts` into m_db; the texts of the boxes shown, and whether the
    // command would count it as done.
    std::pair<bool, QStringList> backup(const QList<Contact> &contacts, const QHash<qint64, QString> &groups = {})
    {
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Backup"));
        BackupContactsToLocalThread worker(contacts, m_db.get(), task.form(), nullptr, groups);
        const bool ok = task.run(worker);
        return {ok, boxTexts(boxes)};
    }

    // The same for the contacts of `source` (of one group when `groupId` is not 0), read by the
    // worker, into `target`.
    static std::pair<bool, QStringList> backupDatabase(const std::shared_ptr<LocalDb> &source, qint64 groupId,
                                                       LocalDb *target)
    {
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Backup"));
        BackupContactsToLocalThread worker(source, groupId, target, task.form());
        const bool ok = task.run(worker);
        return {ok, boxTexts(boxes)};
    }

    static QStringList boxTexts(const ModalBoxWatcher &boxes)
    {
        QStringList texts;
        for (const SeenBox &box : boxes.seen())
            texts << box.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        m_db = std::make_unique<LocalDb>(m_home.filePath(QStringLiteral("target.db")));
        m_db->create();
    }

    void cleanup()
    {
        m_db->remove();
        m_db.reset();
    }

    void successTexts_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        const QStringList five{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                               QStringLiteral("E")};
        QTest::newRow("all new") << QStringList() << five
                                 << "Successfully backup 5 contacts to Local Database." << 5;
        QTest::newRow("two of five merge") << QStringList{QStringLiteral("B"), QStringLiteral("d")} << five
                                           << "Successfully backup 3 contacts to Local Database;2 repeated contacts merged." << 5;
        QTest::newRow("the same list again") << five << five
                                             << "Successfully backup 0 contacts to Local Database;5 repeated contacts merged." << 5;
        QTest::newRow("nothing") << QStringList() << QStringList()
                                 << "Successfully backup 0 contacts to Local Database." << 0;
    }

    void successTexts()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, copied);
        QFETCH(QString, text);
        QFETCH(int, count);
        for (const QString &name : stored)
            (void)m_db->saveContacts(person(name, QStringLiteral("1")));
        QList<Contact> list;
        for (const QString &name : copied)
            list.append(person(name, QStringLiteral("2")));
        const auto [ok, texts] = backup(list);
        QVERIFY(ok);
        QCOMPARE(texts, QStringList{text});
        QCOMPARE(storedCount(*m_db), count);
    }

    void contactWithoutNameIsStoredLikeAnyOther()
    {
        const auto [ok, texts] = backup({person(QString(), QStringLiteral("999"))});
        QVERIFY(ok);
        QCOMPARE(texts, QStringList{QStringLiteral("Successfully backup 1 contacts to Local Database.")});
        const QList<Contact> stored = m_db->searchContacts(0, QString());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().entities().value(pim::ENTITY_PHONE).first().text(pim::phone::Number), QStringLiteral("999"));
    }

    // Contacts from another database arrive without its row ids and with their groups by name.
    void sourceIdsAndGroupsTranslated()
    {
        LocalDb source(m_home.filePath(QStringLiteral("source.db")));
        source.create();
        Contact c = person(QStringLiteral("Grace"), QStringLiteral("42"));
        c.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Chess")}}));
        (void)source.saveContacts(c);
        // Another contact first in the target, so that row ids of the two files differ.
        (void)m_db->saveContacts(person(QStringLiteral("Zed"), QStringLiteral("1")));
        const auto [ok, texts] = backup(source.searchContacts(0, QString()), groupNamesById(source));
        QVERIFY(ok);
        const QList<ContactGroup> groups = m_db->listGroups();
        QCOMPARE(groups.size(), 1);
        QCOMPARE(groups.first().name(), QStringLiteral("Chess"));
        const QList<Contact> inGroup = m_db->searchContacts(groups.first().id(), QString());
        QCOMPARE(inGroup.size(), 1);
        QCOMPARE(inGroup.first().fullName(), QStringLiteral("Grace"));
        QCOMPARE(storedCount(*m_db), 2);
        source.remove();
    }

    // A database read contact by contact by the worker ends as the same contacts, loaded first,
    // would: the same order, merges, groups by name, the same report. Into another database,
    // from one group only, and into itself (each contact merged with itself).
    void databaseReadByTheWorkerAsIfLoaded_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<bool>("intoItself");
        QTest::addColumn<int>("more"); // contacts beyond the awkward few: several read batches
        QTest::newRow("whole book") << QString() << false << 0;
        QTest::newRow("one group") << QStringLiteral("Chess") << false << 0;
        QTest::newRow("into itself") << QString() << true << 0;
        QTest::newRow("one group into itself") << QStringLiteral("Chess") << true << 0;
        QTest::newRow("whole book, several batches") << QString() << false << 1200;
        QTest::newRow("one group, several batches") << QStringLiteral("Chess") << false << 1200;
    }

    void databaseReadByTheWorkerAsIfLoaded()
    {
        QFETCH(QString, group);
        QFETCH(bool, intoItself);
        QFETCH(int, more);
        const QString sourcePath = m_home.filePath(QStringLiteral("source.db"));
        const QString loadedPath = m_home.filePath(QStringLiteral("loaded.db"));
        auto source = std::make_shared<LocalDb>(sourcePath);
        source->create();
        fillAwkwardBook(*source);
        fillManyBatches(*source, more);
        // The target already holds one of the names, so that merges into it happen too.
        (void)m_db->saveContacts(person(QStringLiteral("BOB"), QStringLiteral("7")));
        QVERIFY(QFile::copy(intoItself ? sourcePath : m_db->path(), loadedPath));
        const qint64 groupId = group.isEmpty() ? 0 : groupIdOf(*source, group);
        QVERIFY(group.isEmpty() || groupId != 0);

        // The contacts loaded first, as the window did for a whole node.
        LocalDb loadedTarget(loadedPath);
        std::pair<bool, QStringList> expected;
        {
            LocalDb loadedSource(intoItself ? loadedPath : sourcePath);
            const QList<Contact> contacts = loadedSource.searchContacts(groupId, QString());
            QVERIFY(contacts.size() >= 2);
            ModalBoxWatcher boxes;
            TaskRunner task(nullptr, QStringLiteral("Backup"));
            BackupContactsToLocalThread worker(contacts, &loadedTarget, task.form(), nullptr,
                                               groupNamesById(loadedSource));
            expected = {task.run(worker), boxTexts(boxes)};
        }
        QVERIFY(expected.first);

        LocalDb *target = intoItself ? source.get() : m_db.get();
        const auto [ok, texts] = backupDatabase(source, groupId, target);
        QVERIFY(ok);
        QCOMPARE(texts, expected.second);
        QCOMPARE(dumpAll(*target), dumpAll(loadedTarget));
        QVERIFY(groupIdOf(*target, QStringLiteral("Gone")) == 0);
        loadedTarget.remove();
        source->remove();
    }

    // A cancel keeps the contacts stored before it, and the command counts it as not done:
    // with contacts loaded first, and with a database the worker reads.
    void cancelKeepsWhatWasCopied_data()
    {
        QTest::addColumn<bool>("fromDatabase");
        QTest::newRow("loaded contacts") << false;
        QTest::newRow("database read by the worker") << true;
    }

    void cancelKeepsWhatWasCopied()
    {
        QFETCH(bool, fromDatabase);
        const int total = 4000;
        const std::shared_ptr<LocalDb> source = sourceDb(fromDatabase ? total : 0);
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Backup"));
        ProgressForm *form = task.form();
        // Cancel as soon as the first progress arrives.
        connect(form->progressBar(), &QProgressBar::valueChanged, form, [form] {
            if (form->isVisible() && !form->isCanceled())
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        });
        std::unique_ptr<BackupContactsToLocalThread> worker =
            fromDatabase ? std::make_unique<BackupContactsToLocalThread>(source, 0, m_db.get(), form)
                         : std::make_unique<BackupContactsToLocalThread>(people(total), m_db.get(), form);
        QVERIFY(!task.run(*worker));
        QVERIFY(boxes.seen().isEmpty()); // the late success is never shown
        const int stored = storedCount(*m_db);
        QVERIFY2(stored > 0 && stored < total, qPrintable(QString::number(stored)));
        // What was kept is exactly the contacts the copy took before the cancel, however far
        // the reader had read ahead.
        QStringList order;
        for (const Contact &contact : fromDatabase ? source->searchContacts(0, QString()) : people(total))
            order << contact.fullName();
        QStringList expected = order.mid(0, stored);
        QStringList kept;
        for (const ContactSummary &row : m_db->listContactSummaries(0, QString()))
            kept << row.fullName();
        std::sort(expected.begin(), expected.end());
        std::sort(kept.begin(), kept.end());
        QCOMPARE(kept, expected);
        worker.reset();
        if (fromDatabase)
            source->remove();
    }

    // A source that cannot be read is a failure, reported, that keeps nothing.
    void unreadableSourceIsReported()
    {
        (void)m_db->saveContacts(person(QStringLiteral("Before"), QStringLiteral("1")));
        auto source = std::make_shared<LocalDb>(m_home.filePath(QStringLiteral("source.db")));
        source->create();
        (void)source->saveContacts(person(QStringLiteral("Ann"), QStringLiteral("2")));
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(source->path().toUtf8().constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "DROP TABLE data;", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        const auto [ok, texts] = backupDatabase(source, 0, m_db.get());
        QVERIFY(!ok);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("data")), qPrintable(texts.first()));
        QCOMPARE(storedCount(*m_db), 1);
        source->remove();
    }

    // A failed save keeps nothing of the run: early, or after batches read ahead have been saved.
    void errorRollsEverythingBack_data()
    {
        QTest::addColumn<bool>("fromDatabase");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("refused");
        QTest::newRow("loaded contacts") << false << 10 << QStringLiteral("Person 5");
        QTest::newRow("database, first batch") << true << 10 << QStringLiteral("Person 5");
        // In name order ("Person 1", "Person 10", "Person 100", ...) some 1600 contacts come
        // before "Person 700": several batches are saved when it is refused.
        QTest::newRow("database, after several batches") << true << 2000 << QStringLiteral("Person 700");
    }

    void errorRollsEverythingBack()
    {
        QFETCH(bool, fromDatabase);
        QFETCH(int, total);
        QFETCH(QString, refused);
        (void)m_db->saveContacts(person(QStringLiteral("Before"), QStringLiteral("1")));
        const QStringList before = dumpAll(*m_db);
        const std::shared_ptr<LocalDb> source = sourceDb(fromDatabase ? total : 0);
        // The database refuses one contact.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_db->path().toUtf8().constData(), &raw), SQLITE_OK);
        const QByteArray trigger = "CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.full_name = '"
            + refused.toUtf8() + "' BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;";
        QCOMPARE(sqlite3_exec(raw, trigger.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);
        const auto [ok, texts] = fromDatabase ? backupDatabase(source, 0, m_db.get()) : backup(people(total));
        QVERIFY(!ok);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("refused by the test")), qPrintable(texts.first()));
        QCOMPARE(dumpAll(*m_db), before);
        if (fromDatabase)
            source->remove();
    }

    // A page of the source that cannot be read, met after several batches were saved: the error
    // names the file and what is wrong with it, and the copy keeps nothing (the target is as it
    // was before the run).
    void damagedSourcePageRollsBack()
    {
        (void)m_db->saveContacts(person(QStringLiteral("Before"), QStringLiteral("1")));
        const QStringList before = dumpAll(*m_db);
        const int total = 2000;
        auto source = std::make_shared<LocalDb>(m_home.filePath(QStringLiteral("source.db")));
        source->create();
        {
            LocalDb::Transaction transaction(*source);
            for (int i = 0; i < total; ++i) {
                // Names in row order, so that the damaged rows are read late.
                (void)source->saveContacts(person(QStringLiteral("Person %1").arg(i, 4, 10, QLatin1Char('0')),
                                                  QStringLiteral("MARK-%1").arg(i, 5, 10, QLatin1Char('0'))));
            }
            transaction.commit();
        }
        source->close();
        QVERIFY(damageTablePageHolding(source->path(), "MARK-01500"));

        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Backup"));
        BackupContactsToLocalThread worker(source, 0, m_db.get(), task.form());
        QVERIFY(!task.run(worker));
        const QStringList texts = boxTexts(boxes);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("Cannot read the contacts of "))
                     && texts.first().contains(QDir::toNativeSeparators(source->path()))
                     && texts.first().contains(QStringLiteral("malformed")),
                 qPrintable(texts.first()));
        // The batches before the damaged one were saved, then undone.
        QVERIFY2(task.form()->progressBar()->value() >= 50, qPrintable(QString::number(task.form()->progressBar()->value())));
        QCOMPARE(dumpAll(*m_db), before);
        source->remove();
    }
};

QTEST_MAIN(TestBackupThread)
#include "tst_backupthread.moc"
