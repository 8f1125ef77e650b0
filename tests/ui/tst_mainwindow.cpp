/*
 * Drives the main contacts window through Qt Test. Before each test, a fresh window is built over
 * a temporary data home seeded with one local database of three contacts. Each test then selects
 * tree nodes, types in the search box, presses keys or calls menu slots, and checks the resulting
 * contact list, labels, enabled actions, context menus and message boxes. The tree has two roots:
 * row 0 holds attached devices and row 1 the local database files, so most helpers start from
 * index(0, 0) or index(1, 0). init writes the seed file before constructing the window, because
 * the window lists the folder when it is created. cleanup destroys the window before the data
 * home.
 */
#include "core/localdb/LocalDb.h"
#include "BrokenDatabases.h"
#include "TestContacts.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/dialogs/AboutUsForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"
#include "ui/tree/TreeItemDelegate.h"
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
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTest>
#include <QTranslator>

using namespace testing;
using Tree = ItemModelMainTree;

namespace {

// Flattens a menu into comparable strings: a separator becomes "-" and a disabled action gets "
// [off]" appended. One QStringList comparison then checks order, text and enabled state together;
// a disabled "Edit Contact", for example, reads "Edit Contact [off]".
QStringList actionTexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]")));
    return texts;
}

} // namespace

// Test fixture whose private slots Qt Test runs in declaration order. init and cleanup wrap every
// test function, and they also wrap every data row of a data-driven test, so each row starts from
// the same three-contact database.
class TestMainWindow final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    // Installed into QApplication once in initTestCase, which keeps only a pointer to it, so it
    // must live as long as the fixture. Every expected string below is English text looked up
    // through it.
    QTranslator m_translator;
    // Recreated by init; some tests also assign a new window after writing files, so the new
    // window lists the folder as it now stands.
    std::unique_ptr<MainWindow> m_window;

    MainWindowUi &ui() { return m_window->ui(); }
    // Returns the window's struct of action pointers; enabledState and the view tests read each
    // action's enabled flag through it.
    MainWindow::KeptActions actions() { return m_window->keptActions(); }

    // The index of the local database node showing `fileName`; invalid when there is none.
    QModelIndex localDbIndex(const QString &fileName)
    {
        // Scans only the children of the local database root, comparing each node's display text
        // with the file name. The match is by name, not by row, because the row of an added file
        // depends on the tree's order.
        const QModelIndex root = m_window->treeModel().index(1, 0);
        for (int r = 0; r < m_window->treeModel().rowCount(root); ++r)
            if (m_window->treeModel().index(r, 0, root).data().toString() == fileName)
                return m_window->treeModel().index(r, 0, root);
        // An invalid index lets callers assert with QVERIFY(isValid()) that the file was listed at
        // all.
        return {};
    }

    // Creates a database file in the local database folder and saves every contact inside one
    // transaction, closed by endTransaction(true). The window reads these contacts once it is
    // constructed or refreshed. Returns the full path, which tests use to open or remove the file
    // directly.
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

    // Builds an unsaved contact (id 0) with a first-name entity and a phone entity whose label
    // value is "2". A group entity is added only when a group name is given, so person("ann lee",
    // "777") belongs to no group.
    static Contact person(const QString &name, const QString &phone, const QString &group = QString())
    {
        Contact c(0, QString(), name);
        c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, name}}));
        c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, QStringLiteral("2")}}));
        if (!group.isEmpty())
            c.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, group}}));
        return c;
    }

    // Reaches a local database node by row under root 1. Tests rely on the seed file Family.db
    // being row 0 when it is the only file.
    QModelIndex localDbIndex(int row) { return m_window->treeModel().index(row, 0, m_window->treeModel().index(1, 0)); }

    // Setting the tree's current index is what triggers the window's selection handling, just as a
    // click would.
    void select(const QModelIndex &index) { ui().treeMain->setCurrentIndex(index); }

    // Backs a device node with a fresh database file named "<id>.cache" holding one contact, "Dev
    // <id>" with phone "1". The node is registered under the Devices root with the id used as both
    // of its first two arguments. That single contact is why every device node shows "Total:1".
    Tree::_DBItemNode *addDevice(const QString &id, int type)
    {
        auto db = std::make_shared<LocalDb>(writeDb(id + QStringLiteral(".cache"), {person(QStringLiteral("Dev ") + id, QStringLiteral("1"))}));
        return m_window->treeModel().addDeviceNode(db, id, id, type);
    }

    // Device nodes sit under root 0 in the order addDevice registered them.
    QModelIndex deviceIndex(int row) { return m_window->treeModel().index(row, 0, m_window->treeModel().index(0, 0)); }

    // Snapshot of ten actions' enabled flags. The short keys match those in only(), so the two
    // maps compare key by key and a failing QCOMPARE shows exactly which flag differs.
    QMap<QString, bool> enabledState()
    {
        const MainWindow::KeptActions a = actions();
        return {{QStringLiteral("backup"), a.backup->isEnabled()}, {QStringLiteral("i2a"), a.i2a->isEnabled()},
                {QStringLiteral("a2a"), a.a2a->isEnabled()},       {QStringLiteral("db2a"), a.db2a->isEnabled()},
                {QStringLiteral("export"), a.exportContacts->isEnabled()}, {QStringLiteral("print"), a.print->isEnabled()},
                {QStringLiteral("new"), a.newContact->isEnabled()}, {QStringLiteral("delete"), a.del->isEnabled()},
                {QStringLiteral("import"), a.import->isEnabled()}, {QStringLiteral("itunes"), a.iTunes->isEnabled()}};
    }

    // Builds the expected map with all ten keys, each true only if listed in `on`; names not among
    // the ten are ignored. For example, only({"import", "itunes"}) yields those two true and eight
    // false.
    static QMap<QString, bool> only(const QStringList &on)
    {
        QMap<QString, bool> m;
        for (const char *k : {"backup", "i2a", "a2a", "db2a", "export", "print", "new", "delete", "import", "itunes"})
            m.insert(QLatin1String(k), on.contains(QLatin1String(k)));
        return m;
    }

