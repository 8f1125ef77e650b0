// The window with simulated phones attached: the real device events and the adb monitor, the
// reads into the caches, the nodes and their contacts; detaching removes the nodes. The adb
// stand-in is first on PATH and usbmuxd is the simulator's socket, so no real phone is reached.
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "AndroidTestSupport.h"
#include "TestContacts.h"
#include "IphoneSimulator.h"
#include "ModalBoxWatcher.h"
#include "android/AndroidMonitor.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QTranslator>

#include <functional>

using testing::IphoneSimulator;
using androidtest::FakeAdb;
using androidtest::fixture;
using Tree = ItemModelMainTree;

class TestWindowDevices final : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScopedDataHome> m_home;
    std::unique_ptr<IphoneSimulator> m_sim;
    std::unique_ptr<FakeAdb> m_adb;
    QTranslator m_translator;

    // Lists the display names under the tree's first top-level row, which these tests read as the
    // attached devices.
    static QStringList deviceNames(MainWindow &window)
    {
        QStringList names;
        const QModelIndex devices = window.treeModel().index(0, 0);
        for (int r = 0; r < window.treeModel().rowCount(devices); ++r)
            names << window.treeModel().index(r, 0, devices).data().toString();
        return names;
    }

private slots:
    void initTestCase()
    {
        // The English translation is installed so that the box texts matched below, such as
        // "passcode" and "Allow USB debugging?", come out in English.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
        m_home = std::make_unique<testing::ScopedDataHome>();
        // Called after ScopedDataHome is created, so the data root found later is inside the new
        // home.
        resetDataRootCache();
        m_sim = std::make_unique<IphoneSimulator>();
        m_sim->requireOwnSocket();
        m_adb = std::make_unique<FakeAdb>(); // no phones yet
    }

    void androidAttachShowsThePhoneAndDetachRemovesIt()
    {
        // Records every modal box the window opens, so the test can check their number and their
        // text.
        ModalBoxWatcher boxes;
        MainWindow window(nullptr, true);
        m_adb->addPhone(QStringLiteral("SIM0001"), fixture(QStringLiteral("phone_one.json")));
        QTRY_COMPARE_WITH_TIMEOUT(window.treeModel().deviceCount(Tree::DEVICE_ANDROID), 1, 40000);
        const TreeSelection sel = window.currentTreeSelection();
        QVERIFY(sel.dbNode);
        QCOMPARE(sel.dbNode->deviceId(), QStringLiteral("SIM0001"));
        QVERIFY(window.contactsModel().rowCount() > 0);
        QVERIFY(window.keptActions().newContact->isEnabled());
        // An authorized phone must open no box. On failure the first box's text becomes the
        // message.
        QVERIFY2(boxes.seen().isEmpty(), boxes.seen().isEmpty() ? "" : qPrintable(boxes.seen().first().text));

        m_adb->removePhone(QStringLiteral("SIM0001"));
        QTRY_COMPARE_WITH_TIMEOUT(window.treeModel().deviceCount(Tree::DEVICE_ANDROID), 0, 15000);
    }

    // A phone adb lists but may not use says what the person must do, once, and shows up as soon
    // as it is allowed.
    void androidPhoneWaitingForThePersonIsExplained_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("advice");
        QTest::newRow("not yet allowed") << QStringLiteral("unauthorized") << QStringLiteral("Allow USB debugging?");
        QTest::newRow("no permission")
            << QStringLiteral("no permissions (user in plugdev group; are your udev rules wrong?); see "
                              "[http://developer.android.com/tools/device.html]")
            << QStringLiteral("plugdev");
    }

    void androidPhoneWaitingForThePersonIsExplained()
    {
        QFETCH(QString, state);
        QFETCH(QString, advice);
        ModalBoxWatcher boxes;
        MainWindow window(nullptr, true);
        const QString book = fixture(QStringLiteral("phone_one.json"));
        // WAIT01 is listed in the given adb state rather than "device", so it cannot be read yet.
        m_adb->addPhone(QStringLiteral("WAIT01"), book, true, {}, state);
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen().size(), 1, 15000);
        QVERIFY2(boxes.seen().first().text.contains(advice), qPrintable(boxes.seen().first().text));
        QVERIFY(boxes.seen().first().text.contains(QStringLiteral("WAIT01")));
        QCOMPARE(window.treeModel().deviceCount(Tree::DEVICE_ANDROID), 0);
        // Still waiting a few polls later: said once only.
        QTest::qWait(int(2 * AndroidMonitor::kPollInterval.count()) + 500);
        QCOMPARE(boxes.seen().size(), 1);

        // Once adb reports "device", the phone is read and appears in the tree without a further
        // box.
        m_adb->setPhoneState(QStringLiteral("WAIT01"), QStringLiteral("device"));
        QTRY_COMPARE_WITH_TIMEOUT(window.treeModel().deviceCount(Tree::DEVICE_ANDROID), 1, 40000);
        m_adb->removePhone(QStringLiteral("WAIT01"));
        QTRY_COMPARE_WITH_TIMEOUT(window.treeModel().deviceCount(Tree::DEVICE_ANDROID), 0, 15000);
    }

    // The new phone is selected when nobody was looking at anything; a database in view stays.
    void attachSelectsThePhoneOnlyWhenNothingElseIsInView_data()
    {
        QTest::addColumn<bool>("android");
        QTest::addColumn<bool>("databaseInView");
        QTest::newRow("iPhone, nothing selected") << false << false;
        QTest::newRow("iPhone, a database in view") << false << true;
        QTest::newRow("Android, nothing selected") << true << false;
        QTest::newRow("Android, a database in view") << true << true;
    }

    void attachSelectsThePhoneOnlyWhenNothingElseIsInView()
    {
        QFETCH(bool, android);
        QFETCH(bool, databaseInView);
        // Family.db is created before the window, so the local database root starts with exactly
        // one child.
        LocalDb family(localDbFolder().filePath(QStringLiteral("Family.db")));
        family.create();
        // The guard removes Family.db even when a check fails and the test returns early.
        const auto removeFamily = qScopeGuard([&family] { (void)family.remove(); });
        ModalBoxWatcher boxes; // answers the tips box
        MainWindow window(nullptr, true);
        Tree &tree = window.treeModel();
        QCOMPARE(tree.localDbRoot()->childCount(), 1);
        if (databaseInView)
            window.ui().treeMain->setCurrentIndex(tree.indexOf(tree.localDbRoot()->child(0)));
        else
            window.ui().treeMain->setCurrentIndex(QModelIndex());
        // Each row gets its own id, for example VIEW-I-2 for an iPhone with a database in view, so
        // no row meets a phone left from another row.
        const QString id = QStringLiteral("VIEW-%1-%2").arg(android ? QStringLiteral("A") : QStringLiteral("I")).arg(databaseInView ? 2 : 1);
        std::function<void()> detach;
        if (android) {
            m_adb->addPhone(id, fixture(QStringLiteral("phone_one.json")));
            detach = [this, id] { m_adb->removePhone(id); };
        } else {
            m_sim->requireOwnSocket();
            m_sim->attach({{QStringLiteral("udid"), id}, {QStringLiteral("name"), QStringLiteral("Ben’s iPhone")},
                           {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
            detach = [this, id] { m_sim->detach(id); };
        }
        // The guard calls whatever detach holds when the test returns. After the explicit detach
        // below it holds a no-op, so the phone is not detached twice.
        const auto detachAtEnd = qScopeGuard([&detach] { detach(); });
        QTRY_COMPARE_WITH_TIMEOUT(deviceNames(window).size(), 1, 40000);
        const TreeSelection sel = window.currentTreeSelection();
        QVERIFY(sel.dbNode);
        if (databaseInView) {
            // With a database in view, the attach leaves the selection on Family.db instead of
            // moving it to the phone.
            QCOMPARE(sel.dbNode->name(), QStringLiteral("Family.db"));
        } else {
            QCOMPARE(sel.dbNode->deviceId(), id);
            QVERIFY(window.contactsModel().rowCount() > 0);
        }
        detach();
        detach = [] {};
        QTRY_COMPARE_WITH_TIMEOUT(deviceNames(window).size(), 0, 15000);
    }

    void attachShowsThePhoneAndDetachRemovesIt()
    {
        ModalBoxWatcher boxes; // answers the tips box
        MainWindow window(nullptr, true);
        m_sim->requireOwnSocket();
        m_sim->attach({{QStringLiteral("udid"), QStringLiteral("WIN-1")},
                       {QStringLiteral("name"), QStringLiteral("Ana’s iPhone")},
                       {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        // The tree must show exactly one device, under the name given to the simulator, within 20
        // seconds.
        QTRY_COMPARE_WITH_TIMEOUT(deviceNames(window), QStringList{QStringLiteral("Ana’s iPhone")}, 20000);
        QVERIFY(!boxes.seen().isEmpty());
        QVERIFY(boxes.seen().first().text.contains(QStringLiteral("passcode"))); // the connection tips
        // The read writes the phone's cache under the data root, at ios_cache/<udid>.
        QVERIFY(QFile::exists(dataRoot().filePath(QStringLiteral("ios_cache/WIN-1"))));

        // The node is selected and its contacts listed; an iPhone is read-only.
        const TreeSelection sel = window.currentTreeSelection();
        QVERIFY(sel.dbNode);
        QCOMPARE(sel.dbNode->deviceType(), int(Tree::DEVICE_IOS));
        QVERIFY(window.contactsModel().rowCount() > 0);
        QVERIFY(window.keptActions().backup->isEnabled());
        QVERIFY(!window.keptActions().newContact->isEnabled());

        m_sim->detach(QStringLiteral("WIN-1"));
        QTRY_VERIFY_WITH_TIMEOUT(deviceNames(window).isEmpty(), 10000);
        // Once the node is gone, the contacts list empties as well.
        QCOMPARE(window.contactsModel().rowCount(), 0);
    }
};

QTEST_MAIN(TestWindowDevices)
#include "tst_windowdevices.moc"
