#include "core/localdb/LocalDb.h"
#include "BrokenDatabases.h"
#include "TestContacts.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"
#include "core/folders/DataFolders.h"
#include "ModalBoxWatcher.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <QTest>
#include <QTranslator>

using namespace testing;
using Tree = ItemModelMainTree;

namespace {

QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]")));
    return texts;
}

} // namespace

class TestMainWindow final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    QTranslator m_translator;
    std::unique_ptr<MainWindow> m_window;

    MainWindowUi &ui() { return m_window->ui(); }
    MainWindow::KeptActions actions() { return m_window->keptActions(); }

    // The index of the local database node showing `fileName`; invalid when there is none.
    QModelIndex localDbIndex(const QString &fileName)
    {
        const QModelIndex root = m_window->treeModel().index(1, 0);
        for (int r = 0; r < m_window->treeModel().rowCount(root); ++r)
            if (m_window->treeModel().index(r, 0, root).data().toString() == fileName)
                return m_window->treeModel().index(r, 0, root);
        return {};
    }

    QString writeDb(const QString &fileName, const QList<Contact> &contacts)
    {
        const QString path = localDbFolder().filePath(fileName);
        LocalDb db(path);
        db.create();
        db.beginTransaction();
        for (const Contact &c : contacts)
            db.saveContacts(c);
        db.endTransaction(true);
        return path;
    }

    static Contact person(const QString &name, const QString &phone, const QString &group = QString())
    {
        Contact c(0, QString(), name);
        c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, name}}));
        c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, QStringLiteral("2")}}));
        if (!group.isEmpty())
            c.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, group}}));
        return c;
    }

    QModelIndex localDbIndex(int row) { return m_window->treeModel().index(row, 0, m_window->treeModel().index(1, 0)); }

    void select(const QModelIndex &index) { ui().treeMain->setCurrentIndex(index); }

    Tree::_DBItemNode *addDevice(const QString &id, int type)
    {
        auto db = std::make_shared<LocalDb>(writeDb(id + QStringLiteral(".cache"), {person(QStringLiteral("Dev ") + id, QStringLiteral("1"))}));
        return m_window->treeModel().addDeviceNode(db, id, id, type);
    }

    QModelIndex deviceIndex(int row) { return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0)); }

    QMap<QString, bool> enabledState()
    {
        const MainWindow::KeptActions a = actions();
        return {{QStringLiteral("backup"), a.backup->isEnabled()}, {QStringLiteral("i2a"), a.i2a->isEnabled()},
                {QStringLiteral("a2a"), a.a2a->isEnabled()},       {QStringLiteral("db2a"), a.db2a->isEnabled()},
                {QStringLiteral("export"), a.exportContacts->isEnabled()}, {QStringLiteral("print"), a.print->isEnabled()},
                {QStringLiteral("new"), a.newContact->isEnabled()}, {QStringLiteral("delete"), a.del->isEnabled()},
                {QStringLiteral("import"), a.import->isEnabled()}, {QStringLiteral("itunes"), a.iTunes->isEnabled()}};
    }

    static QMap<QString, bool> only(const QStringList &on)
    {
        QMap<QString, bool> m;
        for (const char *k : {"backup", "i2a", "a2a", "db2a", "export", "print", "new", "delete", "import", "itunes"})
            m.insert(QLatin1String(k), on.contains(QLatin1String(k)));
        return m;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        m_home = std::make_unique<ScopedDataHome>();
        resetDataRootCache();
        writeDb(QStringLiteral("Family.db"),
                {person(QStringLiteral("Zoë Adler"), QStringLiteral("+49 1"), QStringLiteral("Kids")),
                 person(QStringLiteral("Bob Brown"), QStringLiteral("555-0100"), QStringLiteral("Work")),
                 person(QStringLiteral("ann lee"), QStringLiteral("777"))});
        m_window = std::make_unique<MainWindow>(nullptr, false);
        m_window->setContextMenusShown(false);
        new QAbstractItemModelTester(&m_window->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_window.get());
        new QAbstractItemModelTester(&m_window->contactsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_window.get());
    }

    void cleanup()
    {
        m_window.reset();
        m_home.reset();
    }

    void startsWithTheFolderDatabasesAndNothingSelected()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillmarten Contact Porter"));
        QCOMPARE(m_window->treeModel().rowCount(m_window->treeModel().index(1, 0)), 1);
        QCOMPARE(localDbIndex(0).data().toString(), QStringLiteral("Family.db"));
        QCOMPARE(enabledState(), only({QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:0"));
        QVERIFY(ui().lbDisplayKeyword->isHidden());
        QCOMPARE(m_window->contactsModel().rowCount(), 0);
    }

    void selectingARootListsNothing()
    {
        select(localDbIndex(0));
        QCOMPARE(m_window->contactsModel().rowCount(), 3);
        select(m_window->treeModel().index(0, 0));
        QCOMPARE(enabledState(), only({QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(m_window->contactsModel().rowCount(), 0);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:0"));
    }

    void localDatabaseSelection()
    {
        select(localDbIndex(0));
        QCOMPARE(enabledState(), only({QStringLiteral("export"), QStringLiteral("print"), QStringLiteral("new"),
                                       QStringLiteral("delete"), QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:3"));
        QCOMPARE(m_window->contactsModel().index(0, 0).data().toString(), QStringLiteral("Bob Brown"));
        QCOMPARE(m_window->contactsModel().index(0, 1).data().toString(), QStringLiteral("555-0100"));
        QVERIFY(!ui().treeContacts->selectionModel()->hasSelection());

        // Groups are loaded under the node on first selection, once.
        const QModelIndex db = localDbIndex(0);
        QCOMPARE(m_window->treeModel().rowCount(db), 2);
        QCOMPARE(m_window->treeModel().index(0, 0, db).data().toString(), QStringLiteral("Kids"));
        {
            LocalDb direct(localDbFolder().filePath(QStringLiteral("Family.db")));
            direct.beginTransaction();
            (void)direct.ensureGroup(QStringLiteral("Later"));
            direct.endTransaction(true);
        }
        select(m_window->treeModel().index(0, 0));
        select(db);
        QCOMPARE(m_window->treeModel().rowCount(db), 2);

        // A group node lists its members only.
        select(m_window->treeModel().index(1, 0, db));
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:1"));
        QCOMPARE(m_window->contactsModel().index(0, 0).data().toString(), QStringLiteral("Bob Brown"));
        QCOMPARE(m_window->currentTreeSelection().groupId(), m_window->currentTreeSelection().groupNode->group().id());
    }

    void enablingFollowsAndroidCount_data()
    {
        QTest::addColumn<int>("androids");
        QTest::addColumn<bool>("iosAttached");
        QTest::addColumn<QString>("node"); // which node gets selected
        QTest::addColumn<QStringList>("enabled");
        const QStringList always{QStringLiteral("import"), QStringLiteral("itunes")};
        const QStringList localOn = always + QStringList{QStringLiteral("export"), QStringLiteral("print"),
                                                         QStringLiteral("new"), QStringLiteral("delete")};
        const QStringList androidOn = localOn + QStringList{QStringLiteral("backup")};
        const QStringList iosOn = always + QStringList{QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("print")};
        QTest::newRow("local, no phone") << 0 << false << QStringLiteral("local") << localOn;
        QTest::newRow("local, one android") << 1 << false << QStringLiteral("local") << localOn + QStringList{QStringLiteral("db2a")};
        QTest::newRow("android, alone") << 1 << false << QStringLiteral("android") << androidOn;
        QTest::newRow("android, two") << 2 << false << QStringLiteral("android") << androidOn + QStringList{QStringLiteral("a2a")};
        QTest::newRow("iphone, no android") << 0 << true << QStringLiteral("ios") << iosOn;
        QTest::newRow("iphone, one android") << 1 << true << QStringLiteral("ios") << iosOn + QStringList{QStringLiteral("i2a")};
    }

    void enablingFollowsAndroidCount()
    {
        QFETCH(int, androids);
        QFETCH(bool, iosAttached);
        QFETCH(QString, node);
        QFETCH(QStringList, enabled);
        if (iosAttached)
            addDevice(QStringLiteral("ios-1"), Tree::DEVICE_IOS);
        for (int i = 0; i < androids; ++i)
            addDevice(QStringLiteral("serial-%1").arg(i), Tree::DEVICE_ANDROID);
        QCOMPARE(m_window->treeModel().deviceCount(Tree::DEVICE_ANDROID), androids);
        if (node == QLatin1String("local"))
            select(localDbIndex(0));
        else if (node == QLatin1String("ios"))
            select(deviceIndex(0));
        else
            select(deviceIndex(iosAttached ? 1 : 0));
        QCOMPARE(enabledState(), only(enabled));
        QCOMPARE(ui().lbTotal->text(), node == QLatin1String("local") ? QStringLiteral("Total:3") : QStringLiteral("Total:1"));
    }

    void iphoneContactsAreReadOnly()
    {
        addDevice(QStringLiteral("ios-1"), Tree::DEVICE_IOS);
        select(deviceIndex(0));
        ui().treeContacts->setCurrentIndex(m_window->contactsModel().rowIndex(0));
        ModalBoxWatcher boxes;
        m_window->onContactsTreeItemDoubleClicked(m_window->contactsModel().rowIndex(0));
        QVERIFY(boxes.seen().isEmpty()); // nothing happened
        m_window->contactCreateContextMenu();
        QVERIFY(m_window->lastContextMenu());
        const QStringList texts = actionTexts(m_window->lastContextMenu());
        QCOMPARE(texts, (QStringList{QStringLiteral("Backup selected contacts"),
                                     QStringLiteral("Transfer selected contacts from iPhone to Android [off]"),
                                     QStringLiteral("-"), QStringLiteral("Export selected contacts"),
                                     QStringLiteral("Print selected contacts")}));
    }

    void contextMenus()
    {
        // Local database root.
        select(m_window->treeModel().index(1, 0));
        m_window->treeCreateContextMenu();
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Open Database Folder"), QStringLiteral("Import from iTunes"),
                              QStringLiteral("Import from File")}));
        // A local database and one of its groups.
        select(localDbIndex(0));
        m_window->treeCreateContextMenu();
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Restore Contacts to Android [off]"), QStringLiteral("-"),
                              QStringLiteral("Export Contacts to File"), QStringLiteral("Print Contacts"),
                              QStringLiteral("Add Contact"), QStringLiteral("Delete Local Database")}));
        select(m_window->treeModel().index(0, 0, localDbIndex(0)));
        m_window->treeCreateContextMenu();
        QCOMPARE(actionTexts(m_window->lastContextMenu()).last(), QStringLiteral("Delete Contact"));
        // Contacts of a local database: one row, then two rows selected.
        select(localDbIndex(0));
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_window->contactCreateContextMenu();
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Restore selected contacts to Android [off]"), QStringLiteral("-"),
                              QStringLiteral("Export selected contacts"), QStringLiteral("Print selected contacts"),
                              QStringLiteral("Edit Contact"), QStringLiteral("Set Contact Group"),
                              QStringLiteral("Delete selected contacts")}));
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(1),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_window->contactCreateContextMenu();
        QVERIFY(actionTexts(m_window->lastContextMenu()).contains(QStringLiteral("Edit Contact [off]")));
        QCOMPARE(m_window->selectedContacts().size(), 2);
        // An Android device node itself offers to disconnect it.
        addDevice(QStringLiteral("serial-1"), Tree::DEVICE_ANDROID);
        select(deviceIndex(0));
        m_window->treeCreateContextMenu();
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Backup Contacts"), QStringLiteral("Android to Android [off]"),
                              QStringLiteral("-"), QStringLiteral("Export Contacts to File"),
                              QStringLiteral("Print Contacts"), QStringLiteral("Add Contact"),
                              QStringLiteral("Delete Contact"), QStringLiteral("-"), QStringLiteral("Disconnect Device")}));
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label"); // empty: hidden
        QTest::newRow("blank lists everything") << QStringLiteral("   ")
                                                << QStringList{QStringLiteral("Bob Brown"), QStringLiteral("Zoë Adler"), QStringLiteral("ann lee")}
                                                << QString();
        QTest::newRow("keyword") << QStringLiteral(" 555 ") << QStringList{QStringLiteral("Bob Brown")}
                                 << QStringLiteral("Keyword:555");
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{} << QStringLiteral("Keyword:zzz");
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        select(localDbIndex(0));
        ui().txtKeyword->setText(typed);
        QTest::keyClick(ui().txtKeyword, Qt::Key_Return);
        QStringList shown;
        for (int r = 0; r < m_window->contactsModel().rowCount(); ++r)
            shown << m_window->contactsModel().index(r, 0).data().toString();
        QCOMPARE(shown, names);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:%1").arg(names.size()));
        QCOMPARE(ui().lbDisplayKeyword->isHidden(), label.isEmpty());
        if (!label.isEmpty())
            QCOMPARE(ui().lbDisplayKeyword->text(), label);
        // Selecting the node again clears the search.
        select(m_window->treeModel().index(0, 0));
        select(localDbIndex(0));
        QVERIFY(ui().txtKeyword->text().isEmpty());
        QVERIFY(ui().lbDisplayKeyword->isHidden());
    }

    // Emptying the search box shows the whole list again at once, by its clear button or by
    // Escape; no Return needed, no keyword banner left behind.
    void clearingTheSearchShowsEverything_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("box emptied") << false;
        QTest::newRow("Escape") << true;
    }

    void clearingTheSearchShowsEverything()
    {
        QFETCH(bool, escape);
        select(localDbIndex(0));
        const int all = m_window->contactsModel().rowCount();
        ui().txtKeyword->setText(QStringLiteral("555"));
        QTest::keyClick(ui().txtKeyword, Qt::Key_Return);
        QCOMPARE(m_window->contactsModel().rowCount(), 1);
        QVERIFY(!ui().lbDisplayKeyword->isHidden());
        if (escape) {
            QTest::keyClick(ui().txtKeyword, Qt::Key_Escape);
        } else {
            ui().txtKeyword->clear(); // what the box's clear button does
        }
        QVERIFY(ui().txtKeyword->text().isEmpty());
        QCOMPARE(m_window->contactsModel().rowCount(), all);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:%1").arg(all));
        QVERIFY(ui().lbDisplayKeyword->isHidden());
    }

    void selectingAContactShowsIt()
    {
        select(localDbIndex(0));
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(1),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bool found = false;
        for (const QLabel *label : ui().wdContactInfo->findChildren<QLabel *>())
            found = found || label->text().contains(QStringLiteral("Zoë Adler"));
        QVERIFY(found);
    }

    void resizeSplitsThePanes()
    {
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->resize(800, 600);
        QTRY_COMPARE(m_window->width(), 800);
        // The splitter fits the panes around its two 1-px handles, so allow a pixel.
        const QList<int> sizes = ui().splitter->sizes();
        QCOMPARE(sizes.size(), 3);
        const QList<int> wanted{220, 290, 290};
        for (int i = 0; i < 3; ++i)
            QVERIFY2(qAbs(sizes.at(i) - wanted.at(i)) <= 1, qPrintable(QString::number(sizes.at(i))));
        const QHeaderView *header = ui().treeContacts->header();
        QCOMPARE((QList<int>{header->sectionSize(0), header->sectionSize(1), header->sectionSize(2), header->sectionSize(3)}),
                 (QList<int>{106, 53, 53, 53}));
    }

    void brokenDatabaseIsReportedAndDeselected()
    {
        QFile broken(localDbFolder().filePath(QStringLiteral("Broken.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(2048, 'x'));
        broken.close();
        m_window = std::make_unique<MainWindow>(nullptr, false);
        const QModelIndex brokenIndex = localDbIndex(QStringLiteral("Broken.db"));
        QVERIFY(brokenIndex.isValid());
        ModalBoxWatcher boxes;
        m_window->ui().treeMain->setCurrentIndex(brokenIndex);
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("not a database")),
                 qPrintable(boxes.seen().first().text));
        QVERIFY(!m_window->ui().treeMain->selectionModel()->hasSelection());
        QCOMPARE(broken.size(), 2048); // the file is left alone
    }

    // A database that cannot be opened is named, with what is wrong in a person's words; it is
    // theirs to mend, so no support address; the technical text comes last.
    void unopenableDatabaseInWords_data()
    {
        QTest::addColumn<int>("broken");
        QTest::addColumn<QString>("words");
        QTest::newRow("not SQLite") << int(testing::BrokenDb::Junk) << QStringLiteral("it is not a contact database.");
        QTest::newRow("another program's file") << int(testing::BrokenDb::OtherProgram)
                                                << QStringLiteral("it is not a contact database.");
        QTest::newRow("damaged") << int(testing::BrokenDb::Damaged) << QStringLiteral("the file is damaged.");
    }

    void unopenableDatabaseInWords()
    {
        QFETCH(int, broken);
        QFETCH(QString, words);
        const QString path = localDbFolder().filePath(QStringLiteral("Notes.db"));
        QVERIFY(testing::writeBrokenDatabase(path, testing::BrokenDb(broken)));
        m_window = std::make_unique<MainWindow>(nullptr, false);
        const QModelIndex notes = localDbIndex(QStringLiteral("Notes.db"));
        QVERIFY(notes.isValid());
        ModalBoxWatcher boxes;
        m_window->ui().treeMain->setCurrentIndex(notes);
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox &box = boxes.seen().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot open \u201cNotes.db\u201d: ") + words), qPrintable(box.text));
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
        QVERIFY2(box.text.split(u'\n').last().startsWith(QStringLiteral("Details: ")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(QStringLiteral("Please contact")) && !box.text.contains(u'@'), qPrintable(box.text));
        QVERIFY(!m_window->ui().treeMain->selectionModel()->hasSelection());
        QVERIFY(QFile::remove(path));
    }

    void noRawKeysAnywhere()
    {
        QStringList raw;
        for (const QAction *a : m_window->findChildren<QAction *>())
            if (a->text().startsWith(QLatin1String("IDS_")))
                raw << a->text();
        for (const QLabel *l : m_window->findChildren<QLabel *>())
            if (l->text().contains(QLatin1String("IDS_")))
                raw << l->text();
        QVERIFY2(raw.isEmpty(), qPrintable(raw.join(QLatin1Char(','))));
        QCOMPARE(m_window->treeModel().index(0, 0).data().toString(), QStringLiteral("Devices"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
