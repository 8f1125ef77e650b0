// The window's commands end to end, offscreen: the modal dialogs are answered from the event
// loop, the workers run for real against local databases, an iPhone backup built on the spot
// and the simulated Android phone behind the adb stand-in.
#include "AndroidTestSupport.h"
#include "ModalDialogDriver.h"
#include "TestContacts.h"
#include "android/AdbConnector.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidLocalPort.h"
#include "android/AndroidWifiConnector.h"
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "itunes/ItunesBackupFolder.h"
#include "itunes/widgets/DataSourceSelForm.h"
#include "tests/itunes/BackupFixture.h"
#include "ui/common/ProgressForm.h"
#include "ui/contacts/ContactPhoto.h"
#include "ui/dialogs/AboutUsForm.h"
#include "ui/dialogs/LocalDbSelForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace testing;
using Tree = ItemModelMainTree;
using DbNode = Tree::_DBItemNode;

namespace {

// Runs the main window's commands from a test, answering each modal dialog through a
// ModalDialogDriver handler as soon as the dialog opens, so a command's trigger() returns only
// after its dialogs and worker are done. init() points the data folders at a fresh ScopedDataHome,
// writes a two-contact Family.db and builds a window that lists it; cleanup() tears both down.
// Helpers add iPhone nodes over cache databases and attach simulated Android phones through
// FakeAdb. Tests then check the tree, the stored names and the message-box texts the driver
// recorded. kNoPauses gives the adb connectors zero-length waits.
constexpr ConnectorPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
// Folder of test data files, taken from a build-time macro; the import tests append relative paths
// such as "/vcard/import/..." to it.
const QString kData = QStringLiteral(QCP_FILES_DATA);

// The phone calls itself `deviceName` (the name its node shows).
void nameBook(const QString &path, const QString &deviceName)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An unparsable file yields an empty object here, so the rewritten book would then hold only
    // the device key.
    QJsonObject book = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    book.insert(QStringLiteral("device"), deviceName);
    // Truncate so that a shorter rewritten document leaves no tail of the old text behind it.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(book).toJson());
}

// Builds an unsaved contact with id 0: a first-name entity holding the whole name, one phone
// entity with a fixed label, and a group entity only when group is non-empty.
Contact person(const QString &name, const QString &phone, const QString &group = QString())
{
    Contact c(0, QString(), name);
    c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, name}}));
    c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, QStringLiteral("2")}}));
    if (!group.isEmpty())
        c.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, group}}));
    return c;
}

// Converts UTF-8 literals so that data rows with non-ASCII names such as "Zoë" compare equal to
// the names read back from the databases.
QStringList sl(std::initializer_list<const char *> items)
{
    QStringList list;
    for (const char *item : items)
        list << QString::fromUtf8(item);
    return list;
}

// A 40x40 red image encoded as PNG into memory through QBuffer, giving the contact list a real
// picture that differs from the empty-contact placeholder.
QByteArray pngPhoto()
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Creates the database at path and saves every contact inside one transaction committed at the
// end; the saveContacts results are discarded. An empty list gives an empty database file.
void writeDb(const QString &path, const QList<Contact> &contacts)
{
    LocalDb db(path);
    db.create();
    LocalDb::Transaction t(db);
    for (const Contact &c : contacts)
        (void)db.saveContacts(c);
    t.commit();
}

// Full names of all summaries (group 0, empty filter) in the order listContactSummaries returns
// them; the expected lists in the tests must follow that same order.
QStringList names(LocalDb &db)
{
    QStringList list;
    for (const ContactSummary &row : db.listContactSummaries(0, QString()))
        list << row.fullName();
    return list;
}

// Answers the target-database chooser with `name` (cancels it when empty).
void answerDb(ModalDialogDriver &driver, const QString &name)
{
    // The handler runs each time a LocalDbSelForm opens while the driver lives, so one call covers
    // every chooser a command shows.
    driver.on<LocalDbSelForm>([name](LocalDbSelForm *d) {
        if (name.isEmpty()) {
            d->closeButton()->click();
            return;
        }
        d->nameBox()->setEditText(name);
        d->okButton()->click();
        // Closing here ends the dialog's modal loop; without it the command would wait on the
        // chooser indefinitely after a refused name.
        if (d->isVisible()) // refused: give up
            d->closeButton()->click();
    });
}

// Picks the chooser entry whose text is `text` (cancels when there is none); records the entries.
void answerChooser(ModalDialogDriver &driver, const QString &text, QStringList *offered = nullptr)
{
    // The entries are recorded before any choice is made, so a cancelled chooser still reports
    // what it offered.
    driver.on<DataSourceSelForm>([text, offered](DataSourceSelForm *d) {
        QStringList entries;
        for (int i = 0; i < d->deviceBox()->count(); ++i)
            entries << d->deviceBox()->itemText(i);
        if (offered)
            *offered = entries;
        // indexOf gives -1 when the text is absent, which takes the cancel branch below.
        const int index = int(entries.indexOf(text));
        if (index < 0) {
            d->closeButton()->click();
            return;
        }
        d->deviceBox()->setCurrentIndex(index);
        d->okButton()->click();
    });
}

} // namespace

