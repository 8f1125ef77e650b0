// The window with a simulated iPhone attached: the real device events, the tips box, the read
// into "ios_cache", the node and its contacts; detach removes the node.
#include "app/DataFolders.h"
#include "tests/common/TestContacts.h"
#include "tests/ios/IphoneSimulator.h"
#include "tests/ui/ModalBoxWatcher.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"

#include <QFile>
#include <QTest>
#include <QTranslator>

using testing::IphoneSimulator;
using Tree = ItemModelMainTree;

// One window test against a simulated iPhone in its own data home. It attaches a phone, checks the
// node, its cache and its actions, then detaches and waits until the tree is empty.
class TestWindowIphone final : public QObject
{
    Q_OBJECT

    std::unique_ptr<testing::ScopedDataHome> m_home;
    std::unique_ptr<IphoneSimulator> m_sim;
    QTranslator m_translator;

    // Lists the display names under the tree's first top-level row, which this test reads as the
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
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
        m_home = std::make_unique<testing::ScopedDataHome>();
        // Called after ScopedDataHome is created, so the data root found later is inside the new
        // home.
        resetDataRootCache();
        m_sim = std::make_unique<IphoneSimulator>();
        m_sim->requireOwnSocket();
    }

    void attachShowsThePhoneAndDetachRemovesIt()
    {
        ModalBoxWatcher boxes; // answers the tips box
        MainWindow window(nullptr, true);
        m_sim->requireOwnSocket();
        m_sim->attach({{QStringLiteral("udid"), QStringLiteral("WIN-1")},
                       {QStringLiteral("name"), QStringLiteral("Ana’s iPhone")},
                       {QStringLiteral("fixture"), QStringLiteral("addressbook.json")}});
        // The tree must show exactly one device, under the simulator's name, within 20 seconds.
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

QTEST_MAIN(TestWindowIphone)
#include "tst_windowiphone.moc"
