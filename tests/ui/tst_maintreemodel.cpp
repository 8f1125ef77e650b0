/*
 * Tests ItemModelMainTree, the tree model with a Devices root and a Local Databases root whose
 * database and device nodes hold shared LocalDb handles, and also MyTreeView's placeholder,
 * context-menu and selection signals. Most tests build a fresh model wrapped in
 * QAbstractItemModelTester, which checks each row insertion and removal against
 * QAbstractItemModel's rules and fails the test on a breach. The database helper gives every test
 * a new, numbered database file under the scoped data home, so no two nodes share a file. The
 * tests cover root names through the translation catalogue, icons, sorted insertion, removal by
 * device id, release of database shares, group rebuilding, index and parent round trips, contact
 * counts and the Devices hint.
 */
#include "core/localdb/LocalDb.h"
#include "TestContacts.h"
#include "ui/tree/ItemModelMainTree.h"
#include "ui/tree/MyTreeView.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLocale>
#include <QPixmap>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTranslator>

#include <memory>

using namespace testing;
using Tree = ItemModelMainTree;

namespace {

// Records the context-menu events that the view passes on to its parent.
class RecordingParent final : public QWidget
{
public:
    // The log is not owned; the caller's list must outlive this widget.
    explicit RecordingParent(QStringList *log)
        : m_log(log)
    {
    }

protected:
    // Accepting the event ends its propagation here, so each event adds "parent" only once.
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        m_log->append(QStringLiteral("parent"));
        event->accept();
    }

private:
    QStringList *m_log;
};

} // namespace

class TestMainTreeModel final : public QObject
{
    Q_OBJECT

    ScopedDataHome m_home;
    // Kept as a member because an installed translator must stay alive for as long as it is
    // installed.
    QTranslator m_translator;
    // True only when en.qm both loaded and installed; when false, englishCatalogueNamesTheRoots is
    // skipped.
    bool m_catalogue = false;
    // Numbers the database files so each call gets a distinct one, e.g. the third call creates
    // tree3.db.
    int m_counter = 0;

    // An empty database file, optionally with groups.
    std::shared_ptr<LocalDb> database(const QStringList &groups = {})
    {
        // The counter is pre-incremented, so the first file is tree1.db rather than tree0.db.
        auto db = std::make_shared<LocalDb>(m_home.filePath(QStringLiteral("tree%1.db").arg(++m_counter)));
        db->create();
        // With no groups, no transaction is opened. Otherwise all groups are added in one
        // transaction that is committed with true. The ensureGroup results are discarded.
        if (!groups.isEmpty()) {
            db->beginTransaction();
            for (const QString &g : groups)
                (void)db->ensureGroup(g);
            db->endTransaction(true);
        }
        return db;
    }

    // Returns the names in row order, so comparing the result also checks the model's ordering.
    static QStringList childNames(const Tree::_ItemNode *node)
    {
        QStringList names;
        for (int i = 0; i < node->childCount(); ++i)
            names << node->child(i)->name();
        return names;
    }

private slots:
    void initTestCase()
    {
        // Fixes the default locale so that locale-dependent results do not change with the
        // machine's settings.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // If either loading the resource or installing the translator fails, the catalogue is
        // treated as absent.
        m_catalogue = m_translator.load(QStringLiteral(":/en.qm")) && QCoreApplication::installTranslator(&m_translator);
    }

    void freshModelHasTwoEmptyRoots()
    {
        Tree model;
        // The tester watches this model for the rest of the test and reports any model-rule breach
        // as a QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 1);
        const QModelIndex devices = model.index(0, 0);
        const QModelIndex databases = model.index(1, 0);
        // Before the catalogue has the texts the keys show; once it has them, the English words.
        const bool hasEnglish = QCoreApplication::translate("ItemModelMainTree", "IDS_ROOT_DEVICE")
                                != QStringLiteral("IDS_ROOT_DEVICE");
        // The expected text depends on whether the catalogue translates the key, so the test
        // passes with or without it.
        QCOMPARE(devices.data().toString(),
                 hasEnglish ? QStringLiteral("Devices") : QStringLiteral("IDS_ROOT_DEVICE"));
        QCOMPARE(databases.data().toString(),
                 hasEnglish ? QStringLiteral("Local Databases") : QStringLiteral("IDS_ROOT_LOCALDB"));
        // The tooltip shows the same text as the display role.
        QCOMPARE(devices.data(Qt::ToolTipRole), devices.data());
        QCOMPARE(model.rowCount(devices), 0);
        QCOMPARE(model.rowCount(databases), 0);
        // nodeOf maps an index back to its node; kind() returns an int, so the enum is cast for
        // the comparison.
        QCOMPARE(Tree::nodeOf(devices)->kind(), int(Tree::NODE_ROOT_DEVICE));
        QCOMPARE(Tree::nodeOf(databases)->kind(), int(Tree::NODE_ROOT_LOCALDB));
        QVERIFY(!model.parent(devices).isValid());
        // The model has no header text, and its items give no EditRole value.
        QVERIFY(!model.headerData(0, Qt::Horizontal).isValid());
        QVERIFY(!devices.data(Qt::EditRole).isValid());
    }

