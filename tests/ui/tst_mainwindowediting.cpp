// The window's editing commands on a local database and on the simulated Android phone: new and
// edit contact, delete contacts, groups and databases, set group. After every change on the phone,
// reading the phone must give what the cache holds.

#include "AndroidTestSupport.h"
#include "ModalBoxWatcher.h"
#include "ModalDialogDriver.h"
#include "TestContacts.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidLocalPort.h"
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/model/EntityColumns.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/dialogs/GroupForm.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/EditContactForm.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>

using namespace testing;
using Tree = ItemModelMainTree;

namespace {

// Both pauses are zero, and every AdbConnector built for a phone cache in this file gets them.
constexpr ConnectorPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
// Only the base for serialWithFreePort: the serial really used is kept in m_serial, and all node
// lookups compare against that, never against this constant.
const QString kSerialName = QStringLiteral("EDITPHONE01");

// Hands each new dialog of type T to `act`; message boxes are left to the test's ModalBoxWatcher.
template <typename T>
class DialogDriver final
{
public:
    // m_count counts every dialog of type T handed over, while m_title keeps only the last one's
    // title, read before act runs, so a title that act changes is not what tests see.
    explicit DialogDriver(std::function<void(T &)> act)
    {
        m_driver.on<T>([this, act = std::move(act)](T *dialog) {
            ++m_count;
            m_title = dialog->windowTitle();
            act(*dialog);
        });
        // A no-op handler for QMessageBox, so this driver never answers a box itself; each test
        // that expects boxes creates its own ModalBoxWatcher to answer and record them.
        m_driver.on<QMessageBox>([](QMessageBox *) {});
    }
    // Zero when no dialog of type T appeared; tests compare it with 1 to show a command opened
    // exactly one dialog.
    [[nodiscard]] int count() const { return m_count; }
    [[nodiscard]] const QString &title() const { return m_title; }

private:
    ModalDialogDriver m_driver;
    int m_count = 0;
    QString m_title;
};

// Fills the edit dialog when it comes up, then presses Apply.
class FormDriver final
{
public:
    // fill runs first, then onBtnSavePressed is invoked by name through the meta-object; if the
    // slot cannot be found, QVERIFY marks the test failed but returns only from this lambda, not
    // from the test function.
    explicit FormDriver(std::function<void(EditContactForm &)> fill)
        : m_driver([fill = std::move(fill)](EditContactForm &form) {
            fill(form);
            QVERIFY(QMetaObject::invokeMethod(&form, "onBtnSavePressed"));
        })
    {
    }
    // Counts the edit dialogs that reached the fill step, so 1 means the command opened one form
    // and did not open a second.
    [[nodiscard]] int forms() const { return m_driver.count(); }
    [[nodiscard]] const QString &title() const { return m_driver.title(); }

private:
    DialogDriver<EditContactForm> m_driver;
};

// Types the group name and presses OK.
class GroupDriver final
{
public:
    // The name is set as the combo box's edit text, not picked from its items, so matching it to
    // an existing group is left to the form: setGroupKeepsTheStoredGroupName types "kids" and
    // expects the stored "Kids".
    explicit GroupDriver(const QString &name)
        : m_driver([name](GroupForm &form) {
            form.groupBox()->setEditText(name);
            form.onBtnOKPressed();
        })
    {
    }
    [[nodiscard]] int count() const { return m_driver.count(); }

private:
    DialogDriver<GroupForm> m_driver;
};

// Finds the line edit by object name among the editor's children; the result is null when no child
// has that name, and every caller dereferences it at once.
QLineEdit *field(EditContactForm &form, const char *name)
{
    return form.editor()->findChild<QLineEdit *>(QLatin1String(name));
}

// Builds an unsaved contact (id 0) whose full name is first and last joined by a space and
// trimmed, so an empty part leaves no stray space. The phonetic first name is the first name in
// upper case, a field the edit test checks is kept. Each phone gets label "2", and a group entity
// is added only for a non-empty group.
Contact person(const QString &first, const QString &last, const QString &phone, const QString &group = QString())
{
    Contact c(0, QString(), (first + u' ' + last).trimmed());
    c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, first}, {pim::name::Last, last},
                                          {pim::name::PhoneticFirst, first.toUpper()}}));
    c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, phone}, {pim::phone::Label, QStringLiteral("2")}}));
    if (!group.isEmpty())
        c.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, group}}));
    return c;
}

} // namespace

