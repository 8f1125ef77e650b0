// The copy into a local database under a real progress dialog (the window's backup), and the
// copy loop it shares with the command line.
#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "files/widgets/BackupContactsToLocalThread.h"
#include "ModalBoxWatcher.h"
#include "TestContacts.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <sqlite3.h>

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

} // namespace

class TestBackupThread final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;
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
        QStringList texts;
        for (const SeenBox &box : boxes.seen())
            texts << box.text;
        return {ok, texts};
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

    // A cancel keeps the contacts stored before it, and the command counts it as not done.
    void cancelKeepsWhatWasCopied()
    {
        const int total = 4000;
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QStringLiteral("Backup"));
        ProgressForm *form = task.form();
        // Cancel as soon as the first progress arrives.
        connect(form->progressBar(), &QProgressBar::valueChanged, form, [form] {
            if (form->isVisible() && !form->isCanceled())
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        });
        BackupContactsToLocalThread worker(people(total), m_db.get(), form);
        QVERIFY(!task.run(worker));
        QVERIFY(boxes.seen().isEmpty()); // the late success is never shown
        const int stored = storedCount(*m_db);
        QVERIFY2(stored > 0 && stored < total, qPrintable(QString::number(stored)));
    }

    // A failed save keeps nothing of the run.
    void errorRollsEverythingBack()
    {
        (void)m_db->saveContacts(person(QStringLiteral("Before"), QStringLiteral("1")));
        // The database refuses the sixth contact.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(m_db->path().toUtf8().constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw,
                              "CREATE TRIGGER refuse BEFORE INSERT ON contact WHEN NEW.full_name = 'Person 5' "
                              "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(raw);
        const auto [ok, texts] = backup(people(10));
        QVERIFY(!ok);
        QCOMPARE(texts.size(), 1);
        QVERIFY2(texts.first().contains(QStringLiteral("refused by the test")), qPrintable(texts.first()));
        QCOMPARE(storedCount(*m_db), 1);
    }
};

QTEST_MAIN(TestBackupThread)
#include "tst_backupthread.moc"
