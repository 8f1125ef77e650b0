/*
 * Exercises the iPhone pieces as the main window drives them: IOSSyncToPCThread run by a
 * TaskRunner, IphoneAttachReader's attach flow and its connection tips box, IosDeviceEvents'
 * attach and detach signals, and IphoneUsbSupport's check for the USB service. An IphoneSimulator
 * plays the phone, and ModalBoxWatcher records each modal box shown. The tests compare box texts
 * in English because initTestCase installs the English translation first. Before QApplication
 * starts, main gives the offscreen platform an 800 x 600 screen, which the screen-fit test relies
 * on.
 */
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "ios/IOSCachePath.h"
#include <QFileInfo>
#include "ios/widgets/IOSSyncToPCThread.h"
#include "ios/IosDeviceEvents.h"
#include "ios/widgets/IphoneAttachReader.h"
#include "ios/widgets/IphoneUsbSupport.h"
#include "TestContacts.h"
#include "IphoneSimulator.h"
#include "ModalBoxWatcher.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <memory>

using testing::IphoneSimulator;

// The reading thread under its progress dialog, and the attach/detach notices, the way the main
// window uses them.
class TestIosThread final : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<testing::ScopedDataHome> m_home;
    std::unique_ptr<IphoneSimulator> m_sim;
    // A member so the installed translator outlives every test that checks translated box texts.
    QTranslator m_translator;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<testing::ScopedDataHome>();
        // Loading must succeed, because the expected box texts below are the English translations.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
        m_sim = std::make_unique<IphoneSimulator>();
    }

    void cleanupTestCase()
    {
        m_sim.reset();
        m_home.reset();
    }

    // Each row pairs a fixture and a misbehaviour with whether the run succeeds, a text the box
    // must contain (empty meaning no box), the contacts left in the cache and the device name the
    // worker reports.
    void readUnderTheDialog_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<int>("contacts");
        QTest::addColumn<QString>("name");

        QTest::newRow("contacts arrive, no box") << QStringLiteral("addressbook.json") << QString() << true << QString() << 4 << QStringLiteral("Ana’s iPhone");
        QTest::newRow("no contacts: names iCloud") << QStringLiteral("empty.json") << QString() << true
                                                   << QStringLiteral("kept in iCloud") << 0 << QStringLiteral("Ana’s iPhone");
        QTest::newRow("refusal: the device's reason")
            << QStringLiteral("addressbook.json") << QStringLiteral("refuse") << false
            << QStringLiteral("Device refused synchronization. Reason: Busy.") << 0 << QStringLiteral("Ana’s iPhone");
        QTest::newRow("passcode: protocol error")
            << QStringLiteral("addressbook.json") << QStringLiteral("password-protected") << false
            << QStringLiteral("Protocol error:failed to create lockdownd client, error:-17.") << 0 << QString();
    }

    void readUnderTheDialog()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, misbehave);
        QFETCH(bool, succeeded);
        QFETCH(QString, boxText);
        QFETCH(int, contacts);
        QFETCH(QString, name);
        // currentDataTag()[0] is a char printed as its code: "contacts arrive, no box" gives
        // THREAD-99 and "refusal: the device's reason" gives THREAD-114; the four rows start with
        // different letters, so each has its own cache.
        const QString udid = QStringLiteral("THREAD-") + QString::number(QTest::currentDataTag()[0]);
        m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Ana’s iPhone")},
                       {QStringLiteral("fixture"), fixture}, {QStringLiteral("misbehave"), misbehave},
                       {QStringLiteral("reason"), QStringLiteral("Busy")}});
        const auto detach = qScopeGuard([&] { m_sim->detach(udid); });
        m_sim->requireOwnSocket();
        LocalDb db(iosCacheDbPath(udid), std::make_shared<IOSContactCombineRule>());
        // The cache is created up front, so the worker is handed a db that already exists.
        db.create();

        // The watcher is built before the task so it records every modal box the run raises.
        ModalBoxWatcher watcher;
        TaskRunner task(nullptr, QString());
        IOSSyncToPCThread worker(udid, &db, task.form());
        worker.setReplyTimeoutMs(3000);
        // run() reports whether the worker succeeded, compared with the row's expectation.
        QCOMPARE(task.run(worker), succeeded);
        // A box is expected exactly when boxText is set, and only the first box's text is checked.
        QCOMPARE(watcher.seen().isEmpty(), boxText.isEmpty());
        if (!boxText.isEmpty())
            QVERIFY2(watcher.seen().first().text.contains(boxText), qPrintable(watcher.seen().first().text));
        QCOMPARE(db.listContactSummaries(0, QString()).size(), contacts);
        QCOMPARE(worker.deviceName(), name);
    }

    // boxes lists the texts expected after the tips box; beforeReadCalled says whether the
    // callback passed to read() should run.
    void attachFlow_data()
    {
        QTest::addColumn<QString>("udid");
        QTest::addColumn<QString>("misbehave");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("boxes"); // after the tips box
        QTest::addColumn<bool>("beforeReadCalled");

        QTest::newRow("read and shown") << QStringLiteral("FLOW-OK") << QString() << true << QStringList() << true;
        QTest::newRow("refused: error box, no node")
            << QStringLiteral("FLOW-REFUSE") << QStringLiteral("refuse") << false
            << QStringList{QStringLiteral("Device refused synchronization. Reason: Busy.")} << true;
        // An identifier with a parent reference is refused before any read, so the simulator never
        // attaches it and the callback never runs.
        QTest::newRow("identifier unfit for a file name")
            << QStringLiteral("../evil") << QString() << false
            << QStringList{QStringLiteral("cannot be used as a file name")} << false;
    }

    void attachFlow()
    {
        QFETCH(QString, udid);
        QFETCH(QString, misbehave);
        QFETCH(bool, shown);
        QFETCH(QStringList, boxes);
        QFETCH(bool, beforeReadCalled);
        m_sim->requireOwnSocket();
        // The simulator only receives identifiers that can name a cache; the guard below makes the
        // same test, so it never detaches one it did not attach.
        if (isValidUdid(udid)) {
            m_sim->attach({{QStringLiteral("udid"), udid}, {QStringLiteral("name"), QStringLiteral("Flow")},
                           {QStringLiteral("fixture"), QStringLiteral("addressbook.json")},
                           {QStringLiteral("misbehave"), misbehave}, {QStringLiteral("reason"), QStringLiteral("Busy")}});
        }
        const auto detach = qScopeGuard([&] {
            if (isValidUdid(udid))
                m_sim->detach(udid);
        });
        ModalBoxWatcher watcher;
        int calls = 0;
        bool tipsBeforeRead = false;
        // The callback counts its calls and records whether exactly one box, the tips, had been
        // seen when it ran, which means the tips appear before the read.
        const IphoneAttachReader::Result result = IphoneAttachReader::read(udid, [&] {
            ++calls;
            tipsBeforeRead = watcher.seen().size() == 1;
        }, 3000);
        // A db comes back only when the device was read and shown.
        QCOMPARE(result.db != nullptr, shown);
        QCOMPARE(calls, beforeReadCalled ? 1 : 0);
        QCOMPARE(tipsBeforeRead, beforeReadCalled);
        // Every row shows the tips box first, then its listed boxes.
        QCOMPARE(watcher.seen().size(), 1 + boxes.size());
        const SeenBox &tips = watcher.seen().first();
        QCOMPARE(tips.title, QStringLiteral("Quillmarten Contact Porter"));
        QCOMPARE(tips.textFormat, Qt::RichText);
        QVERIFY(tips.text.contains(QStringLiteral(":/res/iphone_setting1.jpg")));
        QVERIFY(tips.flags.testFlag(Qt::FramelessWindowHint));
        // The tips box's style sheet must end with exactly this rule, CR LF included.
        QVERIFY(tips.styleSheet.endsWith(QStringLiteral("\r\nQMessageBox{background:#FAFAFA;}")));
        for (int i = 0; i < boxes.size(); ++i)
            QVERIFY2(watcher.seen().at(i + 1).text.contains(boxes.at(i)), qPrintable(watcher.seen().at(i + 1).text));
        if (shown) {
            QCOMPARE(result.deviceName, QStringLiteral("Flow"));
            QCOMPARE(result.db->listContactSummaries(0, QString()).size(), 4);
        }
    }

    // On a small screen (800 x 600, see main) the tips box fits it whole: its pictures
    // are scaled down, never cut, and the text around them stays.
    void connectionTipsFitTheScreen()
    {
        // Starts as "box not seen", so an empty problem can only come from the probe having run.
        QString problem = QStringLiteral("box not seen");
        // The probe inspects the box while it is up and returns true only if it found nothing
        // wrong; its result is kept in seen().probe.
        ModalBoxWatcher watcher(QMessageBox::Ok, [&problem] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return false;
            const QRect screen = box->screen()->availableGeometry();
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
            problem.clear();
            // The whole frame, decorations included, must lie inside the screen's available area.
            if (!screen.contains(box->frameGeometry()))
                problem += QStringLiteral("box %1,%2 %3x%4 outside the screen %5x%6; ")
                               .arg(box->x()).arg(box->y()).arg(box->width()).arg(box->height())
                               .arg(screen.width()).arg(screen.height());
            // heightForWidth() at the label's width is the height its text needs; anything above
            // the actual height means the text is cut.
            if (!label || label->heightForWidth(label->width()) > label->height())
                problem += QStringLiteral("text cut; ");
            // Picks the width attribute out of each <img> tag in the box's rich text.
            static const QRegularExpression width(QStringLiteral("<img [^>]*width=\"(\\d+)\""));
            auto it = width.globalMatch(box->text());
            int pictures = 0;
            while (it.hasNext()) {
                ++pictures;
                const int shown = it.next().captured(1).toInt();
                // Each picture must fit inside the label's contents and stay at least 100 px wide.
                if (!label || shown > label->contentsRect().width() || shown < 100)
                    problem += QStringLiteral("picture %1 px wide; ").arg(shown);
            }
            // Exactly two pictures are expected in the tips.
            if (pictures != 2)
                problem += QStringLiteral("%1 pictures; ").arg(pictures);
            return problem.isEmpty();
        });
        // Confirms that main's 600-pixel-high screen took effect; without it the fit checks would
        // prove nothing.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().height(), 600);
        IphoneAttachReader::showConnectionTips();
        QCOMPARE(watcher.seen().size(), 1);
        QVERIFY2(watcher.seen().first().probe, qPrintable(problem));
        QVERIFY(watcher.seen().first().text.contains(QStringLiteral("passcode")));
        QVERIFY(watcher.seen().first().text.contains(QStringLiteral(":/res/iTunes_setting1.jpg")));
    }

    void attachAndDetachArriveQueuedInTheGuiThread()
    {
        m_sim->requireOwnSocket();
        IosDeviceEvents events;
        QStringList seen;
        bool allInGuiThread = true;
        connect(&events, &IosDeviceEvents::iosDeviceConnected, this, [&](const QString &udid) {
            seen << QStringLiteral("+") + udid;
            allInGuiThread = allInGuiThread && QThread::currentThread() == qApp->thread();
        });
        connect(&events, &IosDeviceEvents::iosDeviceDisconnected, this, [&](const QString &udid) {
            seen << QStringLiteral("-") + udid;
            allInGuiThread = allInGuiThread && QThread::currentThread() == qApp->thread();
        });
        // The slots check that each notice is handled in the GUI thread.
        QVERIFY(events.start());
        // The library allows one subscription per process.
        IosDeviceEvents second;
        QVERIFY(!second.start());

        m_sim->attach({{QStringLiteral("udid"), QStringLiteral("EVT-1")}});
        // QTRY waits for the queued delivery to reach the slot.
        QTRY_COMPARE(seen.join(u','), QStringLiteral("+EVT-1"));
        m_sim->detach(QStringLiteral("EVT-1"));
        QTRY_COMPARE(seen, QStringList({QStringLiteral("+EVT-1"), QStringLiteral("-EVT-1")}));
        // The same phone twice in a row: both notices are delivered.
        m_sim->attach({{QStringLiteral("udid"), QStringLiteral("EVT-1")}});
        m_sim->detach(QStringLiteral("EVT-1"));
        m_sim->attach({{QStringLiteral("udid"), QStringLiteral("EVT-1")}});
        // Three more notices after the first two make five.
        QTRY_COMPARE(seen.size(), 5);
        QCOMPARE(seen.mid(2), QStringList({QStringLiteral("+EVT-1"), QStringLiteral("-EVT-1"), QStringLiteral("+EVT-1")}));
        QVERIFY(allInGuiThread);
        events.stop();
        QVERIFY(second.start()); // free again once the first one stopped
        second.stop();
        // The last attach is undone, so later tests see no device.
        m_sim->detach(QStringLiteral("EVT-1"));
    }

    void usbServiceDetection_data()
    {
        QTest::addColumn<QString>("socketAddress");
        QTest::addColumn<bool>("serviceFileExists");
        QTest::addColumn<bool>("installed");
        // Installed when any candidate file exists or the socket address is configured, per these
        // rows.
        QTest::newRow("nothing") << QString() << false << false;
        QTest::newRow("service file present") << QString() << true << true;
        QTest::newRow("service address configured") << QStringLiteral("UNIX:/tmp/x") << false << true;
    }

    void usbServiceDetection()
    {
        QFETCH(QString, socketAddress);
        QFETCH(bool, serviceFileExists);
        QFETCH(bool, installed);
        QTemporaryDir dir;
        // Only this file may exist; the first candidate passed below is never created.
        const QString file = dir.filePath(QStringLiteral("usbmuxd"));
        if (serviceFileExists) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A default-constructed QProcessEnvironment is empty, so only the address inserted here is
        // seen, not the test process's own environment.
        QProcessEnvironment environment;
        if (!socketAddress.isEmpty())
            environment.insert(QStringLiteral("USBMUXD_SOCKET_ADDRESS"), socketAddress);
        QCOMPARE(IphoneUsbSupport::isInstalled(environment, {dir.filePath(QStringLiteral("missing")), file}), installed);
    }

    void startupCheckNeverBlocksWithTheServicePresent()
    {
        // The simulator's address is configured, so the service counts as present: no box.
        m_sim->requireOwnSocket();
        ModalBoxWatcher watcher;
        // check() must not show a box here, since the service counts as present.
        IphoneUsbSupport::check();
        QVERIFY(watcher.seen().isEmpty());
    }

    void pairingNoticeIsNotADetach_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("viaUsb");
        QTest::addColumn<QString>("expected");
        // Per the row names, kinds 1, 2 and 3 are an attach, a detach and a pairing notice; only
        // attaches and detaches over USB produce a signal.
        QTest::newRow("attach") << 1 << true << QStringLiteral("+P");
        QTest::newRow("detach") << 2 << true << QStringLiteral("-P");
        QTest::newRow("paired") << 3 << true << QString();
        QTest::newRow("attach over the network") << 1 << false << QString();
    }

    void pairingNoticeIsNotADetach()
    {
        QFETCH(int, kind);
        QFETCH(bool, viaUsb);
        QFETCH(QString, expected);
        IosDeviceEvents events;
        QString seen;
        connect(&events, &IosDeviceEvents::iosDeviceConnected, this, [&](const QString &u) { seen = u'+' + u; });
        connect(&events, &IosDeviceEvents::iosDeviceDisconnected, this, [&](const QString &u) { seen = u'-' + u; });
        // deliver() is called directly, without start(), so no simulator is involved.
        events.deliver(kind, "P", viaUsb);
        // seen stays empty when no signal fires.
        QCOMPARE(seen, expected);
    }
};

// Offscreen, the screen is a small laptop's, 800 x 600, where the connection tips once ran over.
int main(int argc, char *argv[])
{
    // Lives for all of main, so the screen file still exists while QApplication and the tests run.
    QTemporaryDir config;
    // Only the offscreen platform gets a screen file; other platforms run with their own screens.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && config.isValid()) {
        QFile screens(config.filePath(QStringLiteral("screens.json")));
        if (screens.open(QIODevice::WriteOnly)) {
            screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 800, "height": 600,
                                           "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
            screens.close();
            // Passes the file through the platform's configfile option; encodeName gives the path
            // in the local 8-bit encoding an environment variable takes.
            qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
        }
    }
    QApplication app(argc, argv);
    TestIosThread test;
    // Lets QTest find test data relative to this source file.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_iosthread.moc"