    void englishCatalogueNamesTheRoots()
    {
        if (!m_catalogue)
            QSKIP("the English catalogue is not built into this library");
        Tree model;
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Devices"));
        QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("Local Databases"));
    }

    void iconsAreEighteenPixelsWide_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("deviceType");
        QTest::addColumn<QString>("picture");
        // Each row gives the node kind, the device type (0 where the node is not a device) and the
        // resource picture expected as its icon.
        QTest::newRow("devices root") << int(Tree::NODE_ROOT_DEVICE) << 0 << QStringLiteral(":/res/icon_devices.png");
        QTest::newRow("databases root") << int(Tree::NODE_ROOT_LOCALDB) << 0 << QStringLiteral(":/res/icon_databases.png");
        QTest::newRow("iPhone") << int(Tree::NODE_DEVICE) << int(Tree::DEVICE_IOS) << QStringLiteral(":/res/icon_iPhone.png");
        QTest::newRow("Android") << int(Tree::NODE_DEVICE) << int(Tree::DEVICE_ANDROID)
                                 << QStringLiteral(":/res/icon_android.png");
        QTest::newRow("local database") << int(Tree::NODE_LOCALDB) << 0 << QStringLiteral(":/res/icon_database.png");
        QTest::newRow("group") << int(Tree::NODE_GROUP) << 0 << QStringLiteral(":/res/group.png");
    }

    void iconsAreEighteenPixelsWide()
    {
        QFETCH(int, kind);
        QFETCH(int, deviceType);
        QFETCH(QString, picture);

        // A fresh model per row, so every node kind is built from an empty tree.
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const Tree::_ItemNode *node = nullptr;
        if (kind == Tree::NODE_ROOT_DEVICE) {
            node = model.devicesRoot();
        } else if (kind == Tree::NODE_ROOT_LOCALDB) {
            node = model.localDbRoot();
        } else if (kind == Tree::NODE_DEVICE) {
            // A device node goes under the Devices root with the device type given by the data
            // row.
            node = model.addDeviceNode(database(), QStringLiteral("Phone"), QStringLiteral("id"), deviceType);
        } else {
            // For the local-database and group rows, a database with one group named "Friends" is
            // created.
            Tree::_DBItemNode *db = model.addLocalDbNode(database({QStringLiteral("Friends")}), QStringLiteral("a.db"));
            node = db;
            if (kind == Tree::NODE_GROUP) {
                // refreshGroups builds that one group node as child 0 of the database node.
                model.refreshGroups(db);
                node = db->child(0);
            }
        }
        QVERIFY(node);
        QCOMPARE(node->kind(), kind);
        const QVariant decoration = model.indexOf(node).data(Qt::DecorationRole);
        // The decoration is a QPixmap variant even when no picture is available.
        QCOMPARE(decoration.typeId(), QMetaType::QPixmap);
        const QPixmap icon = decoration.value<QPixmap>();
        // When the resource is missing, an empty pixmap is required and the row is skipped instead
        // of failing.
        if (!QFile::exists(picture)) {
            // Until the picture is drawn the row simply has no icon.
            QVERIFY(icon.isNull());
            QSKIP(qPrintable(QStringLiteral("%1 is not among the resources yet").arg(picture)));
        }
        // Only the width is checked: 18 pixels.
        QCOMPARE(icon.width(), 18);
    }

    void deviceOfNoKnownTypeHasEmptyIcon()
    {
        Tree model;
        // DEVICE_NONE has no picture, but the role still returns a QPixmap variant, which is null.
        const auto *node = model.addDeviceNode(database(), QStringLiteral("?"), QStringLiteral("x"), Tree::DEVICE_NONE);
        const QVariant decoration = model.indexOf(node).data(Qt::DecorationRole);
        QCOMPARE(decoration.typeId(), QMetaType::QPixmap);
        QVERIFY(decoration.value<QPixmap>().isNull());
    }

    void addedNodesAreAnnouncedAndShown()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Each rowsInserted emission records the parent index and the first and last rows.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const auto db = database();
        Tree::_DBItemNode *phone = model.addDeviceNode(db, QStringLiteral("Ann's iPhone"), QStringLiteral("udid-1"),
                                                       Tree::DEVICE_IOS);
        Tree::_DBItemNode *local = model.addLocalDbNode(database(), QStringLiteral("home.db"));
        QCOMPARE(inserted.size(), 2);
        // The first insertion is under the Devices root (row 0); the second is under the Local
        // Databases root (row 1).
        QCOMPARE(inserted.at(0).at(0).toModelIndex(), model.index(0, 0));
        QCOMPARE(inserted.at(1).at(0).toModelIndex(), model.index(1, 0));

        QCOMPARE(phone->kind(), int(Tree::NODE_DEVICE));
        QCOMPARE(phone->deviceType(), int(Tree::DEVICE_IOS));
        QCOMPARE(phone->deviceId(), QStringLiteral("udid-1"));
        // The node holds the very same shared database that was passed in.
        QCOMPARE(phone->db(), db);
        QCOMPARE(phone->parent(), model.devicesRoot());
        QCOMPARE(local->kind(), int(Tree::NODE_LOCALDB));
        // Local database nodes carry DEVICE_NONE and an empty device id.
        QCOMPARE(local->deviceType(), int(Tree::DEVICE_NONE));
        QVERIFY(local->deviceId().isEmpty());
        QCOMPARE(model.index(0, 0, model.index(0, 0)).data().toString(), QStringLiteral("Ann's iPhone"));
        QCOMPARE(model.index(0, 0, model.index(1, 0)).data().toString(), QStringLiteral("home.db"));
    }

    void deviceCountCountsOnlyThatDeviceType()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts start at zero on a fresh model.
        QCOMPARE(model.deviceCount(Tree::DEVICE_ANDROID), 0);
        model.addDeviceNode(database(), QStringLiteral("A1"), QStringLiteral("s1"), Tree::DEVICE_ANDROID);
        model.addDeviceNode(database(), QStringLiteral("I1"), QStringLiteral("u1"), Tree::DEVICE_IOS);
        model.addLocalDbNode(database(), QStringLiteral("l.db"));
        // The iOS device and the local database do not add to the Android count.
        QCOMPARE(model.deviceCount(Tree::DEVICE_ANDROID), 1);
        model.addDeviceNode(database(), QStringLiteral("A2"), QStringLiteral("s2"), Tree::DEVICE_ANDROID);
        QCOMPARE(model.deviceCount(Tree::DEVICE_ANDROID), 2);
        QCOMPARE(model.deviceCount(Tree::DEVICE_IOS), 1);
        // Local database nodes have device type 0 but are not devices.
        QCOMPARE(model.deviceCount(Tree::DEVICE_NONE), 0);
    }

    void removeDeviceNode_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QStringList>("remainingNames");
        // "b" appears twice on purpose. The device names are their row numbers as strings, so
        // remainingNames shows which rows survived; removing "b" drops "1" and keeps "0", "2" and
        // "3".
        const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("c")};
        QTest::newRow("unknown id changes nothing")
            << ids << QStringLiteral("zzz") << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // Ids match case-sensitively: "A" does not remove the device with id "a".
        QTest::newRow("id differing in case changes nothing")
            << ids << QStringLiteral("A") << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("duplicate id removes only the first")
            << ids << QStringLiteral("b") << QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("3")};
        QTest::newRow("last one") << ids << QStringLiteral("c")
                                  << QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")};
    }

    void removeDeviceNode()
    {
        QFETCH(QStringList, ids);
        QFETCH(QString, removed);
        QFETCH(QStringList, remainingNames);

        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (int i = 0; i < ids.size(); ++i)
            model.addDeviceNode(database(), QString::number(i), ids.at(i), Tree::DEVICE_ANDROID);
        model.addLocalDbNode(database(), removed); // a local database never goes by device id
        model.removeDeviceNode(removed);
        QCOMPARE(childNames(model.devicesRoot()), remainingNames);
        QCOMPARE(model.localDbRoot()->childCount(), 1);
    }

    void removedNodeReleasesItsDatabase()
    {
        // Watches the database's lifetime without holding a share itself.
        std::weak_ptr<LocalDb> watched;
        {
            Tree model;
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            auto db = database({QStringLiteral("G")});
            watched = db;
            // The database is moved into the model, so only the model holds it until commandShare
            // is taken below.
            Tree::_DBItemNode *node = model.addDeviceNode(std::move(db), QStringLiteral("P"), QStringLiteral("p"),
                                                          Tree::DEVICE_ANDROID);
            model.refreshGroups(node);
            std::shared_ptr<LocalDb> commandShare = watched.lock(); // a running command's share
            model.removeDeviceNode(QStringLiteral("p"));
            QCOMPARE(model.devicesRoot()->childCount(), 0);
            // Removing the node drops only the node's share, so the database stays alive while a
            // command still holds one.
            QVERIFY(!watched.expired());
            commandShare.reset();
            // Once the last outside share is gone, the database is destroyed, showing the model
            // kept no copy.
            QVERIFY(watched.expired());

            // Second phase: a database held only by a node that stays in the model until the model
            // is destroyed.
            watched = std::weak_ptr<LocalDb>();
            auto kept = database();
            watched = kept;
            model.addLocalDbNode(std::move(kept), QStringLiteral("k.db"));
        }
        QVERIFY(watched.expired()); // the model's end releases every node's share
    }

    void removeChildRowIgnoresRowsThatDoNotExist_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("remaining");
        // Two children exist, so valid rows are 0 and 1; -1 and 2 must be ignored without touching
        // the tree.
        QTest::newRow("negative") << -1 << 2;
        QTest::newRow("past the end") << 2 << 2;
        QTest::newRow("first") << 0 << 1;
        QTest::newRow("last") << 1 << 1;
    }

    void removeChildRowIgnoresRowsThatDoNotExist()
    {
        QFETCH(int, row);
        QFETCH(int, remaining);
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addLocalDbNode(database(), QStringLiteral("1.db"));
        model.addLocalDbNode(database(), QStringLiteral("2.db"));
        model.removeChildRow(model.localDbRoot(), row);
        // A null parent is ignored too, whatever the row.
        model.removeChildRow(nullptr, 0);
        QCOMPARE(model.localDbRoot()->childCount(), remaining);
    }

    void refreshGroups_data()
    {
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no groups") << QStringList() << QStringList();
        // Groups are shown sorted by name, not in the order they were created.
        QTest::newRow("ordered by name") << QStringList{QStringLiteral("Work"), QStringLiteral("Family")}
                                         << QStringList{QStringLiteral("Family"), QStringLiteral("Work")};
        // Expected order: numbers compare by value (2 before 10), case is ignored, and the
        // accented É sorts among the E words.
        QTest::newRow("reader's order: numbers, case, accents")
            << QStringList{QStringLiteral("Family 10"), QStringLiteral("Zoo"), QStringLiteral("family 2"),
                           s("Éclair"), QStringLiteral("Work")}
            << QStringList{s("Éclair"), QStringLiteral("family 2"), QStringLiteral("Family 10"), QStringLiteral("Work"),
                           QStringLiteral("Zoo")};
        // The expected order puts the Latin name before both CJK names.
        QTest::newRow("CJK after Latin") << QStringList{s("王"), QStringLiteral("Zoo"), s("李")}
                                         << QStringList{QStringLiteral("Zoo"), s("李"), s("王")};
    }

    void refreshGroups()
    {
        QFETCH(QStringList, groups);
        QFETCH(QStringList, shown);
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Tree::_DBItemNode *node = model.addLocalDbNode(database(groups), QStringLiteral("g.db"));
        // Calling refreshGroups twice must replace the group nodes, not append a second set.
        model.refreshGroups(node);
        QCOMPARE(childNames(node), shown);
        model.refreshGroups(node);
        QCOMPARE(childNames(node), shown); // twice does not duplicate
        for (int i = 0; i < node->childCount(); ++i) {
            // Each child must be a group node, not merely a generic item node.
            const auto *group = dynamic_cast<const Tree::_GroupItemNode *>(node->child(i));
            QVERIFY(group);
            QCOMPARE(group->kind(), int(Tree::NODE_GROUP));
            QCOMPARE(group->group().name(), shown.at(i));
            // Each group node carries a positive id read from the database.
            QVERIFY(group->group().id() > 0);
            // Group nodes have no children.
            QCOMPARE(model.rowCount(model.indexOf(group)), 0);
        }
    }

    void localDatabasesAreListedByName_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("shown");
        // Local databases are inserted at a sorted position: numbers by value and case ignored, so
        // a2 comes before A10, which comes before b.
        QTest::newRow("numbers by value, case ignored")
            << QStringList{QStringLiteral("b.db"), QStringLiteral("A10.db"), QStringLiteral("a2.db")}
            << QStringList{QStringLiteral("a2.db"), QStringLiteral("A10.db"), QStringLiteral("b.db")};
        QTest::newRow("accents beside plain letters")
            << QStringList{s("Zürich.db"), QStringLiteral("Zebra.db"), s("Äpfel.db"), QStringLiteral("Birnen.db")}
            << QStringList{s("Äpfel.db"), QStringLiteral("Birnen.db"), QStringLiteral("Zebra.db"), s("Zürich.db")};
        // A repeated name is not merged; both nodes stay.
        QTest::newRow("one name twice keeps both") << QStringList{QStringLiteral("x.db"), QStringLiteral("x.db")}
                                                   << QStringList{QStringLiteral("x.db"), QStringLiteral("x.db")};
    }

    void localDatabasesAreListedByName()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, shown);
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        for (const QString &name : added) {
            Tree::_DBItemNode *node = model.addLocalDbNode(database(), name);
            // The returned node is where the model says it is.
            QCOMPARE(Tree::nodeOf(model.indexOf(node)), node);
            QCOMPARE(model.index(model.indexOf(node).row(), 0, model.indexOf(model.localDbRoot())).data().toString(),
                     name);
        }
        // Each addition emits exactly one rowsInserted.
        QCOMPARE(inserted.size(), added.size());
        QCOMPARE(childNames(model.localDbRoot()), shown);
    }

    void refreshGroupsFollowsTheDatabase()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        auto db = database({QStringLiteral("Old")});
        Tree::_DBItemNode *node = model.addLocalDbNode(db, QStringLiteral("g.db"));
        model.refreshGroups(node);
        // Deletes "Old" by the id its group node holds and adds two groups, all committed in one
        // transaction, before the model is told.
        db->beginTransaction();
        db->deleteGroup(dynamic_cast<Tree::_GroupItemNode *>(node->child(0))->group().id());
        (void)db->ensureGroup(QStringLiteral("New A"));
        (void)db->ensureGroup(QStringLiteral("New B"));
        db->endTransaction(true);
        // A refresh rebuilds the children from the database's current state, dropping the deleted
        // group.
        model.refreshGroups(node);
        QCOMPARE(childNames(node), (QStringList{QStringLiteral("New A"), QStringLiteral("New B")}));
    }

    void refreshGroupsOfOtherNodesDoesNothing()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.addLocalDbNode(database({QStringLiteral("G")}), QStringLiteral("g.db"));
        // Refreshing a root or a null node is ignored, so the root keeps its single database
        // child.
        model.refreshGroups(model.localDbRoot());
        model.refreshGroups(nullptr);
        QCOMPARE(childNames(model.localDbRoot()), QStringList{QStringLiteral("g.db")});
        // A database node can be added with no database; refreshing it leaves it empty.
        Tree::_DBItemNode *noDb = model.addLocalDbNode(nullptr, QStringLiteral("none"));
        model.refreshGroups(noDb);
        QCOMPARE(noDb->childCount(), 0);
    }

    void refreshGroupsErrorLeavesTheNodeAsItWas()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The folder does not exist, so reading the groups fails.
        auto db = std::make_shared<LocalDb>(m_home.filePath(QStringLiteral("missing/folder/x.db")));
        Tree::_DBItemNode *node = model.addLocalDbNode(db, QStringLiteral("x.db"));
        // refreshGroups lets the failure escape as an exception derived from std::exception.
        QVERIFY_THROWS_EXCEPTION(std::exception, model.refreshGroups(node));
        // A failed refresh adds no children.
        QCOMPARE(node->childCount(), 0);
    }

    void clearChildren()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Tree::_DBItemNode *node = model.addLocalDbNode(database({QStringLiteral("A"), QStringLiteral("B")}),
                                                       QStringLiteral("g.db"));
        model.refreshGroups(node);
        // The spy records parent, first row and last row for each removal.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        // All children go in one removal: with groups A and B that is rows 0 to 1, in a single
        // signal.
        model.clearChildren(node);
        QCOMPARE(node->childCount(), 0);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.at(0).at(1).toInt(), 0);
        QCOMPARE(removed.at(0).at(2).toInt(), 1);
        model.clearChildren(node); // nothing left: no announcement
        QCOMPARE(removed.size(), 1);
    }

    void indexOfAndParentRoundTrip()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Tree::_DBItemNode *first = model.addDeviceNode(database({QStringLiteral("G1")}), QStringLiteral("first"),
                                                       QStringLiteral("1"), Tree::DEVICE_ANDROID);
        Tree::_DBItemNode *second = model.addDeviceNode(database({QStringLiteral("G2"), QStringLiteral("G3")}),
                                                        QStringLiteral("second"), QStringLiteral("2"),
                                                        Tree::DEVICE_IOS);
        model.refreshGroups(first);
        model.refreshGroups(second);

        // Covers every depth: both roots, two device nodes and a group node under the second
        // device.
        const std::initializer_list<const Tree::_ItemNode *> nodes{model.devicesRoot(), model.localDbRoot(), first,
                                                                   second, second->child(1)};
        for (const Tree::_ItemNode *node : nodes) {
            const QModelIndex index = model.indexOf(node);
            QVERIFY(index.isValid());
            QCOMPARE(Tree::nodeOf(index), node);
            // Rebuilding an index from its row and its parent must give back the same index.
            const QModelIndex viaParent = model.index(index.row(), 0, model.parent(index));
            QCOMPARE(viaParent, index);
        }
        // indexOf(nullptr) gives an invalid index.
        QVERIFY(!model.indexOf(nullptr).isValid());
        // The second device's groups are G2 at row 0 and G3 at row 1.
        QCOMPARE(model.indexOf(second->child(1)).row(), 1);
        QCOMPARE(Tree::nodeOf(model.parent(model.indexOf(second->child(1)))), second);

        // A group of the second device keeps a correct parent once the first device is gone.
        QPersistentModelIndex group(model.indexOf(second->child(1)));
        // The second device moves from row 1 to row 0; its group must keep pointing at the moved
        // device.
        model.removeDeviceNode(QStringLiteral("1"));
        QVERIFY(group.isValid());
        QCOMPARE(model.parent(group).row(), 0);
        QCOMPARE(Tree::nodeOf(model.parent(group)), second);
        QCOMPARE(group.data().toString(), QStringLiteral("G3"));
    }

    void placeholderShowsOnlyInAnEmptyView()
    {
        // Counts the pixels that differ from the view's background: text drawn in it.
        const auto inked = [](MyTreeView &view) {
            // The bottom-right pixel is taken as the background, so drawing is assumed not to
            // reach that corner.
            const QImage image = view.viewport()->grab().toImage();
            const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
            int count = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    count += image.pixel(x, y) != background ? 1 : 0;
            }
            return count;
        };
        // An empty model with one column, so the view starts with no rows.
        QStandardItemModel items(0, 1);
        MyTreeView view;
        view.setModel(&items);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // An empty view with no placeholder draws nothing over its background.
        QCOMPARE(inked(view), 0);
        view.setPlaceholderText(QStringLiteral("No contact matches \u201czzz\u201d."));
        // More than 20 differing pixels counts as text having been drawn.
        QVERIFY(inked(view) > 20);
        // An empty placeholder text draws nothing.
        view.setPlaceholderText(QString());
        QCOMPARE(inked(view), 0);

        // With rows the rows are drawn, not the line.
        items.appendRow(new QStandardItem(QString()));
        const int rowOnly = inked(view);
        view.setPlaceholderText(QStringLiteral("No contact matches \u201czzz\u201d."));
        // Once the view has rows, setting a placeholder adds no drawn pixels.
        QCOMPARE(inked(view), rowOnly);
    }

    void contextMenuSignalComesBeforeTheViewsHandling()
    {
        QStringList log;
        RecordingParent parent(&log);
        auto *view = new MyTreeView(&parent);
        QStandardItemModel items;
        view->setModel(&items);
        parent.resize(200, 200);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        // A mouse context-menu event at viewport point (5, 5), with the matching global position.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
        // The view's own handling marks the event unhandled; the window must hear of it before.
        connect(view, &MyTreeView::createContextMenu, this, [&log, &event] {
            // Logs whether the event was still accepted when the signal fired, telling apart a
            // signal sent before the view's handling from one sent after it.
            log << (event.isAccepted() ? QStringLiteral("signal") : QStringLiteral("signal after the view"));
        });
        // sendEvent delivers synchronously, so the log is complete once it returns.
        QApplication::sendEvent(view->viewport(), &event);
        // Left unhandled by the view, the event then travels on to the parent.
        QCOMPARE(log, (QStringList{QStringLiteral("signal"), QStringLiteral("parent")}));
    }

    void selectionSignalCarriesTheChange()
    {
        MyTreeView view;
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Each emission carries the selected items first and the deselected items second.
        QSignalSpy spy(&view, &MyTreeView::onSelectionChanged);

        // The first call selects row 1 and deselects nothing; the second selects row 0 and
        // deselects row 1.
        view.selectionModel()->select(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
        view.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);

        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(0).at(0).value<QItemSelection>().indexes(), QModelIndexList{model.index(1, 0)});
        QVERIFY(spy.at(0).at(1).value<QItemSelection>().isEmpty());
        QCOMPARE(spy.at(1).at(0).value<QItemSelection>().indexes(), QModelIndexList{model.index(0, 0)});
        QCOMPARE(spy.at(1).at(1).value<QItemSelection>().indexes(), QModelIndexList{model.index(1, 0)});
    }

    // Counts stand beside database and group nodes only once known, and a change reaches the
    // view; rebuilt group nodes start uncounted. The Devices root carries its hint only while
    // it has no device.
    void countsAndDevicesHint()
    {
        Tree model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Tree::_DBItemNode *local = model.addLocalDbNode(database({QStringLiteral("Kids")}), QStringLiteral("L.db"));
        model.refreshGroups(local);
        const QModelIndex localIndex = model.indexOf(local);
        // No count has been set yet, so ContactCountRole gives no value.
        QVERIFY(!localIndex.data(Tree::ContactCountRole).isValid());
        // Display text never includes the count.
        QCOMPARE(localIndex.data().toString(), QStringLiteral("L.db")); // the name stays the name

        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // A new count emits one dataChanged for that node's own index.
        model.setContactCount(local, 12);
        QCOMPARE(localIndex.data(Tree::ContactCountRole).toInt(), 12);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), localIndex);
        model.setContactCount(local, 12); // unchanged: no signal
        QCOMPARE(changed.size(), 1);
        // Zero is a known count, distinct from having no count.
        model.setContactCount(local->child(0), 0);
        QCOMPARE(model.indexOf(local->child(0)).data(Tree::ContactCountRole).toInt(), 0);
        // Rebuilding the groups makes new nodes that start with no count.
        model.refreshGroups(local);
        QVERIFY(!model.indexOf(local->child(0)).data(Tree::ContactCountRole).isValid());
        // A negative count returns the node to having no count.
        model.setContactCount(local, -1);
        QVERIFY(!localIndex.data(Tree::ContactCountRole).isValid());

        const QModelIndex devices = model.index(0, 0);
        // The Devices root carries a non-empty hint while it has no device; the Local Databases
        // root has none.
        QVERIFY(!devices.data(Tree::HintRole).toString().isEmpty());
        QVERIFY(!model.index(1, 0).data(Tree::HintRole).isValid());
        model.addDeviceNode(database(), QStringLiteral("Phone"), QStringLiteral("s1"), Tree::DEVICE_ANDROID);
        // Adding a device removes the hint; the device node itself has none.
        QVERIFY(!devices.data(Tree::HintRole).isValid());
        QVERIFY(!model.index(0, 0, devices).data(Tree::HintRole).isValid());
        model.removeDeviceNode(QStringLiteral("s1"));
        // Removing the last device brings the hint back.
        QVERIFY(!devices.data(Tree::HintRole).toString().isEmpty());
    }

};

// QTEST_MAIN supplies main(); with the widgets module in use it creates the QApplication the views
// need.
QTEST_MAIN(TestMainTreeModel)
#include "tst_maintreemodel.moc"