class TestMainWindowEditing final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    // Loaded once in initTestCase and left installed for all tests, so the window and box texts
    // compared below are the English ones; it is a member because installTranslator does not take
    // ownership.
    QTranslator m_translator;
    std::unique_ptr<MainWindow> m_window;
    // A second owner of the Family database the window shows, used to check what was stored;
    // deleteLocalDatabase drops it before deleting so this test holds no reference to it.
    std::shared_ptr<LocalDb> m_family;
    QString m_serial; // the attached phone's

    MainWindowUi &ui() { return m_window->ui(); }
    Tree &tree() { return m_window->treeModel(); }

    // Row 1 of the tree holds local databases and row 0 holds devices (phoneIndex scans row 0);
    // this returns the first database under row 1, which after init is Family.db, the only one
    // created in the fresh data home.
    QModelIndex localDbIndex() { return tree().index(0, 0, tree().index(1, 0)); }
    void select(const QModelIndex &index) { ui().treeMain->setCurrentIndex(index); }
    // Linear search of the parent's direct children by display text; returns an invalid index when
    // nothing matches, which tests use to show a node is gone.
    QModelIndex childNamed(const QModelIndex &parent, const QString &name)
    {
        for (int r = 0; r < tree().rowCount(parent); ++r)
            if (tree().index(r, 0, parent).data().toString() == name)
                return tree().index(r, 0, parent);
        return {};
    }
    // Row of the first contact whose full name matches exactly, or -1 when there is none;
    // selectRows checks the index built from it for validity.
    int rowOf(const QString &name)
    {
        for (int r = 0; r < m_window->contactsModel().contactCount(); ++r)
            if (m_window->contactsModel().summaryAt(r)->fullName() == name)
                return r;
        return -1;
    }
    // Clears first so that only the named rows end up selected. Each row is added with Select|Rows
    // so earlier ones stay, and the current index moves with NoUpdate so the selection is not
    // changed; after the loop the last name is current. A failed QVERIFY returns from this helper
    // only, not from the calling test.
    void selectRows(const QStringList &names)
    {
        ui().treeContacts->clearSelection();
        for (const QString &name : names) {
            const QModelIndex index = m_window->contactsModel().rowIndex(rowOf(name));
            QVERIFY(index.isValid());
            ui().treeContacts->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            ui().treeContacts->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        }
    }
    // Precondition: the index must refer to a database or device node, because the cast is not
    // checked.
    std::shared_ptr<LocalDb> dbOf(const QModelIndex &index)
    {
        return static_cast<Tree::_DBItemNode *>(Tree::nodeOf(index))->db();
    }
    // An empty search text with 0 is used here to list every contact, in the order the database
    // returns them.
    static QStringList names(LocalDb &db)
    {
        QStringList list;
        for (const Contact &c : db.searchContacts(0, QString()))
            list << c.fullName();
        return list;
    }

    // A phone with `count` generated contacts, attached as the window's Android node.
    struct Phone
    {
        androidtest::FakeAdb adb;
        // Path of the JSON book that holds the simulated phone's contacts; the fake adb is given
        // it, and tests reload it to compare with the cache.
        QString book;
    };
    // Order matters: the book is generated and registered with the fake adb before the cache reads
    // it, and the reader must end with Done before the node is added. Otherwise qFatal stops the
    // whole test run, not only this test. The cache file lives in the android_cache data folder
    // and is named by the serial; tests keep the returned Phone for the whole test.
    std::unique_ptr<Phone> attachPhone(int count)
    {
        auto phone = std::make_unique<Phone>();
        // The window gives the serial its local port: one another program holds would fail the test.
        m_serial = androidtest::serialWithFreePort(kSerialName);
        phone->book = m_home->filePath(QStringLiteral("phone.json"));
        androidtest::generateBook(phone->book, count, 0);
        phone->adb.addPhone(m_serial, phone->book);
        const QString path = dataSubFolder(QStringLiteral("android_cache"), true).filePath(m_serial);
        auto cache = std::make_shared<AndroidContactsDb>(path, std::make_shared<AdbConnector>(m_serial, kNoPauses));
        cache->create();
        AndroidContactReader reader(*cache, androidLocalPort(m_serial), {});
        if (reader.run() != AndroidContactReader::Outcome::Done)
            qFatal("the phone was not read");
        // After this the node sits under tree row 0, where phoneIndex searches for it by serial.
        m_window->revealNode(tree().addDeviceNode(cache, QStringLiteral("Phone"), m_serial, Tree::DEVICE_ANDROID));
        return phone;
    }
    // The phone's node, found by its serial: a reading after a failure names it anew.
    QModelIndex phoneIndex()
    {
        // Returns an invalid index when no device node carries m_serial; the cast assumes every
        // child of row 0 is a database node.
        for (int r = 0; r < tree().rowCount(tree().index(0, 0)); ++r) {
            const QModelIndex index = tree().index(r, 0, tree().index(0, 0));
            if (static_cast<Tree::_DBItemNode *>(Tree::nodeOf(index))->deviceId() == m_serial)
                return index;
        }
        return {};
    }
    std::shared_ptr<AndroidContactsDb> phoneCache()
    {
        // dynamic_pointer_cast gives null if the node's database is not an AndroidContactsDb, and
        // callers dereference the result directly.
        return std::dynamic_pointer_cast<AndroidContactsDb>(dbOf(phoneIndex()));
    }
    QString phoneDifference(const Phone &phone)
    {
        // Empty text means the cache and the book agree; otherwise the text is printed as the
        // QVERIFY2 message.
        return androidtest::compareCacheWithBook(*phoneCache(), androidtest::loadBook(phone.book));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    // Each test starts in a fresh ScopedDataHome, so databases and phone caches from an earlier
    // test are not seen; resetDataRootCache is called straight after it.
    void init()
    {
        m_home = std::make_unique<ScopedDataHome>();
        resetDataRootCache();
        {
            LocalDb db(localDbFolder().filePath(QStringLiteral("Family.db")));
            db.create();
            LocalDb::Transaction transaction(db);
            for (const Contact &c : {person(QStringLiteral("Zoë"), QStringLiteral("Adler"), QStringLiteral("+49 1"), QStringLiteral("Kids")),
                                     person(QStringLiteral("Bob"), QStringLiteral("Brown"), QStringLiteral("555-0100"), QStringLiteral("Work")),
                                     person(QStringLiteral("Ann"), QStringLiteral("Lee"), QStringLiteral("777"), QStringLiteral("Work"))})
                db.saveContacts(c);
            transaction.commit();
        }
        m_window = std::make_unique<MainWindow>(nullptr, false);
        m_window->setContextMenusShown(false);
        // Selecting the database node fills the contacts model, which the tests read right after
        // this.
        select(localDbIndex());
        m_family = dbOf(localDbIndex());
    }

    // Reset order: the test's database handle, then the window, then the data home, so the window
    // is gone before its folder is removed.
    void cleanup()
    {
        m_family.reset();
        m_window.reset();
        m_home.reset();
    }

    // The kept action opens one dialog titled "Add New Contact". Saving puts Cleo at row 3 after
    // the three seeded rows and makes it current, the total label shows 4, no box appears, and the
    // info panel shows the stored contact's id.
    void newContactFromTheMenu()
    {
        ModalBoxWatcher boxes;
        FormDriver driver([](EditContactForm &form) {
            field(form, "txtFirstName")->setText(QStringLiteral("Cleo"));
            form.editor()->phones()->addButton()->pressed();
            form.editor()->phones()->valueEdit(0)->setText(QStringLiteral("123"));
        });
        m_window->keptActions().newContact->trigger();
        QCOMPARE(driver.forms(), 1);
        QCOMPARE(driver.title(), QStringLiteral("Add New Contact"));
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(m_window->contactsModel().contactCount(), 4);
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:4"));
        const QModelIndex current = ui().treeContacts->currentIndex();
        QCOMPARE(current.row(), 3);
        QCOMPARE(m_window->contactsModel().summaryAt(current)->fullName(), QStringLiteral("Cleo"));
        const Contact stored = m_family->loadContact(m_family->findContactIdByName(QStringLiteral("Cleo")));
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).first().text(pim::phone::Number), QStringLiteral("123"));
        QCOMPARE(ui().wdContactInfo->contact().id(), stored.id());
    }

    // "BOB brown" differs from "Bob Brown" only in case, and it is refused with exactly one box
    // whose text keeps the typed spelling. The lambda schedules a reject 50 ms later so that the
    // still-open dialog ends and miNewContact returns.
    void newContactWithATakenNameIsRefused()
    {
        ModalBoxWatcher boxes;
        int attempts = 0;
        FormDriver driver([&attempts](EditContactForm &form) {
            ++attempts;
            field(form, "txtFirstName")->setText(QStringLiteral("BOB"));
            field(form, "txtLastName")->setText(QStringLiteral("brown"));
            // The refusal leaves the dialog open; the user gives up.
            QTimer::singleShot(50, &form, [&form] { form.reject(); });
        });
        m_window->miNewContact();
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Contact BOB brown has already existed."));
        QCOMPARE(names(*m_family).size(), 3);
    }

    // The form changes only the last name and the phone, and the stored phonetic first name "BOB"
    // and the Work group must survive the save. The contact keeps its row after the rename, and
    // the model row, the summary phone and the info panel all show the new values.
    void editFromDoubleClickKeepsWhatTheEditorDoesNotShow()
    {
        const int row = rowOf(QStringLiteral("Bob Brown"));
        FormDriver driver([](EditContactForm &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Edit Contact Bob Brown"));
            field(form, "txtLastName")->setText(QStringLiteral("Browning"));
            form.editor()->phones()->valueEdit(0)->setText(QStringLiteral("555-0199"));
        });
        emit ui().treeContacts->doubleClicked(m_window->contactsModel().rowIndex(row));
        QCOMPARE(driver.forms(), 1);
        const Contact stored = m_family->loadContact(m_window->contactsModel().summaryAt(row)->id());
        QCOMPARE(stored.fullName(), QStringLiteral("Bob Browning"));
        QCOMPARE(stored.entities(pim::ENTITY_NAME).first().text(pim::name::PhoneticFirst), QStringLiteral("BOB"));
        QCOMPARE(stored.entities(pim::ENTITY_PHONE).first().text(pim::phone::Number), QStringLiteral("555-0199"));
        QCOMPARE(stored.entities(pim::ENTITY_GROUP).size(), 1); // still in "Work"
        QCOMPARE(m_window->contactsModel().summaryAt(row)->fullName(), QStringLiteral("Bob Browning"));
        QCOMPARE(m_window->contactsModel().summaryAt(row)->phone(), QStringLiteral("555-0199"));
        QCOMPARE(ui().wdContactInfo->contact().fullName(), QStringLiteral("Bob Browning"));
    }

    // The nameless contact is inserted directly, not through the window, so selecting another node
    // and coming back reloads the model. Its full name is empty, which is why selectRows gets an
    // empty string. The lookup by "dee" in lower case expects name lookup to ignore case.
    void nameAddedToANamelessContactBecomesItsFullName()
    {
        Contact nameless(0, QString(), QString());
        m_family->insertContact(nameless);
        Entity number = entity({{pim::phone::Number, QStringLiteral("999")}, {pim::phone::Label, QStringLiteral("2")}});
        m_family->insertEntity(nameless.id(), pim::ENTITY_PHONE, number);
        select(tree().index(1, 0));
        select(localDbIndex());
        selectRows({QString()});
        FormDriver driver([](EditContactForm &form) { field(form, "txtFirstName")->setText(QStringLiteral("Dee")); });
        m_window->miContactEdit();
        QCOMPARE(driver.forms(), 1);
        QCOMPARE(m_family->loadContact(nameless.id()).fullName(), QStringLiteral("Dee"));
        QCOMPARE(m_family->findContactIdByName(QStringLiteral("dee")), nameless.id());
    }

    // The first pass answers No and must leave all three contacts. The second goes through
    // miFileDelete with the contacts list selected and shows two boxes, confirmation then success,
    // leaving only Bob.
    void deleteSelectedContacts()
    {
        selectRows({QStringLiteral("Ann Lee"), QStringLiteral("Zoë Adler")});
        {
            ModalBoxWatcher no(QMessageBox::No);
            m_window->miContactDel();
            QCOMPARE(no.seen().size(), 1);
            QCOMPARE(no.seen().first().text, QStringLiteral("Confirm to delete selected contacts?"));
        }
        QCOMPARE(names(*m_family).size(), 3);
        ModalBoxWatcher yes(QMessageBox::Yes);
        m_window->miFileDelete();
        QCOMPARE(yes.seen().size(), 2);
        QCOMPARE(yes.seen().last().text, QStringLiteral("Successfully deleted contact."));
        QCOMPARE(names(*m_family), QStringList{QStringLiteral("Bob Brown")});
        QCOMPARE(ui().lbTotal->text(), QStringLiteral("Total:1"));
    }

    // Deleting the Work group, which has 2 members, deletes both contacts too, leaving Zoë and one
    // group; the selection moves back to the database node and the group node is gone.
    void deleteGroupNamesItsContacts()
    {
        const QModelIndex work = childNamed(localDbIndex(), QStringLiteral("Work"));
        QVERIFY(work.isValid());
        select(work);
        ModalBoxWatcher yes(QMessageBox::Yes);
        m_window->miTreeDel();
        QCOMPARE(yes.seen().size(), 2);
        QCOMPARE(yes.seen().first().text, QStringLiteral("Confirm to delete the Group? Its 2 contact(s) will be deleted too."));
        QCOMPARE(names(*m_family), QStringList{QStringLiteral("Zoë Adler")});
        QCOMPARE(m_family->listGroups().size(), 1);
        QCOMPARE(ui().treeMain->currentIndex(), localDbIndex());
        QVERIFY(!childNamed(localDbIndex(), QStringLiteral("Work")).isValid());
    }

    // With the only local database deleted, the local databases row has zero children and the file
    // no longer exists.
    void deleteLocalDatabase()
    {
        const QString path = m_family->path();
        m_family.reset();
        ModalBoxWatcher yes(QMessageBox::Yes);
        m_window->miTreeDel();
        QCOMPARE(yes.seen().size(), 2);
        QCOMPARE(yes.seen().first().text, QStringLiteral("Confirm to delete this Local Database?"));
        QCOMPARE(yes.seen().last().text, QStringLiteral("Successfully deleted Local Database."));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(tree().rowCount(tree().index(1, 0)), 0);
    }

    // The edit appends a phone row and a nickname. No box may appear, the cache must match the
    // book, and the new number's srcId in the cache must be filled. The inner block destroys the
    // first FormDriver before the second one exists, so each EditContactForm is handled by exactly
    // one driver.
    void editOnThePhoneReachesThePhone()
    {
        const auto phone = attachPhone(4);
        select(phoneIndex());
        const QString name = m_window->contactsModel().summaryAt(0)->fullName();
        ModalBoxWatcher boxes;
        {
        FormDriver driver([](EditContactForm &form) {
            form.editor()->phones()->addButton()->pressed();
            const int last = form.editor()->phones()->rowCount() - 1;
            form.editor()->phones()->valueEdit(last)->setText(QStringLiteral("+1 555 0123"));
            field(form, "txtNickname")->setText(QStringLiteral("Nick"));
        });
        emit ui().treeContacts->doubleClicked(m_window->contactsModel().rowIndex(0));
        QCOMPARE(driver.forms(), 1);
        }
        QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().value(0).text));
        const QString difference = phoneDifference(*phone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        const Contact edited = phoneCache()->loadContact(phoneCache()->findContactIdByName(name));
        QVERIFY(!edited.entities(pim::ENTITY_PHONE).last().srcId().isEmpty());

        // A new contact too: created on the phone from its name, then its number.
        FormDriver second([](EditContactForm &form) {
            field(form, "txtFirstName")->setText(QStringLiteral("Łucja"));
            form.editor()->phones()->addButton()->pressed();
            form.editor()->phones()->valueEdit(0)->setText(QStringLiteral("+48 22 555"));
        });
        m_window->miNewContact();
        QCOMPARE(second.forms(), 1);
        QVERIFY2(boxes.seen().isEmpty(), qPrintable(boxes.seen().value(0).text));
        const QString afterNew = phoneDifference(*phone);
        QVERIFY2(afterNew.isEmpty(), qPrintable(afterNew));
    }

    // Deleting the contact at row 1 takes the book from 4 contacts to 3, and the cache must still
    // match it.
    void deleteOnThePhone()
    {
        const auto phone = attachPhone(4);
        select(phoneIndex());
        selectRows({m_window->contactsModel().summaryAt(1)->fullName()});
        ModalBoxWatcher yes(QMessageBox::Yes);
        m_window->miContactDel();
        QCOMPARE(yes.seen().last().text, QStringLiteral("Successfully deleted contact."));
        QCOMPARE(androidtest::loadBook(phone->book).value(QStringLiteral("contacts")).toArray().size(), 3);
        const QString difference = phoneDifference(*phone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The phone refuses the deletion of a group's contacts: the phone is read again, and the
    // command stops there instead of going on with the node the reading replaced.
    void failedGroupDeletionOnThePhoneRereadsIt()
    {
        const auto phone = attachPhone(4);
        select(phoneIndex());
        const QModelIndex group = childNamed(phoneIndex(), QStringLiteral("Work"));
        QVERIFY(group.isValid());
        select(group);
        // The fault is set on the "restore" mode only after the group node is selected, so
        // attaching and reading the phone are not affected.
        phone->adb.setModeArgs(m_serial, QStringLiteral("restore"), {QStringLiteral("--fault"), QStringLiteral("error")});
        ModalBoxWatcher yes(QMessageBox::Yes);
        m_window->miTreeDel();
        QVERIFY(yes.seen().size() >= 2);
        // The first box is the confirmation and the second carries the phone's error text, checked
        // for this phrase from the fault.
        QVERIFY2(yes.seen().at(1).text.contains(QStringLiteral("Kontakte gesperrt")), qPrintable(yes.seen().at(1).text));
        QVERIFY(phoneIndex().isValid());
        // A node with the serial exists again after the new reading, with all 4 contacts and the
        // Work group, so the cache still matches the book.
        QCOMPARE(androidtest::contactCount(*phoneCache()), 4); // as the phone still holds them
        const QString difference = phoneDifference(*phone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(childNamed(phoneIndex(), QStringLiteral("Work")).isValid());
    }

    // "kids" typed in lower case must map to the existing "Kids" group: the number of groups stays
    // the same, both contacts store exactly "Kids", one success box appears, and the tree still
    // selects the database node.
    void setGroupKeepsTheStoredGroupName()
    {
        selectRows({QStringLiteral("Ann Lee"), QStringLiteral("Zoë Adler")});
        const qsizetype groups = m_family->listGroups().size();
        ModalBoxWatcher boxes;
        GroupDriver driver(QStringLiteral("kids"));
        m_window->miContactSetGroup();
        QCOMPARE(driver.count(), 1);
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Successfuly set Contact Group"));
        QCOMPARE(m_family->listGroups().size(), groups);
        for (const QString &name : {QStringLiteral("Ann Lee"), QStringLiteral("Zoë Adler")}) {
            const Contact c = m_family->loadContact(m_family->findContactIdByName(name));
            QCOMPARE(c.entities(pim::ENTITY_GROUP).size(), 1);
            QCOMPARE(c.entities(pim::ENTITY_GROUP).first().text(pim::group::Name), QStringLiteral("Kids"));
        }
        QCOMPARE(ui().treeMain->currentIndex(), localDbIndex());
    }

    // An empty group name leaves Bob with no group entity at all.
    void emptyGroupNameRemovesMemberships()
    {
        selectRows({QStringLiteral("Bob Brown")});
        ModalBoxWatcher yes(QMessageBox::Yes);
        GroupDriver driver{QString()};
        m_window->miContactSetGroup();
        QCOMPARE(yes.seen().last().text, QStringLiteral("Successfuly set Contact Group"));
        const Contact bob = m_family->loadContact(m_family->findContactIdByName(QStringLiteral("Bob Brown")));
        QVERIFY(bob.entities(pim::ENTITY_GROUP).isEmpty());
    }

    // The second membership is refused by the database: the first one is undone too, and no
    // transaction is left open to hold the file.
    void setGroupFailureRollsBack()
    {
        // The trigger, created on a separate connection, aborts inserts into data of type 7 for
        // Zoë's id only, so Ann's row, selected first, can be written and must then be undone. The
        // block closes that raw connection before the window writes.
        const qint64 zoe = m_family->findContactIdByName(QStringLiteral("Zoë Adler"));
        {
            Sqlite3DB raw;
            raw.openThrow(m_family->path(), Sqlite3DB::OpenReadWrite);
            raw.executeThrow(Sqlite3Sql(QStringLiteral("create trigger refuse before insert on data when new.type=7 "
                                                       "and new.contact_id=%1 begin select raise(abort, 'membership "
                                                       "refused'); end")
                                            .arg(zoe)));
        }
        selectRows({QStringLiteral("Ann Lee"), QStringLiteral("Zoë Adler")});
        ModalBoxWatcher boxes;
        GroupDriver driver(QStringLiteral("Neighbours"));
        m_window->miContactSetGroup();
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("membership refused")), qPrintable(boxes.seen().first().text));
        // A new LocalDb on the same file checks the result from outside the window's connection:
        // there is no Neighbours group, and Ann is still in Work.
        LocalDb other(m_family->path());
        QStringList groupNames;
        for (const ContactGroup &g : other.listGroups())
            groupNames << g.name();
        QVERIFY(!groupNames.contains(QStringLiteral("Neighbours")));
        const Contact ann = other.loadContact(other.findContactIdByName(QStringLiteral("Ann Lee")));
        QCOMPARE(ann.entities(pim::ENTITY_GROUP).first().text(pim::group::Name), QStringLiteral("Work"));
        // Another connection can write at once: the window holds no transaction open.
        LocalDb::Transaction transaction(other);
        other.updateContactSrcId(ann.id(), QStringLiteral("x"));
        transaction.commit();
    }

    // Contacts at rows 0 and 3 get a group whose name has a non-ASCII character. One success box
    // must appear, the cache must match the book, and a group node with that exact name must
    // appear under the phone.
    void setGroupOnThePhone()
    {
        const auto phone = attachPhone(4);
        select(phoneIndex());
        selectRows({m_window->contactsModel().summaryAt(0)->fullName(), m_window->contactsModel().summaryAt(3)->fullName()});
        ModalBoxWatcher boxes;
        GroupDriver driver(QStringLiteral("Nachbarn ✓"));
        m_window->miContactSetGroup();
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Successfuly set Contact Group"));
        const QString difference = phoneDifference(*phone);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QVERIFY(childNamed(phoneIndex(), QStringLiteral("Nachbarn ✓")).isValid());
    }
};

// QTEST_MAIN builds the QApplication the widgets need and runs the private slots in order, calling
// init before and cleanup after each test.
QTEST_MAIN(TestMainWindowEditing)
#include "tst_mainwindowediting.moc"