// A QtTest object: each private slot is one test, run between init() and cleanup(), and the _data
// slots feed their rows to the test of the same name.
class TestMainWindowCommands final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    // Loaded once in initTestCase, so every message text compared below is the English one.
    QTranslator m_translator;
    // Rebuilt per test by init(); openClubs and the photo test replace it when a database has to
    // exist before the window lists it.
    std::unique_ptr<MainWindow> m_window;

    MainWindowUi &ui() { return m_window->ui(); }
    Tree &tree() { return m_window->treeModel(); }

    // Setting the current index of the main tree is how the commands learn their source; they read
    // it back through currentTreeSelection().
    void select(const Tree::_ItemNode *node) { ui().treeMain->setCurrentIndex(tree().indexOf(node)); }
    // The node's child of that name (a group under a database), or null.
    static const Tree::_ItemNode *childNamed(const Tree::_ItemNode *node, const QString &name)
    {
        // Searches direct children only; the first child with that name wins and null means none.
        for (int row = 0; row < node->childCount(); ++row) {
            if (node->child(row)->name() == name)
                return node->child(row);
        }
        return nullptr;
    }
    // Used after a command to see which node it revealed, such as the target database of a backup.
    DbNode *currentDbNode() { return m_window->currentTreeSelection().dbNode; }

    // Names in the tree's row order; the expected lists in the tests are written in that order.
    QStringList localDbNames()
    {
        QStringList list;
        for (int row = 0; row < tree().localDbRoot()->childCount(); ++row)
            list << tree().localDbRoot()->child(row)->name();
        return list;
    }

    // The static_cast assumes every child of the local-database root is a database node.
    DbNode *localNode(const QString &name)
    {
        for (int row = 0; row < tree().localDbRoot()->childCount(); ++row) {
            if (tree().localDbRoot()->child(row)->name() == name)
                return static_cast<DbNode *>(tree().localDbRoot()->child(row));
        }
        return nullptr;
    }

    // No device or backup is involved: the contacts go into "<udid>.cache" in the scoped home (for
    // example udid-1.cache), and a DEVICE_IOS node is added directly over that file.
    DbNode *addIphone(const QString &udid, const QString &name, const QList<Contact> &contacts)
    {
        const QString path = m_home->filePath(udid + QStringLiteral(".cache"));
        writeDb(path, contacts);
        return tree().addDeviceNode(std::make_shared<LocalDb>(path), name, udid, Tree::DEVICE_IOS);
    }

    // Reads a simulated phone calling itself `name` into the window the way an attach does.
    // Its serial is `name`, or `name` with a number when the local port the window would give
    // that serial is taken right now (other programs on this machine talk to phones too).
    DbNode *attachAndroid(androidtest::FakeAdb &adb, const QString &name, int contacts)
    {
        const QString serial = androidtest::serialWithFreePort(name);
        const QString book = bookPath(name);
        // A positive count generates that many contacts; zero writes an empty book stamped with
        // the serial.
        if (contacts > 0)
            androidtest::generateBook(book, contacts);
        else
            androidtest::writeEmptyBook(book, serial);
        // Renamed after the book is written, so the node shows `name` even when the serial has a
        // number added.
        nameBook(book, name);
        adb.addPhone(serial, book);
        // Created before the load so that any message box raised during it is answered, and its
        // text is kept for the warning below.
        ModalDialogDriver driver;
        // The loop right after expects the node to exist as soon as this call returns.
        m_window->androidDeviceIniLoad(serial, std::make_shared<AdbConnector>(serial, kNoPauses));
        // Found by device id rather than name, since only the serial is sure to be unique.
        for (int row = 0; row < tree().devicesRoot()->childCount(); ++row) {
            auto *node = static_cast<DbNode *>(tree().devicesRoot()->child(row));
            if (node->deviceId() == serial)
                return node;
        }
        // Logs the recorded box texts so a failing test shows why the phone was not read; the
        // caller's QVERIFY catches the null.
        qWarning("phone %s not read: %s", qPrintable(serial), qPrintable(driver.boxTexts().join(u'|')));
        return nullptr;
    }

    // "Clubs.db": Ann Lee and Cy Dunn in Chess, Bob Brown in Go; the window started anew to list it.
    DbNode *openClubs()
    {
        // Written before the window is rebuilt, because the window lists local databases when it
        // is constructed.
        writeDb(localDbFolder().filePath(QStringLiteral("Clubs.db")),
                {person(QStringLiteral("Ann Lee"), QStringLiteral("1"), QStringLiteral("Chess")),
                 person(QStringLiteral("Bob Brown"), QStringLiteral("2"), QStringLiteral("Go")),
                 person(QStringLiteral("Cy Dunn"), QStringLiteral("3"), QStringLiteral("Chess"))});
        // Assigning destroys the window built by init() and replaces it with one that lists
        // Clubs.db as well as Family.db.
        m_window = std::make_unique<MainWindow>(nullptr, false);
        return localNode(QStringLiteral("Clubs.db"));
    }

    // The same path attachAndroid writes the book to, so the transfer tests can read what the
    // phone received.
    QString bookPath(const QString &name) { return m_home->filePath(name + QStringLiteral(".json")); }