private slots:
    // Runs once before all tests. Without the loaded translator, texts would not match the English
    // strings compared below, and noRawKeysAnywhere would find untranslated keys.
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        // A new data home per test isolates the files one test writes from the next.
        m_home = std::make_unique<ScopedDataHome>();
        // Called after the home changes so that folder paths are worked out again against the new
        // home.
        resetDataRootCache();
        // The three names exercise the list's order rules: a lower-case first letter ("ann lee"),
        // an accented letter ("Zoë") and a phone number with punctuation ("555-0100"). Two
        // contacts carry groups, so the database node gets two group children.
        writeDb(QStringLiteral("Family.db"),
                {person(QStringLiteral("Zoë Adler"), QStringLiteral("+49 1"), QStringLiteral("Kids")),
                 person(QStringLiteral("Bob Brown"), QStringLiteral("555-0100"), QStringLiteral("Work")),
                 person(QStringLiteral("ann lee"), QStringLiteral("777"))});
        m_window = std::make_unique<MainWindow>(nullptr, false);
        // Context menu builders are called directly in these tests and read back through
        // lastContextMenu, so this keeps them from being shown.
        m_window->setContextMenusShown(false);
        // The testers are parented to the window and die with it. Any inconsistent signal from
        // either model fails the running test.
        new QAbstractItemModelTester(&m_window->treeModel(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_window.get());
        new QAbstractItemModelTester(&m_window->contactsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest, m_window.get());
    }

    void cleanup()
    {
        // The window goes first so it releases its databases before the folder holding them is
        // removed with the home.
        m_window.reset();
        m_home.reset();
    }

    // Just after start-up the local root lists only the seed file, no node is selected, and only
    // the import commands are enabled.
    void startsWithTheFolderDatabasesAndNothingSelected()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Quillmarten Contact Porter"));
        // One child under the local root: the seed file alone.
        QCOMPARE(m_window->treeModel().rowCount(m_window->treeModel().index(1, 0)), 1);
        QCOMPARE(localDbIndex(0).data().toString(), QStringLiteral("Family.db"));
        QCOMPARE(enabledState(), only({QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:0"));
        QVERIFY(ui().lbDisplayKeyword->isHidden());
        QCOMPARE(m_window->contactsModel().rowCount(), 0);
    }

    // Lists a database first so that the later empty list proves selecting the Devices root clears
    // it, rather than never filling it.
    void selectingARootListsNothing()
    {
        select(localDbIndex(0));
        QCOMPARE(m_window->contactsModel().rowCount(), 3);
        select(m_window->treeModel().index(0, 0));
        QCOMPARE(enabledState(), only({QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(m_window->contactsModel().rowCount(), 0);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:0"));
    }

    // Selecting a database node enables the local commands, fills the list with all three contacts
    // and leaves no contact row selected.
    void localDatabaseSelection()
    {
        select(localDbIndex(0));
        QCOMPARE(enabledState(), only({QStringLiteral("export"), QStringLiteral("print"), QStringLiteral("new"),
                                       QStringLiteral("delete"), QStringLiteral("import"), QStringLiteral("itunes")}));
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:3"));
        // In the reader's order: case ignored.
        QCOMPARE(m_window->contactsModel().index(0, 0).data().toString(), QStringLiteral("ann lee"));
        QCOMPARE(m_window->contactsModel().index(1, 0).data().toString(), QStringLiteral("Bob Brown"));
        QCOMPARE(m_window->contactsModel().index(1, 1).data().toString(), QStringLiteral("555-0100"));
        QVERIFY(!ui().treeContacts->selectionModel()->hasSelection());

        // Groups are loaded under the node on first selection, once.
        const QModelIndex db = localDbIndex(0);
        // Two groups, Kids and Work, from the seed contacts' group entities; "ann lee" has none.
        QCOMPARE(m_window->treeModel().rowCount(db), 2);
        QCOMPARE(m_window->treeModel().index(0, 0, db).data().toString(), QStringLiteral("Kids"));
        {
            // Adds a group straight into the file, bypassing the window. Selecting another node
            // and then this one again must not reload the groups, so the count stays 2.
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
        // The window's current selection carries the group node, and its groupId must equal that
        // group's own id.
        QCOMPARE(m_window->currentTreeSelection().groupId(), m_window->currentTreeSelection().groupNode->group().id());
    }

    // Each row gives how many Android devices to attach, whether an iPhone is attached, which node
    // to select, and the action keys expected to be enabled.
    void enablingFollowsAndroidCount_data()
    {
        QTest::addColumn<int>("androids");
        QTest::addColumn<bool>("iosAttached");
        QTest::addColumn<QString>("node"); // which node gets selected
        QTest::addColumn<QStringList>("enabled");
        // Import and iTunes are on whatever is selected; each row's list grows from this base.
        const QStringList always{QStringLiteral("import"), QStringLiteral("itunes")};
        const QStringList localOn = always + QStringList{QStringLiteral("export"), QStringLiteral("print"),
                                                         QStringLiteral("new"), QStringLiteral("delete")};
        // An Android node enables the local commands plus backup. An iPhone node adds backup,
        // export and print but neither new nor delete.
        const QStringList androidOn = localOn + QStringList{QStringLiteral("backup")};
        const QStringList iosOn = always + QStringList{QStringLiteral("backup"), QStringLiteral("export"), QStringLiteral("print")};
        QTest::newRow("local, no phone") << 0 << false << QStringLiteral("local") << localOn;
        // db2a turns on once one Android device is attached while a local database is selected.
        QTest::newRow("local, one android") << 1 << false << QStringLiteral("local") << localOn + QStringList{QStringLiteral("db2a")};
        QTest::newRow("android, alone") << 1 << false << QStringLiteral("android") << androidOn;
        // a2a needs a second Android to copy to, so it is off with one device and on with two.
        QTest::newRow("android, two") << 2 << false << QStringLiteral("android") << androidOn + QStringList{QStringLiteral("a2a")};
        QTest::newRow("iphone, no android") << 0 << true << QStringLiteral("ios") << iosOn;
        // i2a needs an iPhone selected plus at least one Android.
        QTest::newRow("iphone, one android") << 1 << true << QStringLiteral("ios") << iosOn + QStringList{QStringLiteral("i2a")};
    }

    // The iPhone is added before any Android, so it takes device row 0 and the first Android moves
    // to row 1 when an iPhone is present.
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
        // Confirms the tree counts only Android nodes: in the "iphone, one android" row the iPhone
        // does not raise the count above 1.
        QCOMPARE(m_window->treeModel().deviceCount(Tree::DEVICE_ANDROID), androids);
        if (node == QLatin1String("local"))
            select(localDbIndex(0));
        else if (node == QLatin1String("ios"))
            select(deviceIndex(0));
        else
            select(deviceIndex(iosAttached ? 1 : 0));
        QCOMPARE(enabledState(), only(enabled));
        // A local node lists the three seed contacts; any device node lists the single contact
        // that addDevice wrote.
        QCOMPARE(ui().lbTotal->text(), node == QLatin1String("local") ? QStringLiteral("Total:3") : QStringLiteral("Total:1"));
    }

    // iPhone contacts can be viewed, exported and printed but not edited. Double-clicking opens no
    // editor box, and the context menu offers no edit or delete entries.
    void iphoneContactsAreReadOnly()
    {
        addDevice(QStringLiteral("ios-1"), Tree::DEVICE_IOS);
        select(deviceIndex(0));
        ui().treeContacts->setCurrentIndex(m_window->contactsModel().rowIndex(0));
        ModalBoxWatcher boxes;
        // ModalBoxWatcher records any modal box opened during the call; an empty record shows that
        // the double click did nothing.
        m_window->onContactsTreeItemDoubleClicked(m_window->contactsModel().rowIndex(0));
        QVERIFY(boxes.seen().isEmpty()); // nothing happened
        m_window->contactCreateContextMenu();
        QVERIFY(m_window->lastContextMenu());
        const QStringList texts = actionTexts(m_window->lastContextMenu());
        // The iPhone-to-Android entry is off because no Android device is attached in this test.
        QCOMPARE(texts, (QStringList{QStringLiteral("Backup selected contacts"),
                                     QStringLiteral("Transfer selected contacts from iPhone to Android [off]"),
                                     QStringLiteral("-"), QStringLiteral("Export selected contacts"),
                                     QStringLiteral("Print selected contacts")}));
    }

    // Checks the context menu for each kind of node and for contact selections of one and two
    // rows.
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
        // Restore is off because no Android device is attached yet.
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Restore Contacts to Android [off]"), QStringLiteral("-"),
                              QStringLiteral("Export Contacts to File"), QStringLiteral("Print Contacts"),
                              QStringLiteral("Add Contact"), QStringLiteral("Delete Local Database")}));
        // Child row 0 of the database is the Kids group; its menu ends with Delete Contact.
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
        // Editing takes exactly one contact, so with two rows selected the entry is shown but off.
        QVERIFY(actionTexts(m_window->lastContextMenu()).contains(QStringLiteral("Edit Contact [off]")));
        QCOMPARE(m_window->selectedContacts().size(), 2);
        // An Android device node itself offers to disconnect it.
        addDevice(QStringLiteral("serial-1"), Tree::DEVICE_ANDROID);
        select(deviceIndex(0));
        m_window->treeCreateContextMenu();
        // With one Android, "Android to Android" is off for want of a second device, and the
        // device node adds Disconnect Device after a separator.
        QCOMPARE(actionTexts(m_window->lastContextMenu()),
                 (QStringList{QStringLiteral("Backup Contacts"), QStringLiteral("Android to Android [off]"),
                              QStringLiteral("-"), QStringLiteral("Export Contacts to File"),
                              QStringLiteral("Print Contacts"), QStringLiteral("Add Contact"),
                              QStringLiteral("Delete Contact"), QStringLiteral("-"), QStringLiteral("Disconnect Device")}));
    }

    void search_data()
    {
        // What is typed into the search box before Return.
        QTest::addColumn<QString>("typed");
        // The contact names expected in the list, in order.
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("label");       // empty: hidden
        QTest::addColumn<QString>("placeholder"); // what the empty list says; empty: nothing
        // A keyword of spaces alone counts as no keyword: every contact shows and the keyword
        // label stays hidden.
        QTest::newRow("blank lists everything, in the reader's order")
            << QStringLiteral("   ")
            << QStringList{QStringLiteral("ann lee"), QStringLiteral("Bob Brown"), QStringLiteral("Zoë Adler")}
            << QString() << QString();
        // The keyword is trimmed before use, so " 555 " shows as "Keyword:555" and matches Bob
        // Brown's "555-0100".
        QTest::newRow("keyword") << QStringLiteral(" 555 ") << QStringList{QStringLiteral("Bob Brown")}
                                 << QStringLiteral("Keyword:555") << QString();
        // "ZOE" finds "Zoë Adler": upper case matches lower case and "e" matches "ë".
        QTest::newRow("accents and case ignored") << QStringLiteral("ZOE") << QStringList{QStringLiteral("Zoë Adler")}
                                                  << QStringLiteral("Keyword:ZOE") << QString();
        // Digits typed without the hyphen still match "555-0100", so the number is compared with
        // its punctuation removed.
        QTest::newRow("number without its punctuation") << QStringLiteral("5550100")
                                                        << QStringList{QStringLiteral("Bob Brown")}
                                                        << QStringLiteral("Keyword:5550100") << QString();
        // No match leaves an empty list, and the placeholder quotes the keyword between curly
        // quotation marks.
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList{} << QStringLiteral("Keyword:zzz")
                                  << QStringLiteral("No contact matches \u201czzz\u201d.");
    }

    // Types the row's keyword, presses Return and checks the list, the total, the keyword label
    // and the placeholder.
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        QFETCH(QString, label);
        QFETCH(QString, placeholder);
        select(localDbIndex(0));
        ui().txtKeyword->setText(typed);
        // Return in the search box starts the search; setting the text alone is not enough for a
        // non-empty keyword.
        QTest::keyClick(ui().txtKeyword, Qt::Key_Return);
        QStringList shown;
        for (int r = 0; r < m_window->contactsModel().rowCount(); ++r)
            shown << m_window->contactsModel().index(r, 0).data().toString();
        QCOMPARE(shown, names);
        // The total follows the filtered list, e.g. "Total:1" for the single "555" match.
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:%1").arg(names.size()));
        QCOMPARE(ui().lbDisplayKeyword->isHidden(), label.isEmpty());
        if (!label.isEmpty())
            QCOMPARE(ui().lbDisplayKeyword->text(), label);
        QCOMPARE(ui().treeContacts->placeholderText(), placeholder);
        // Selecting the node again clears the search.
        select(m_window->treeModel().index(0, 0));
        select(localDbIndex(0));
        QVERIFY(ui().txtKeyword->text().isEmpty());
        QVERIFY(ui().lbDisplayKeyword->isHidden());
        QVERIFY(ui().treeContacts->placeholderText().isEmpty());
    }

    // Emptying the search box shows the whole list again at once, by its clear button or by
    // Escape; no Return needed, no keyword banner left behind.
    void clearingTheSearchShowsEverything_data()
    {
        // False empties the box in code, as its clear button would; true presses Escape in it.
        QTest::addColumn<bool>("escape");
        QTest::newRow("box emptied") << false;
        QTest::newRow("Escape") << true;
    }

    void clearingTheSearchShowsEverything()
    {
        QFETCH(bool, escape);
        select(localDbIndex(0));
        // The unfiltered count is taken first, so it can be compared once the search is cleared.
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
        // Either way the box ends up empty, and the full list must come back without pressing
        // Return.
        QVERIFY(ui().txtKeyword->text().isEmpty());
        QCOMPARE(m_window->contactsModel().rowCount(), all);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:%1").arg(all));
        QVERIFY(ui().lbDisplayKeyword->isHidden());
    }

    // Whenever the list is replaced, the contact view and the actions follow its (empty)
    // selection: a contact that is no longer listed is neither shown nor offered for saving.
    void viewFollowsTheReplacedList_data()
    {
        // "<root>" is a marker, not a keyword: that row selects the Devices root instead of
        // searching.
        QTest::addColumn<QString>("keyword");  // typed and searched; "<root>": a root selected instead
        QTest::addColumn<QString>("shownName"); // the contact shown afterwards; empty: none
        QTest::addColumn<bool>("commandsOn");   // export, print and delete
        QTest::newRow("search without hits") << QStringLiteral("zzz") << QString() << false;
        QTest::newRow("search with a hit") << QStringLiteral("555") << QStringLiteral("Bob Brown") << true;
        QTest::newRow("root selected") << QStringLiteral("<root>") << QString() << false;
    }

    // A contact shown in the details pane must disappear when the list is replaced by a search or
    // by another node's selection. The commands must then follow whatever remains selected.
    void viewFollowsTheReplacedList()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, shownName);
        QFETCH(bool, commandsOn);
        // Collects every label in the details pane that is visible and not empty, joined by '|',
        // so a failing check prints exactly what was still on screen.
        const auto shownNames = [this] {
            QStringList names;
            for (const QLabel *label : ui().wdContactInfo->findChildren<QLabel *>())
                if (label->isVisibleTo(ui().wdContactInfo) && !label->text().isEmpty())
                    names << label->text();
            return names.join(u'|');
        };
        select(localDbIndex(0));
        // "ann lee" has no phone with 555 and is listed first.
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(ui().wdContactInfo->contact().fullName(), QStringLiteral("ann lee"));
        QVERIFY(shownNames().contains(QStringLiteral("ann lee")));

        if (keyword == QLatin1String("<root>")) {
            select(m_window->treeModel().index(0, 0));
        } else {
            ui().txtKeyword->setText(keyword);
            QTest::keyClick(ui().txtKeyword, Qt::Key_Return);
        }
        // The old contact must be gone after a search or root selection, even if the new list is
        // empty.
        QVERIFY2(!shownNames().contains(QStringLiteral("ann lee")), qPrintable(shownNames()));
        QCOMPARE(ui().wdContactInfo->contact().fullName(), shownName);
        if (shownName.isEmpty()) {
            // An id of 0 means the pane holds no contact, and no row stays selected.
            QCOMPARE(ui().wdContactInfo->contact().id(), 0);
            QVERIFY(!ui().treeContacts->selectionModel()->hasSelection());
        } else {
            QVERIFY(shownNames().contains(shownName));
        }
        // A "555" search keeps Bob Brown selected and shown, so export, print and delete stay on;
        // with no hit or a root they go off. Import stays on in all rows.
        QCOMPARE(actions().exportContacts->isEnabled(), commandsOn);
        QCOMPARE(actions().print->isEnabled(), commandsOn);
        QCOMPARE(actions().del->isEnabled(), commandsOn);
        QCOMPARE(actions().import->isEnabled(), true);

        // Ending the search gives the node's commands back.
        if (keyword != QLatin1String("<root>")) {
            // Clearing the box restores all three contacts and the database node's commands.
            ui().txtKeyword->clear();
            QCOMPARE(m_window->contactsModel().rowCount(), 3);
            QVERIFY(actions().exportContacts->isEnabled());
            QVERIFY(actions().del->isEnabled());
        }
    }

    // Selecting another node while a search shows ends the search and lists the node once.
    void otherNodeDuringASearchIsListedOnce()
    {
        // Writes a second file and rebuilds the window, because the window lists the folder only
        // when constructed.
        writeDb(QStringLiteral("Work.db"), {person(QStringLiteral("Cy"), QStringLiteral("555"))});
        m_window = std::make_unique<MainWindow>(nullptr, false);
        select(localDbIndex(0));
        ui().txtKeyword->setText(QStringLiteral("555"));
        QTest::keyClick(ui().txtKeyword, Qt::Key_Return);
        QVERIFY(!ui().lbDisplayKeyword->isHidden());
        // The spy starts after the search, so only resets caused by switching to the other file
        // are counted.
        QSignalSpy resets(&m_window->contactsModel(), &QAbstractItemModel::modelReset);
        select(localDbIndex(1));
        // Exactly one reset means the other file was listed once, not listed filtered and then
        // relisted after clearing the search.
        QCOMPARE(resets.size(), 1);
        QVERIFY(ui().txtKeyword->text().isEmpty());
        QVERIFY(ui().lbDisplayKeyword->isHidden());
        // Whatever the second node holds, the total label must agree with the list's row count.
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:%1").arg(m_window->contactsModel().rowCount()));
    }

    void selectingAContactShowsIt()
    {
        select(localDbIndex(0));
        // Row 2 is "Zoë Adler" in the list's order of ann lee, Bob Brown, Zoë Adler.
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(2),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bool found = false;
        for (const QLabel *label : ui().wdContactInfo->findChildren<QLabel *>())
            found = found || label->text().contains(QStringLiteral("Zoë Adler"));
        QVERIFY(found);
    }

    // At 800 pixels wide, the three panes split 220, 290 and 290. The contact list's four columns
    // get 106, 53, 53 and 53 pixels.
    void resizeSplitsThePanes()
    {
        m_window->show();
        // The window must be exposed before sizes apply; a hidden window's widgets do not lay out
        // to their final sizes.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->resize(800, 600);
        // QTRY_COMPARE waits until the window manager has applied the resize.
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

    // A file of 2048 'x' bytes is not a database. Selecting it must raise exactly one box saying
    // so, drop the selection and leave the file untouched.
    void brokenDatabaseIsReportedAndDeselected()
    {
        QFile broken(localDbFolder().filePath(QStringLiteral("Broken.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(2048, 'x'));
        broken.close();
        // A new window is built so the broken file is listed; it was written after init's window
        // had read the folder.
        m_window = std::make_unique<MainWindow>(nullptr, false);
        const QModelIndex brokenIndex = localDbIndex(QStringLiteral("Broken.db"));
        QVERIFY(brokenIndex.isValid());
        ModalBoxWatcher boxes;
        m_window->ui().treeMain->setCurrentIndex(brokenIndex);
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("not a database")),
                 qPrintable(boxes.seen().first().text));
        // Selection is cleared rather than left on a node that cannot be shown.
        QVERIFY(!m_window->ui().treeMain->selectionModel()->hasSelection());
        QCOMPARE(broken.size(), 2048); // the file is left alone
    }

    // Every toolbar button names its command when the pointer rests on it: the buttons show
    // icons only.
    void toolbarButtonsNameTheirCommand_data()
    {
        // Each row's name is also the command's text, so a failing row names the button directly.
        QTest::addColumn<QString>("text");
        for (const char *text : {"Backup Contacts", "iPhone to Android", "Android to Android",
                                 "Restore Contacts to Android", "Export Contacts to File", "Print Contacts",
                                 "Add Contact", "Import from File", "Import from iTunes", "Delete Contact"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }

    // For each command this finds its toolbar action by text, checks that the button's tooltip
    // equals the text, and sends a tooltip event to the button to check what actually appears.
    void toolbarButtonsNameTheirCommand()
    {
        QFETCH(QString, text);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QAction *action = nullptr;
        // The loop keeps the last action whose text matches; the toolbar's commands have distinct
        // texts, so one is found.
        for (QAction *a : ui().toolBar->actions())
            if (a->text() == text)
                action = a;
        QVERIFY(action);
        QWidget *button = ui().toolBar->widgetForAction(action);
        QVERIFY(button);
        QCOMPARE(button->toolTip(), text);
        // A ToolTip help event at (5, 5) inside the button is how Qt asks a widget to show its
        // tooltip, so no real pointer is needed.
        QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(button, &hover);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), text);
        // Hidden again so the next row's check does not see this row's tooltip.
        QToolTip::hideText();
    }

    // When no browser or file manager takes a page or folder, a box shows its address or path,
    // selectable so it can be copied, instead of nothing happening. The offscreen platform
    // opens nothing, as a desktop without a browser.
    void unopenedPagesAndFoldersAreShown_data()
    {
        // Which command or link is triggered.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown"); // part of the box's text
        // The folder's path is known only when the test runs, so the empty value is replaced in
        // the test body.
        QTest::newRow("Open Database Folder") << QStringLiteral("folder") << QString(); // the folder's path
        QTest::newRow("Help") << QStringLiteral("help") << QStringLiteral("https://quillmarten.example/help.html");
        QTest::newRow("Feedback") << QStringLiteral("feedback") << QStringLiteral("https://quillmarten.example/support.html");
        QTest::newRow("Check update") << QStringLiteral("update") << QStringLiteral("https://quillmarten.example/sms_check_update.php?pid=");
        QTest::newRow("status-bar link") << QStringLiteral("link") << QStringLiteral("https://quillmarten.example");
        QTest::newRow("About box link") << QStringLiteral("about") << QStringLiteral("https://quillmarten.example");
    }

    // Triggers each command or link and expects exactly one box whose text holds the address or
    // path. The box must allow selecting its text with the mouse and carry the frameless window
    // hint.
    void unopenedPagesAndFoldersAreShown()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        if (shown.isEmpty())
            shown = QDir::toNativeSeparators(localDbFolder().absolutePath());
        // The watcher answers Ok and runs the probe while the box is open. The probe passes only
        // if the active modal widget is a QMessageBox whose text can be selected by mouse; the
        // result is read back as seen().probe.
        ModalBoxWatcher boxes(QMessageBox::Ok, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            return box && box->textInteractionFlags().testFlag(Qt::TextSelectableByMouse);
        });
        if (command == QLatin1String("folder"))
            m_window->miOpenFolder();
        else if (command == QLatin1String("help"))
            m_window->miHelpHelp();
        else if (command == QLatin1String("feedback"))
            m_window->miHelpFeedback();
        else if (command == QLatin1String("update"))
            m_window->miToolsCheckForUpdate();
        else if (command == QLatin1String("about")) {
            // The About box is built directly; its home page label is found by object name.
            AboutUsForm about(m_window.get());
            QLabel *link = about.findChild<QLabel *>(QStringLiteral("lbHomePage"));
            QVERIFY(link);
            QVERIFY(!link->openExternalLinks()); // else Qt opens it, silently when nothing can
            // Emitting linkActivated stands for a click on the link and reaches the window's own
            // handler.
            emit link->linkActivated(QStringLiteral("https://quillmarten.example"));
        } else
            emit m_window->findChild<QLabel *>(QStringLiteral("lbStatusLink"))->linkActivated(QStringLiteral("https://quillmarten.example"));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(shown), qPrintable(boxes.seen().first().text));
        QVERIFY(boxes.seen().first().probe); // the address can be selected and copied
        // The frameless hint is checked on the box's recorded window flags.
        QVERIFY(boxes.seen().first().flags.testFlag(Qt::FramelessWindowHint));
    }

    // The display texts of the local root's children, in the tree's current order; used to see
    // what a refresh kept, added or dropped.
    QStringList localDbNames()
    {
        QStringList names;
        const QModelIndex root = m_window->treeModel().index(1, 0);
        for (int r = 0; r < m_window->treeModel().rowCount(root); ++r)
            names << m_window->treeModel().index(r, 0, root).data().toString();
        return names;
    }

    // Shows the window and waits until it is active, since shortcuts and key clicks aimed at the
    // window reach it only then.
    void showActive()
    {
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    // F5, or its File menu entry, lists the folder again: new files appear, deleted ones go,
    // the others keep their node.
    void refreshRelistsTheDatabaseFolder()
    {
        showActive();
        QAction *entry = nullptr;
        for (QAction *a : m_window->findChildren<QAction *>())
            if (a->text() == QLatin1String("Refresh Database List"))
                entry = a;
        QVERIFY(entry);
        QCOMPARE(entry->shortcut(), QKeySequence(Qt::Key_F5));
        // Holds the existing node's pointer so the check after refresh can prove the node was kept
        // rather than rebuilt.
        Tree::_ItemNode *family = m_window->treeModel().localDbRoot()->child(0);
        writeDb(QStringLiteral("Later.db"), {person(QStringLiteral("Cy"), QStringLiteral("1"))});
        // F5 sent to the window must trigger the same entry as its File menu item.
        QTest::keyClick(m_window.get(), Qt::Key_F5);
        QCOMPARE(localDbNames(), (QStringList{QStringLiteral("Family.db"), QStringLiteral("Later.db")}));
        QCOMPARE(m_window->treeModel().localDbRoot()->child(0), family); // kept, not rebuilt
        // The new file's contact count arrives later than the node itself, hence the waiting
        // comparison.
        QTRY_COMPARE(localDbIndex(1).data(Tree::ContactCountRole).toInt(), 1);
        // Removing Family.db from disk must drop its node on the next refresh, leaving only
        // Later.db.
        QVERIFY(QFile::remove(localDbFolder().filePath(QStringLiteral("Family.db"))));
        entry->trigger();
        QCOMPARE(localDbNames(), QStringList{QStringLiteral("Later.db")});
        // A second refresh with nothing changed must leave the list as it is.
        entry->trigger(); // nothing new: nothing changes
        QCOMPARE(localDbNames(), QStringList{QStringLiteral("Later.db")});
    }

    // The keys people expect: Ctrl+F searches, Delete deletes what is selected after the
    // command's question, Ctrl+Q quits, Alt and a menu's letter open it even from the search box.
    void keys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Ctrl+F") << QStringLiteral("Ctrl+F");
        QTest::newRow("Delete, answered No") << QStringLiteral("Delete/No");
        QTest::newRow("Delete, answered Yes") << QStringLiteral("Delete/Yes");
        QTest::newRow("Ctrl+Q") << QStringLiteral("Ctrl+Q");
        QTest::newRow("Alt+F in the search box") << QStringLiteral("Alt+F");
        QTest::newRow("Alt+H in the search box") << QStringLiteral("Alt+H");
    }

    // Each row starts with the window active, Family.db selected and "ann lee" current in the
    // focused contact list.
    void keys()
    {
        QFETCH(QString, keys);
        showActive();
        select(localDbIndex(0));
        ui().treeContacts->setFocus();
        ui().treeContacts->setCurrentIndex(m_window->contactsModel().rowIndex(0)); // ann lee
        if (keys == QLatin1String("Ctrl+F")) {
            ui().txtKeyword->setText(QStringLiteral("old"));
            // Ctrl+F pressed in the contact list moves focus to the search box and selects its
            // existing text, so typing replaces the old keyword.
            QTest::keyClick(ui().treeContacts, Qt::Key_F, Qt::ControlModifier);
            QVERIFY(ui().txtKeyword->hasFocus());
            QCOMPARE(ui().txtKeyword->selectedText(), QStringLiteral("old"));
        } else if (keys.startsWith(QLatin1String("Delete"))) {
            const bool yes = keys.endsWith(QLatin1String("Yes"));
            // The watcher answers the question box with Yes or No, depending on the row name.
            ModalBoxWatcher boxes(yes ? QMessageBox::Yes : QMessageBox::No);
            QTest::keyClick(ui().treeContacts, Qt::Key_Delete);
            QVERIFY(!boxes.seen().isEmpty());
            QCOMPARE(boxes.seen().first().text, QStringLiteral("Confirm to delete selected contacts?"));
            LocalDb direct(localDbFolder().filePath(QStringLiteral("Family.db")));
            // The file is read directly, so Yes must remove "ann lee" on disk (3 to 2), not just
            // from the list; No leaves all 3.
            QCOMPARE(direct.countContacts(0), yes ? 2 : 3);
            QCOMPARE(m_window->contactsModel().rowCount(), yes ? 2 : 3);
            // The tree's count follows the deletion later, so it is polled.
            QTRY_COMPARE(localDbIndex(0).data(Tree::ContactCountRole).toInt(), yes ? 2 : 3);
        } else if (keys == QLatin1String("Ctrl+Q")) {
            QTest::keyClick(ui().treeContacts, Qt::Key_Q, Qt::ControlModifier);
            // Ctrl+Q closes the window; QTRY_VERIFY waits for it to be hidden.
            QTRY_VERIFY(!m_window->isVisible());
        } else {
            // The row name ends in F or H, which picks the menu's letter.
            const Qt::Key key = keys.endsWith(u'F') ? Qt::Key_F : Qt::Key_H;
            ui().txtKeyword->setFocus();
            ui().txtKeyword->setText(QStringLiteral("ann"));
            QTest::keyClick(ui().txtKeyword, key, Qt::AltModifier);
            // The text is unchanged, so Alt plus the letter was not typed into the box but went to
            // the menu bar.
            QCOMPARE(ui().txtKeyword->text(), QStringLiteral("ann"));
            QTRY_VERIFY(QApplication::activePopupWidget());
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(menu);
            // The File or Help menu opens as the active popup; its title keeps the ampersand that
            // marks the letter.
            QCOMPARE(menu->title(), key == Qt::Key_F ? QStringLiteral("&File") : QStringLiteral("&Help"));
            menu->close();
        }
    }

    // The window comes back as the user left it: size, panes and columns. The panes and
    // columns apply at the width they were left at; any later resize follows the window's rule.
    void layoutIsRemembered()
    {
        // After a resize to 900 wide, the splitter is set to 160 + 420 + 318 = 898, which with its
        // two 1-pixel handles fills 900. Those sizes must come back in a new window built after
        // this one is closed.
        showActive();
        m_window->resize(900, 600);
        QTRY_COMPARE(m_window->width(), 900);
        ui().splitter->setSizes({160, 420, 318});
        ui().treeContacts->header()->resizeSection(0, 190);
        const QList<int> left = ui().splitter->sizes();
        // Closing the window is what saves its layout for the next window to read.
        m_window->close();

        m_window = std::make_unique<MainWindow>(nullptr, false);
        QCOMPARE(m_window->size(), QSize(900, 600));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // The saved pane sizes apply after show, so they are polled.
        QTRY_COMPARE(ui().splitter->sizes(), left);
        QCOMPARE(ui().treeContacts->header()->sectionSize(0), 190);

        m_window->resize(1000, 600);
        QTRY_COMPARE(m_window->width(), 1000);
        // A later resize to 1000 wide follows the window's layout rule instead of the saved sizes:
        // the first pane goes back to 220.
        QTRY_COMPARE(ui().splitter->sizes().value(0), 220);
    }

    // However small the window is made, it keeps a size at which nothing overlaps: every pane
    // at least its minimum, every toolbar button shown.
    void minimumSizeKeepsEverythingApart()
    {
        // Asking for 300 by 200 must leave the window at least 760 by 480. Each pane keeps its
        // minimum size hint and each toolbar button stays visible.
        showActive();
        m_window->resize(300, 200);
        QTRY_VERIFY(m_window->width() >= 760);
        QVERIFY(m_window->height() >= 480);
        for (int i = 0; i < ui().splitter->count(); ++i) {
            QWidget *pane = ui().splitter->widget(i);
            QVERIFY2(pane->width() >= pane->minimumSizeHint().width(), qPrintable(pane->objectName()));
        }
        // The details pane has its own minimum width, checked apart from its size hint.
        QVERIFY(ui().wdContactInfo->width() >= ContactDisplayer::MinimumWidth);
        // Separators have no button to check, so they are skipped.
        for (QAction *a : ui().toolBar->actions())
            if (!a->isSeparator())
                QVERIFY2(ui().toolBar->widgetForAction(a)->isVisible(), qPrintable(a->text()));
    }

    // Without phones the Devices node says how to attach one; counts stand beside databases
    // and groups and follow changes.
    void treeHintAndCounts()
    {
        // Checks the hint shown under an empty Devices root and the contact counts beside
        // databases and groups, including how they change on device, contact and file changes.
        Tree &tree = m_window->treeModel();
        const QModelIndex devices = tree.index(0, 0);
        const QString hint = devices.data(Tree::HintRole).toString();
        QVERIFY2(hint.contains(QStringLiteral("USB")) && hint.contains(QStringLiteral("Connect Android Phone via WiFi")),
                 qPrintable(hint));
        // The local root never carries a hint, so its hint data is invalid.
        QVERIFY(!tree.index(1, 0).data(Tree::HintRole).isValid());
        QStyleOptionViewItem option;
        option.initFrom(ui().treeMain);
        option.widget = ui().treeMain;
        QAbstractItemDelegate *delegate = ui().treeMain->itemDelegate();
        // The delegate gives the Devices row more height than the local root because it draws the
        // hint text below the name.
        QVERIFY(delegate->sizeHint(option, devices).height() > delegate->sizeHint(option, tree.index(1, 0)).height());
        QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
        addDevice(QStringLiteral("serial-1"), Tree::DEVICE_ANDROID);
        QVERIFY(!devices.data(Tree::HintRole).isValid());
        // Adding a device removes the hint, and a dataChanged signal must tell the view to measure
        // the root's height again.
        QVERIFY(!changed.isEmpty()); // the view re-reads the root's height
        tree.removeDeviceNode(QStringLiteral("serial-1"));
        // Removing the only device brings back the same hint text.
        QCOMPARE(devices.data(Tree::HintRole).toString(), hint);

        // Counted at start-up, before the database is first selected.
        QTRY_COMPARE(localDbIndex(0).data(Tree::ContactCountRole).toInt(), 3);
        // countText formats the count in parentheses beside the name, e.g. 3 gives "(3)".
        QCOMPARE(TreeItemDelegate::countText(localDbIndex(0)), QStringLiteral("(3)"));
        select(localDbIndex(0));
        const QModelIndex kids = tree.index(0, 0, localDbIndex(0));
        QCOMPARE(kids.data().toString(), QStringLiteral("Kids"));
        // Kids and Work each have one member, so each group shows 1.
        QTRY_COMPARE(kids.data(Tree::ContactCountRole).toInt(), 1);
        QCOMPARE(tree.index(1, 0, localDbIndex(0)).data(Tree::ContactCountRole).toInt(), 1);
        // Deleting a contact updates the database's count.
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Answers Yes to the deletion question, so row 0, "ann lee", is removed and the database
        // count drops from 3 to 2.
        ModalBoxWatcher boxes(QMessageBox::Yes);
        m_window->miContactDel();
        QTRY_COMPARE(localDbIndex(0).data(Tree::ContactCountRole).toInt(), 2);
        // A database that cannot be read shows no count rather than failing the start.
        QFile broken(localDbFolder().filePath(QStringLiteral("Broken.db")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(2048, 'x'));
        broken.close();
        // The broken file is added and the window rebuilt, so the tree lists two files.
        m_window = std::make_unique<MainWindow>(nullptr, false);
        QCOMPARE(localDbNames().size(), 2);
        const int family = localDbNames().indexOf(QStringLiteral("Family.db"));
        // Family.db is counted again at start-up as 2, showing that the earlier deletion reached
        // the file.
        QTRY_COMPARE(localDbIndex(family).data(Tree::ContactCountRole).toInt(), 2);
        for (int r = 0; r < 2; ++r) {
            const QModelIndex db = localDbIndex(r);
            // Only the readable file has a count; the broken one's count data stays invalid
            // instead of stopping the start.
            QCOMPARE(db.data(Tree::ContactCountRole).isValid(), db.data().toString() != QLatin1String("Broken.db"));
        }
    }

    // A database that cannot be opened is named, with what is wrong in a person's words; it is
    // theirs to mend, so no support address; the technical text comes last.
    void unopenableDatabaseInWords_data()
    {
        // The kind of broken file, passed as an int through the table and cast back to BrokenDb in
        // the test.
        QTest::addColumn<int>("broken");
        QTest::addColumn<QString>("words");
        // Junk data and another program's file both read as "not a contact database"; a damaged
        // file gets its own words.
        QTest::newRow("not SQLite") << int(testing::BrokenDb::Junk) << QStringLiteral("it is not a contact database.");
        QTest::newRow("another program's file") << int(testing::BrokenDb::OtherProgram)
                                                << QStringLiteral("it is not a contact database.");
        QTest::newRow("damaged") << int(testing::BrokenDb::Damaged) << QStringLiteral("the file is damaged.");
    }

    // Writes a broken Notes.db, rebuilds the window to list it, and selects it. Exactly one
    // critical box must appear, naming the file and its full path and ending with a "Details:"
    // line.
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
        // The box opens with the file name in curly quotes, followed by the row's words.
        QVERIFY2(box.text.startsWith(QStringLiteral("Cannot open \u201cNotes.db\u201d: ") + words), qPrintable(box.text));
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
        // The technical details come on the last line of the text.
        QVERIFY2(box.text.split(u'\n').last().startsWith(QStringLiteral("Details: ")), qPrintable(box.text));
        // No support request and no '@' anywhere in the text, since the file is the user's to
        // repair.
        QVERIFY2(!box.text.contains(QStringLiteral("Please contact")) && !box.text.contains(u'@'), qPrintable(box.text));
        QVERIFY(!m_window->ui().treeMain->selectionModel()->hasSelection());
        // The broken file is removed so it is not left in the folder when the test ends.
        QVERIFY(QFile::remove(path));
    }

    // No action or label may show an untranslated key. Action texts are checked by the "IDS_"
    // prefix, and label texts anywhere within.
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
        // The Devices root's name also comes through the translator.
        QCOMPARE(m_window->treeModel().index(0, 0).data().toString(), QStringLiteral("Devices"));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