private slots:
    void initTestCase()
    {
        // A failure here aborts the whole run, since every text check depends on the translation.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        // A new home per test, followed by a cache reset so the data folders resolve against it
        // rather than the previous test's home.
        m_home = std::make_unique<ScopedDataHome>();
        resetDataRootCache();
        // Written before the window is built so that it appears in the tree from the start.
        writeDb(localDbFolder().filePath(QStringLiteral("Family.db")),
                {person(QStringLiteral("Ann Lee"), QStringLiteral("1")), person(QStringLiteral("Bob Brown"), QStringLiteral("2"))});
        m_window = std::make_unique<MainWindow>(nullptr, false);
        m_window->setContextMenusShown(false);
    }

    void cleanup()
    {
        // The window goes first, while the folder its databases live in still exists.
        m_window.reset();
        m_home.reset();
    }

    // Backing an iPhone up: into a new name, into the existing database, or not at all.
    void backup_data()
    {
        // answer is what the chooser receives (empty cancels it), databases is the expected tree
        // list, stored the target's names and message the one expected box.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("databases");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("message");
        // A new database takes its place among the others by name.
        QTest::newRow("new database") << "Anna backup" << sl({"Anna backup.db", "Family.db"})
                                      << sl({"Ann Lee", "Zoë Adler"})
                                      << "Successfully backup 2 contacts to Local Database.";
        // The phone's second contact shares its name with a Family.db contact and merges instead
        // of adding a row: 1 new, 1 merged, 3 names in all.
        QTest::newRow("existing database merges")
            << "Family.db" << sl({"Family.db"}) << sl({"Ann Lee", "Bob Brown", "Zoë Adler"})
            << "Successfully backup 1 contacts to Local Database;1 repeated contacts merged.";
        // Cancelling creates no database and shows no box; stored is not consulted for this row.
        QTest::newRow("chooser cancelled") << "" << sl({"Family.db"}) << QStringList() << QString();
    }

    void backup()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, databases);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        // Two contacts, only one of them in a group, so the group check below sees exactly one
        // group.
        DbNode *phone = addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"),
                                  {person(QStringLiteral("Zoë Adler"), QStringLiteral("+49 1"), QStringLiteral("Kids")),
                                   person(QStringLiteral("Ann Lee"), QStringLiteral("3"))});
        select(phone);
        // The kept backup action must be enabled for an iPhone selection before it can be
        // triggered.
        QVERIFY(m_window->keptActions().backup->isEnabled());

        ModalDialogDriver driver;
        QString proposed;
        // The proposal is read before the name is replaced, so the check below sees what the
        // window offered: "<device name>-backup.db".
        driver.on<LocalDbSelForm>([&proposed, answer](LocalDbSelForm *d) {
            proposed = d->nameBox()->currentText();
            if (answer.isEmpty()) {
                d->closeButton()->click();
                return;
            }
            d->nameBox()->setEditText(answer);
            d->okButton()->click();
        });
        m_window->keptActions().backup->trigger();

        QCOMPARE(proposed, QStringLiteral("Anna's iPhone-backup.db"));
        QCOMPARE(localDbNames(), databases);
        // One box on success, none when the chooser was cancelled.
        QCOMPARE(driver.boxTexts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (answer.isEmpty()) {
            // A cancelled backup leaves the selection on the phone.
            QCOMPARE(currentDbNode(), phone);
            return;
        }
        // The window adds ".db" to a bare name: "Anna backup" becomes "Anna backup.db";
        // "Family.db" stays as it is.
        const QString file = answer.endsWith(QLatin1String(".db")) ? answer : answer + QStringLiteral(".db");
        DbNode *target = localNode(file);
        QVERIFY(target);
        QCOMPARE(currentDbNode(), target); // revealed
        QCOMPARE(names(*target->db()), stored);
        // The group came along by name.
        QCOMPARE(target->db()->listGroups().size(), 1);
        QCOMPARE(target->db()->listGroups().first().name(), QStringLiteral("Kids"));
        QVERIFY(QFile::exists(localDbFolder().filePath(file)));
    }

    // Only the selected rows go with the contact-menu form.
    void backupOfSelectedContacts()
    {
        // Three contacts, of which only the middle row is selected below.
        DbNode *phone = addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"),
                                  {person(QStringLiteral("A One"), QStringLiteral("1")), person(QStringLiteral("B Two"), QStringLiteral("2")),
                                   person(QStringLiteral("C Three"), QStringLiteral("3"))});
        select(phone);
        // Adds row 1 of the contact list to the selection as a whole row; with the list in name
        // order this is the "B Two" contact.
        ui().treeContacts->selectionModel()->select(m_window->contactsModel().rowIndex(1),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ModalDialogDriver driver;
        answerDb(driver, QStringLiteral("picked"));
        m_window->keptActions().backup->trigger(); // miFileBackup: rows are selected
        // Only the selected contact reaches the new database.
        QCOMPARE(names(*localNode(QStringLiteral("picked.db"))->db()), QStringList{QStringLiteral("B Two")});
    }

    // A node's backup, read by the worker: a group takes its members only; a database backed up
    // into itself merges each contact with itself and doubles nothing.
    void backupOfANode_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("message");
        // "chess" becomes chess.db, which receives the two Chess members.
        QTest::newRow("a group") << "Chess" << "chess" << sl({"Ann Lee", "Cy Dunn"})
                                 << "Successfully backup 2 contacts to Local Database.";
        // Every contact meets itself: 0 new, 3 merged.
        QTest::newRow("into itself") << "" << "Clubs.db" << sl({"Ann Lee", "Bob Brown", "Cy Dunn"})
                                     << "Successfully backup 0 contacts to Local Database;3 repeated contacts merged.";
    }

    void backupOfANode()
    {
        QFETCH(QString, group);
        QFETCH(QString, answer);
        QFETCH(QStringList, stored);
        QFETCH(QString, message);
        DbNode *clubs = openClubs();
        QVERIFY(clubs);
        select(clubs); // lists the groups under the node
        if (!group.isEmpty()) {
            const Tree::_ItemNode *groupNode = childNamed(clubs, group);
            QVERIFY(groupNode);
            select(groupNode);
        }
        ModalDialogDriver driver;
        // The chooser receives `answer`; miTreeBackup then backs up whatever the tree selection
        // is, a group or the whole database.
        answerDb(driver, answer);
        m_window->miTreeBackup();

        QCOMPARE(driver.boxTexts(), QStringList{message});
        DbNode *target = localNode(answer.endsWith(QLatin1String(".db")) ? answer : answer + QStringLiteral(".db"));
        QVERIFY(target);
        QCOMPARE(names(*target->db()), stored);
        // Exactly one phone and one group per contact shows that merging into itself doubled no
        // entity.
        for (const Contact &contact : target->db()->searchContacts(0, QString())) {
            QCOMPARE(contact.entities(pim::ENTITY_PHONE).size(), 1);
            QCOMPARE(contact.entities(pim::ENTITY_GROUP).size(), 1);
        }
        QStringList groups;
        for (const ContactGroup &g : target->db()->listGroups())
            groups << g.name();
        // The whole-database row carries both groups across; a group row carries only its own.
        QCOMPARE(groups, group.isEmpty() ? sl({"Chess", "Go"}) : QStringList{group});
    }

    // A hidden name would vanish from the list at the next start: refused, nothing made.
    void hiddenNameIsRefused()
    {
        ModalDialogDriver driver;
        answerDb(driver, QStringLiteral(".hidden"));
        // Called directly with a proposal of "x"; a refused name gives a TargetDb with no node.
        const MainWindow::TargetDb target = m_window->chooseTargetDb(QStringLiteral("x"));
        QVERIFY(!target.node);
        QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("A Local Database name can't start with \".\".")});
        QCOMPARE(localDbNames(), QStringList{QStringLiteral("Family.db")});
        QVERIFY(!QFile::exists(localDbFolder().filePath(QStringLiteral(".hidden.db"))));
    }

    // A device name with a slash is proposed as it is, and refused until the user mends it.
    void slashInProposedNameIsRefused()
    {
        DbNode *phone = addIphone(QStringLiteral("udid-1"), QStringLiteral("Work/Home"), {person(QStringLiteral("A"), QStringLiteral("1"))});
        select(phone);
        ModalDialogDriver driver;
        // Both clicks run within one opening: the first tries the proposed name and is refused
        // with a box while the form stays open, the second sends the mended name.
        driver.on<LocalDbSelForm>([](LocalDbSelForm *d) {
            d->okButton()->click(); // "Work/Home-backup.db": refused
            d->nameBox()->setEditText(QStringLiteral("Work-Home"));
            d->okButton()->click();
        });
        m_window->miTreeBackup();
        // The refusal is the first box; the success box of the backup follows it.
        QCOMPARE(driver.boxTexts().first(), QStringLiteral("Invalid Local Database name(can't contain \\ / : * ? \" < > |)."));
        QCOMPARE(localDbNames(), (QStringList{QStringLiteral("Family.db"), QStringLiteral("Work-Home.db")}));
    }

    // Import of an iPhone backup, and what a failure leaves.
    void itunesImport_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("answer");
        // Such a file is not in the tree until the command meets it.
        QTest::addColumn<bool>("madeByOthers"); // the file appeared (command line) with the window open
        QTest::addColumn<QStringList>("databases");
        QTest::newRow("into a new database") << false << "Anna's iPhone-backup.db" << false
                                             << sl({"Anna's iPhone-backup.db", "Family.db"});
        // Encrypted rows are expected to fail, which exercises the clean-up of the target
        // database.
        QTest::newRow("failure into a new name leaves nothing") << true << "Anna's iPhone-backup.db" << false
                                                                << sl({"Family.db"});
        QTest::newRow("failure into an existing one keeps it") << true << "Family.db" << false
                                                               << sl({"Family.db"});
        // A file that another program made while the window was open is kept after the failure and
        // joins the list.
        QTest::newRow("failure into a file made meanwhile keeps it") << true << "Other.db" << true
                                                                    << sl({"Family.db", "Other.db"});
    }

    void itunesImport()
    {
        QFETCH(bool, encrypted);
        QFETCH(QString, answer);
        QFETCH(bool, madeByOthers);
        QFETCH(QStringList, databases);
        backupfixture::Options options;
        options.encrypted = encrypted;
        // A backup folder under the default backup root, where the iTunes command looks for
        // sources.
        const QString folder = itunes::defaultBackupRoot().filePath(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        // Three people; options.encrypted decides whether the import can succeed.
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(3), QString(), options));
        // Written after the window exists, so the window has not listed it.
        if (madeByOthers)
            writeDb(localDbFolder().filePath(answer), {});

        ModalDialogDriver driver;
        QString proposed;
        // The first entry is the only backup written above.
        driver.on<DataSourceSelForm>([](DataSourceSelForm *d) {
            d->deviceBox()->setCurrentIndex(0);
            d->okButton()->click();
        });
        driver.on<LocalDbSelForm>([&proposed, answer](LocalDbSelForm *d) {
            proposed = d->nameBox()->currentText();
            d->nameBox()->setEditText(answer);
            d->okButton()->click();
        });
        m_window->keptActions().iTunes->trigger();

        // The proposal is built from the backup's device name, the same way as for an iPhone node.
        QCOMPARE(proposed, QStringLiteral("Anna's iPhone-backup.db"));
        QCOMPARE(localDbNames(), databases);
        // The file exists exactly when the database is expected in the list: a failure removes a
        // file it created, but not one that existed already.
        QCOMPARE(QFile::exists(localDbFolder().filePath(answer)), databases.contains(answer));
        QCOMPARE(driver.boxTexts().size(), 1);
        if (!encrypted) {
            QCOMPARE(driver.boxTexts().first(), QStringLiteral("Successfully imported 3 contacts from iTunes Backup."));
            QCOMPARE(currentDbNode(), localNode(answer));
            QCOMPARE(names(*localNode(answer)->db()).size(), 3);
        } else {
            QVERIFY2(driver.boxTexts().first().startsWith(QStringLiteral("An Error Occurred")), qPrintable(driver.boxTexts().first()));
            // The untouched Family.db still holds its two contacts.
            QCOMPARE(names(*localNode(QStringLiteral("Family.db"))->db()).size(), 2);
        }
    }

    void itunesImportCancelledIntoNewNameLeavesNothing()
    {
        const QString folder = itunes::defaultBackupRoot().filePath(QStringLiteral("0123456789abcdef0123456789abcdef01234567"));
        // A large backup keeps the import running long enough for the progress form to open and be
        // cancelled.
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(20000), QString()));
        ModalDialogDriver driver;
        driver.on<DataSourceSelForm>([](DataSourceSelForm *d) {
            d->deviceBox()->setCurrentIndex(0);
            d->okButton()->click();
        });
        answerDb(driver, QStringLiteral("New one"));
        // Cancels on the progress form's first appearance.
        driver.on<ProgressForm>([](ProgressForm *form) { form->cancelButton()->click(); });
        m_window->miFromiTunes();
        // Confirms that the cancel path ran rather than the import completing first.
        QVERIFY(driver.seen().contains(QStringLiteral("ProgressForm")));
        QCOMPARE(localDbNames(), QStringList{QStringLiteral("Family.db")});
        QVERIFY(!QFile::exists(localDbFolder().filePath(QStringLiteral("New one.db"))));
    }

    // Transfers to the simulated phone: from an iPhone node, from a database, from another phone.
    void transfer_data()
    {
        // offered lists the chooser entries expected, and its last entry is the target.
        QTest::addColumn<QString>("source"); // "iphone", "db", "android"
        QTest::addColumn<int>("phones");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("iPhone to Android") << "iphone" << 1 << sl({"phone-a"});
        QTest::newRow("database to Android, two phones offered") << "db" << 2 << sl({"phone-a", "phone-b"});
        // The source phone is left out of its own chooser, leaving only the other phone.
        QTest::newRow("Android to Android offers only the other") << "android" << 2 << sl({"phone-b"});
    }

    void transfer()
    {
        QFETCH(QString, source);
        QFETCH(int, phones);
        QFETCH(QStringList, offered);
        androidtest::FakeAdb adb;
        // phone-a holds contacts only when it is the source; otherwise it starts empty, so
        // afterwards its names equal exactly what was sent.
        DbNode *phoneA = attachAndroid(adb, QStringLiteral("phone-a"), source == QStringLiteral("android") ? 4 : 0);
        QVERIFY(phoneA);
        if (phones > 1)
            QVERIFY(attachAndroid(adb, QStringLiteral("phone-b"), 0));
        QStringList sent;
        if (source == QStringLiteral("iphone")) {
            select(addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"),
                             {person(QStringLiteral("Zoë Adler"), QStringLiteral("+49 1")), person(QStringLiteral("Li Wei"), QStringLiteral("2"))}));
            // Listed in the order names() returns them from the target phone.
            sent = QStringList{QStringLiteral("Li Wei"), QStringLiteral("Zoë Adler")};
        } else if (source == QStringLiteral("db")) {
            select(localNode(QStringLiteral("Family.db")));
            sent = QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Bob Brown")};
        } else {
            select(phoneA);
            sent = names(*phoneA->db());
        }
        // The targets are phone-a, phone-b and phone-b for the three rows.
        const QString target = offered.last();

        ModalDialogDriver driver;
        QStringList shown;
        answerChooser(driver, target, &shown);
        if (source == QStringLiteral("iphone"))
            m_window->keptActions().i2a->trigger();
        else if (source == QStringLiteral("db"))
            m_window->keptActions().db2a->trigger();
        else
            m_window->keptActions().a2a->trigger();

        QCOMPARE(shown, offered);
        QCOMPARE(driver.boxTexts().size(), 1);
        // The count in the message equals the number of contacts sent.
        QCOMPARE(driver.boxTexts().first(), QStringLiteral("Successfully transferred %1 contacts to Android.").arg(sent.size()));
        DbNode *targetNode = currentDbNode();
        QVERIFY(targetNode);
        QCOMPARE(targetNode->name(), target); // the phone is revealed
        // The target started empty, so it must now hold exactly the sent contacts.
        QCOMPARE(names(*targetNode->db()), sent);
        // The phone itself got them.
        const QJsonObject book = androidtest::loadBook(bookPath(target));
        QCOMPARE(book.value(QStringLiteral("contacts")).toArray().size(), sent.size());
    }

    // A failed transfer reads the whole phone again, so its node shows what it really holds.
    void failedTransferReadsThePhoneAgain()
    {
        androidtest::FakeAdb adb;
        DbNode *phone = attachAndroid(adb, QStringLiteral("phone-a"), 3);
        QVERIFY(phone);
        const QStringList before = names(*phone->db());
        adb.setModeArgs(phone->deviceId(), QStringLiteral("restore"), {QStringLiteral("--fault"), QStringLiteral("error")});
        select(localNode(QStringLiteral("Family.db")));
        ModalDialogDriver driver;
        answerChooser(driver, QStringLiteral("phone-a"));
        m_window->miTreeDB2A();
        QCOMPARE(driver.boxTexts().size(), 1);
        QVERIFY2(driver.boxTexts().first().startsWith(QStringLiteral("An Error Occurred")), qPrintable(driver.boxTexts().first()));
        // Still one Android node: reading the phone again replaced the node rather than adding a
        // second one.
        QCOMPARE(tree().deviceCount(Tree::DEVICE_ANDROID), 1);
        // Row 0 is the only device node, since this test adds no iPhone.
        DbNode *reread = static_cast<DbNode *>(tree().devicesRoot()->child(0));
        QCOMPARE(reread->name(), QStringLiteral("phone-a"));
        QCOMPARE(names(*reread->db()), before); // the refused contacts are not shown as if sent
        // The re-read node is selected after the failure.
        QCOMPARE(currentDbNode(), reread);
    }

    // The demo's walk: a phone backed up into a new database, that database onto the Android
    // phone, exported as vCard and imported again into another database.
    void backupTransferExportImport()
    {
        androidtest::FakeAdb adb;
        QVERIFY(attachAndroid(adb, QStringLiteral("phone-a"), 0));
        select(addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"),
                         {person(QStringLiteral("Zoë Adler"), QStringLiteral("+49 1"), QStringLiteral("Kids")),
                          person(QStringLiteral("Li Wei"), QStringLiteral("2"))}));
        const QStringList both{QStringLiteral("Li Wei"), QStringLiteral("Zoë Adler")};
        {
            ModalDialogDriver driver;
            answerDb(driver, QStringLiteral("Anna"));
            m_window->keptActions().backup->trigger();
        }
        // The backup revealed its new target, which becomes the source of the transfer.
        QCOMPARE(currentDbNode(), localNode(QStringLiteral("Anna.db")));
        {
            ModalDialogDriver driver;
            answerChooser(driver, QStringLiteral("phone-a"));
            m_window->keptActions().db2a->trigger();
            QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("Successfully transferred 2 contacts to Android.")});
        }
        QCOMPARE(currentDbNode()->name(), QStringLiteral("phone-a"));
        QCOMPARE(names(*currentDbNode()->db()), both);
        QTemporaryDir dir;
        // The first picker answers file opens and the second file saves; the save returns the bare
        // name "phone" with the vCard filter, so the export writes phone.vcf, which the open
        // picker then returns to the import.
        m_window->setFilePickers(
            [&dir](QWidget *, const QString &filters, QString *selected) {
                *selected = filters.split(QStringLiteral(";;")).first();
                return dir.filePath(QStringLiteral("phone.vcf"));
            },
            [&dir](QWidget *, const QString &, const QString &filters, QString *selected) {
                *selected = filters.split(QStringLiteral(";;")).first();
                return dir.filePath(QStringLiteral("phone"));
            });
        {
            ModalDialogDriver driver;
            // Exports the current node, the phone revealed by the transfer.
            m_window->keptActions().exportContacts->trigger();
            QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("Successfully exported 2 contacts to File.")});
        }
        {
            ModalDialogDriver driver;
            answerDb(driver, QStringLiteral("Again"));
            // The import reads phone.vcf back into a new Again.db.
            m_window->keptActions().import->trigger();
        }
        QCOMPARE(currentDbNode(), localNode(QStringLiteral("Again.db")));
        // Both contacts survive the whole round through backup, phone and file.
        QCOMPARE(names(*currentDbNode()->db()), both);
    }

    // A detach while a command runs: the command ends cleanly, the node goes after it.
    void detachDuringACommandWaits()
    {
        DbNode *phone = addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"),
                                  {person(QStringLiteral("Zoë Adler"), QStringLiteral("1"))});
        select(phone);
        ModalDialogDriver driver;
        bool nodeStayedWhileRunning = false;
        driver.on<LocalDbSelForm>([this, &nodeStayedWhileRunning](LocalDbSelForm *d) {
            // The event arrives from the device thread while the chooser is up.
            QMetaObject::invokeMethod(m_window.get(), "iosDeviceDisconnected", Qt::QueuedConnection,
                                      Q_ARG(QString, QStringLiteral("udid-1")));
            // qWait spins the event loop for 50 ms so the queued disconnect is delivered while the
            // chooser is still open.
            QTest::qWait(50);
            // Still one iPhone node at this point means the removal waited for the running
            // command.
            nodeStayedWhileRunning = tree().deviceCount(Tree::DEVICE_IOS) == 1;
            d->nameBox()->setEditText(QStringLiteral("saved"));
            d->okButton()->click();
        });
        m_window->miTreeBackup();
        QVERIFY(nodeStayedWhileRunning);
        QCOMPARE(names(*localNode(QStringLiteral("saved.db"))->db()), QStringList{QStringLiteral("Zoë Adler")});
        // The command has ended before the node goes.
        QVERIFY(!m_window->commandRunning());
        // QTRY_COMPARE polls the event loop until the deferred removal takes place.
        QTRY_COMPARE(tree().deviceCount(Tree::DEVICE_IOS), 0);
    }

    // While a worker writes the shown database (an import into it), or reads it (its backup
    // into another), the list draws no picture from it.
    void photosPausedWhileAWorkerUsesTheShownDatabase_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::newRow("import writes it") << false;
        QTest::newRow("backup reads it") << true;
    }

    void photosPausedWhileAWorkerUsesTheShownDatabase()
    {
        QFETCH(bool, backup);
        Contact withPhoto = person(QStringLiteral("Ann Lee"), QStringLiteral("1"));
        withPhoto.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, pngPhoto()}}));
        // The only contact carries a photo, so row 0 draws a real picture when drawing is not
        // paused.
        writeDb(localDbFolder().filePath(QStringLiteral("Pictures.db")), {withPhoto});
        // Rebuilt so that the window lists Pictures.db.
        m_window = std::make_unique<MainWindow>(nullptr, false);
        DbNode *shown = localNode(QStringLiteral("Pictures.db"));
        select(shown);
        // The placeholder at list photo width; matching it tells that the real photo was not
        // drawn.
        const QImage empty = contactphoto::emptyContact(ItemModelContacts::PhotoWidth).toImage();
        const QModelIndex row = m_window->contactsModel().rowIndex(0);
        QVERIFY(m_window->contactsModel().summaryAt(row)->hasPhoto());

        // Only the open picker is needed; it returns a vCard data file for the import.
        m_window->setFilePickers(
            [](QWidget *, const QString &filters, QString *selected) {
                *selected = filters.split(QStringLiteral(";;")).first();
                return kData + QStringLiteral("/vcard/import/v40_basics.vcf");
            },
            {});
        ModalDialogDriver driver;
        // The backup writes a new Other.db and so only reads the shown database; the import writes
        // into Pictures.db itself.
        answerDb(driver, backup ? QStringLiteral("Other") : QStringLiteral("Pictures.db"));
        bool drawnEmptyWhileRunning = false;
        // Runs when the progress form opens, while the worker is using the database, and checks
        // what row 0 draws at that moment.
        driver.on<ProgressForm>([&](ProgressForm *) {
            const QModelIndex index = m_window->contactsModel().rowIndex(0);
            const QPixmap drawn = m_window->contactsModel().data(index, Qt::DecorationRole).value<QPixmap>();
            drawnEmptyWhileRunning = drawn.toImage() == empty;
        });
        if (backup)
            m_window->miTreeBackup();
        else
            m_window->miImport();
        // Confirms that the check above ran at all.
        QVERIFY(driver.seen().contains(QStringLiteral("ProgressForm")));
        QVERIFY(drawnEmptyWhileRunning);
        if (backup) {
            QVERIFY(localNode(QStringLiteral("Other.db")));
            // The backup selected Other.db, so Pictures.db is selected again to look at its rows.
            select(shown); // the backup revealed its target
        }
        // Afterwards the real picture is read again.
        for (int r = 0; r < m_window->contactsModel().contactCount(); ++r) {
            const QModelIndex index = m_window->contactsModel().rowIndex(r);
            if (m_window->contactsModel().summaryAt(index)->fullName() != QStringLiteral("Ann Lee"))
                continue;
            const QPixmap drawn = m_window->contactsModel().data(index, Qt::DecorationRole).value<QPixmap>();
            QVERIFY(drawn.toImage() != empty);
        }
    }

    // Export in every format; a bare name gets the filter's suffix.
    void exportFormats_data()
    {
        // filter is an index into the save dialog's filter list, whose order these rows follow:
        // vCard, CSV, text, HTML, Word, PDF.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("written");
        QTest::newRow("vCard") << 0 << "out.vcf";
        QTest::newRow("CSV") << 1 << "out.csv";
        QTest::newRow("text") << 2 << "out.txt";
        // HTML and Word write into a folder named like the file: "out" becomes out.html/out.html.
        QTest::newRow("HTML") << 3 << "out.html/out.html";
        QTest::newRow("Word") << 4 << "out.doc/out.doc";
        QTest::newRow("PDF") << 5 << "out.pdf";
    }

    void exportFormats()
    {
        QFETCH(int, filter);
        QFETCH(QString, written);
        QTemporaryDir dir;
        select(localNode(QStringLiteral("Family.db")));
        QString proposed;
        // The save picker records the proposed path, picks the row's filter and returns the bare
        // name "out".
        m_window->setFilePickers({}, [&](QWidget *, const QString &path, const QString &filters, QString *selected) {
            proposed = path;
            *selected = filters.split(QStringLiteral(";;")).at(filter);
            return dir.filePath(QStringLiteral("out"));
        });
        ModalDialogDriver driver;
        m_window->keptActions().exportContacts->trigger();
        // The proposed file name starts with "contacts(".
        QVERIFY2(QFileInfo(proposed).fileName().startsWith(QStringLiteral("contacts(")), qPrintable(proposed));
        QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("Successfully exported 2 contacts to File.")});
        QVERIFY2(QFileInfo(dir.filePath(written)).size() > 0, qPrintable(written));
    }

    // Exporting a node or a group: the worker reads the contacts, and the file is the one the
    // same contacts loaded first would give.
    void exportOfANode_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("exported");
        QTest::addColumn<QStringList>("leftOut");
        QTest::newRow("whole node") << QString() << sl({"Ann Lee", "Bob Brown", "Cy Dunn"}) << QStringList();
        QTest::newRow("a group") << "Chess" << sl({"Ann Lee", "Cy Dunn"}) << sl({"Bob Brown"});
    }

    void exportOfANode()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, exported);
        QFETCH(QStringList, leftOut);
        DbNode *clubs = openClubs();
        QVERIFY(clubs);
        select(clubs);
        qint64 groupId = 0;
        if (!group.isEmpty()) {
            const Tree::_ItemNode *groupNode = childNamed(clubs, group);
            QVERIFY(groupNode);
            select(groupNode);
            // Stays 0 for the whole node; searchContacts below with 0 returns every contact, as
            // the backup test's loop shows.
            groupId = m_window->currentTreeSelection().groupId();
            QVERIFY(groupId != 0);
        }
        QTemporaryDir dir;
        QString out = dir.filePath(QStringLiteral("node.vcf"));
        // out is captured by reference, so the second export below writes to loaded.vcf.
        m_window->setFilePickers({}, [&out](QWidget *, const QString &, const QString &filters, QString *selected) {
            *selected = filters.split(QStringLiteral(";;")).first();
            return out;
        });
        {
            ModalDialogDriver driver;
            // Here the worker reads the contacts of the selected node or group itself.
            m_window->miTreeExport();
            QCOMPARE(driver.boxTexts(),
                     QStringList{QStringLiteral("Successfully exported %1 contacts to File.").arg(exported.size())});
        }
        QFile node(out);
        QVERIFY(node.open(QIODevice::ReadOnly));
        const QByteArray nodeFile = node.readAll();
        for (const QString &name : exported)
            QVERIFY2(nodeFile.contains(name.toUtf8()), qPrintable(name));
        for (const QString &name : leftOut)
            QVERIFY2(!nodeFile.contains(name.toUtf8()), qPrintable(name));

        // Redirects the save picker before the second export.
        out = dir.filePath(QStringLiteral("loaded.vcf"));
        {
            ModalDialogDriver driver;
            // The same contacts, loaded by the test and handed over directly, must give a
            // byte-for-byte identical file.
            m_window->exportContacts(clubs->db()->searchContacts(groupId, QString()));
            QCOMPARE(driver.boxTexts().size(), 1);
        }
        QFile loaded(out);
        QVERIFY(loaded.open(QIODevice::ReadOnly));
        QCOMPARE(nodeFile, loaded.readAll());
    }

    void pdfWriteFailureIsReported()
    {
        select(localNode(QStringLiteral("Family.db")));
        m_window->setFilePickers({}, [](QWidget *, const QString &, const QString &filters, QString *selected) {
            *selected = filters.split(QStringLiteral(";;")).last();
            // A folder that does not exist, so writing the PDF fails and the error is reported in
            // a box.
            return QStringLiteral("/nonexistent-folder/contacts.pdf");
        });
        ModalDialogDriver driver;
        m_window->miTreeExport();
        QCOMPARE(driver.boxTexts().size(), 1);
        QVERIFY2(driver.boxTexts().first().startsWith(QStringLiteral("An Error Occurred")), qPrintable(driver.boxTexts().first()));
    }

    // Import of a file into a new database; a failed one leaves no empty database behind.
    void importFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("ok");
        // An Apple vCard with groups that is expected to give three contacts.
        QTest::newRow("vCard into a new database") << "/vcard/import/v30_apple_groups.vcf" << 0 << true;
        QTest::newRow("unreadable file leaves nothing") << "/vcard/refused/plain_text.vcf" << 0 << false;
    }

    void importFile()
    {
        QFETCH(QString, file);
        QFETCH(int, filter);
        QFETCH(bool, ok);
        QString offeredFilters;
        m_window->setFilePickers(
            [&](QWidget *, const QString &filters, QString *selected) {
                offeredFilters = filters;
                *selected = filters.split(QStringLiteral(";;")).at(filter);
                return kData + file;
            },
            {});
        ModalDialogDriver driver;
        QString proposed;
        driver.on<LocalDbSelForm>([&proposed](LocalDbSelForm *d) {
            proposed = d->nameBox()->currentText();
            // Accepts the proposal unchanged, which is the file name: "v30_apple_groups.vcf" gives
            // the database "v30_apple_groups.vcf.db".
            d->okButton()->click();
        });
        m_window->keptActions().import->trigger();
        // Import offers only vCard and CSV, in that order.
        QCOMPARE(offeredFilters, QStringLiteral("VCard Files(*.vcf);;CSV Files(*.csv)"));
        const QString name = QFileInfo(file).fileName();
        QCOMPARE(proposed, name);
        const QString dbName = name + QStringLiteral(".db");
        QCOMPARE(driver.boxTexts().size(), 1);
        if (ok) {
            QCOMPARE(localDbNames(), (QStringList{QStringLiteral("Family.db"), dbName}));
            QCOMPARE(currentDbNode(), localNode(dbName));
            // The file's three contacts are stored.
            QCOMPARE(names(*localNode(dbName)->db()).size(), 3);
        } else {
            QCOMPARE(localDbNames(), QStringList{QStringLiteral("Family.db")});
            // A failed import leaves neither a node nor a file for the new name.
            QVERIFY(!QFile::exists(localDbFolder().filePath(dbName)));
        }
    }

    // Connecting by WiFi to the phone the cable attached already (the companion answers the same
    // device id) keeps and selects its node, without reading it again; another phone gets its own.
    void wifiConnectionOfAUsbPhone_data()
    {
        QTest::addColumn<bool>("samePhone");
        QTest::newRow("the phone on the cable") << true;
        QTest::newRow("another phone") << false;
    }

    void wifiConnectionOfAUsbPhone()
    {
        QFETCH(bool, samePhone);
        androidtest::FakeAdb adb;
        // The cable-attached phone, read once with three contacts.
        DbNode *usb = attachAndroid(adb, QStringLiteral("Pixel"), 3);
        QVERIFY(usb);
        // Moves the selection away, so the later check proves that the WiFi connection selected
        // the phone.
        select(localNode(QStringLiteral("Family.db")));
        // The same phone answers with the USB node's device id; another phone answers with a
        // different one.
        const QString wifiId = samePhone ? usb->deviceId() : QStringLiteral("other-phone");

        const int greetingPort = androidtest::freePort();
        const QString log = m_home->filePath(QStringLiteral("greetings.log"));
        androidtest::SimProcess sim;
        // A simulator in WiFi mode serves the same book on its own port, logs what it is asked and
        // creates the ready file once it listens.
        sim.start({QStringLiteral("wifi"), QStringLiteral("--book"), bookPath(QStringLiteral("Pixel")),
                   QStringLiteral("--port"), QString::number(greetingPort), QStringLiteral("--id"), wifiId,
                   QStringLiteral("--log"), log},
                  m_home->filePath(QStringLiteral("wifi-ready")));
        // The simulator closes a service request once the service listens: no full pause.
        const ConnectorPauses untilListening{std::chrono::milliseconds(0), std::chrono::milliseconds(5000)};
        // A WiFi connector aimed at the simulator's greeting port.
        auto connector = std::make_shared<AndroidWifiConnector>(untilListening, greetingPort);
        // The greeting asks the phone for its identifier, which must be the id passed to the
        // simulator.
        connector->hello(QStringLiteral("127.0.0.1"));
        QCOMPARE(connector->identifier(), wifiId);

        ModalDialogDriver driver;
        m_window->androidWifiConnected(wifiId, connector);
        // Neither case may show a message box.
        QVERIFY2(driver.boxTexts().isEmpty(), qPrintable(driver.boxTexts().join(u'|')));
        QCOMPARE(tree().deviceCount(Tree::DEVICE_ANDROID), samePhone ? 1 : 2);
        QFile greetings(log);
        QVERIFY(greetings.open(QIODevice::ReadOnly));
        const QByteArray said = greetings.readAll();
        // A "backup:" request in the log means the phone's contacts were read; this happens only
        // for the other phone.
        QCOMPARE(said.contains("backup:"), !samePhone);
        DbNode *current = currentDbNode();
        QVERIFY(current);
        QCOMPARE(current->deviceId(), wifiId);
        if (samePhone) {
            QCOMPARE(current, usb);
            // The same node keeps the same connector object, so the USB connection was not
            // replaced by the WiFi one.
            QCOMPARE(std::dynamic_pointer_cast<AndroidContactsDb>(current->db())->connector(),
                     std::dynamic_pointer_cast<AndroidContactsDb>(usb->db())->connector());
        }
        // Either way, the selected node shows the book's three contacts.
        QCOMPARE(names(*current->db()).size(), 3);
    }

    void disconnectRemovesTheNodeOnly()
    {
        DbNode *phone = addIphone(QStringLiteral("udid-1"), QStringLiteral("Anna's iPhone"), {person(QStringLiteral("A"), QStringLiteral("1"))});
        // Taken before the node goes, to check the file afterwards.
        const QString path = phone->db()->path();
        select(phone);
        m_window->miTreeUnmount();
        QCOMPARE(tree().deviceCount(Tree::DEVICE_IOS), 0);
        // Unmounting removes the node but keeps its cache file on disk.
        QVERIFY(QFile::exists(path));
    }

    void aboutBoxRuns()
    {
        ModalDialogDriver driver;
        QString product;
        // Reads the product label and closes the box with OK.
        driver.on<AboutUsForm>([&product](AboutUsForm *d) {
            product = d->productLabel()->text();
            d->okButton()->click();
        });
        m_window->miHelpAbout();
        // The about box is the only dialog the command opens.
        QCOMPARE(driver.seen(), QStringList{QStringLiteral("AboutUsForm")});
        // The label begins with the product name followed by " v" and the version.
        QVERIFY2(product.startsWith(QStringLiteral("Quillmarten Contact Porter v")), qPrintable(product));
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
