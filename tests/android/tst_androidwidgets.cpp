// The reading thread under its progress dialog, and the WiFi dialog, against the stand-ins.

#include "AndroidTestSupport.h"

#include "android/AdbConnector.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidWifiConnector.h"
#include "android/widgets/AndroidPhoneLoader.h"
#include "android/widgets/AndroidWIFIForm.h"
#include "core/folders/DataFolders.h"
#include "android/widgets/AndroidSendChangesThread.h"
#include "core/model/EntityType.h"
#include "android/widgets/SyncBackupThread.h"
#include "android/widgets/SyncRestoreThread.h"
#include "WriteTestSupport.h"
#include "TestContacts.h"
#include "ModalBoxWatcher.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTranslator>

using namespace androidtest;

namespace {

// Runs the Android widgets end to end under a Qt test harness. Restore, backup and send-changes
// worker threads run inside a TaskRunner's progress form, against a FakeAdb phone or a
// SimulatedPhone, while a ModalBoxWatcher records each message box so tests can check its count,
// text and icon. The WiFi dialog tests type into its address field and click its buttons, then
// check what is refused, how failures are worded and how the dialog is laid out. The loader tests
// check that readAndroidPhone replaces a phone's cache file only after a full reading, and that it
// refuses identifiers unfit to name a file. Every connector here gets kNoPauses, two zero-length
// pauses, so no test waits on them.
constexpr ConnectorPauses kNoPauses{std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
// Each FakeAdb phone is registered under this serial, and each AdbConnector is built with the same
// value, so the connector addresses the registered phone.
const QString kSerial = QStringLiteral("0123456789ABCDEF");

} // namespace

// QtTest runs the private slots in the order they are declared, with initTestCase before all the
// others.
class TestAndroidWidgets final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // If this QVERIFY fails inside initTestCase, QtTest skips every later test, all of which
        // compare against the English wording.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    // The plain restore path: the worker reads a one-contact fixture through adb, run returns
    // true, the device name keeps its non-ASCII characters intact, no box is shown and exactly one
    // contact lands in the cache.
    void readsUnderTheProgressDialog()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")));
        // The cache file lies inside the scoped data home, so each test starts with its own
        // database; create() is called before any worker touches it.
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        ModalBoxWatcher boxes;
        // A null parent and an empty title; task.form() is the progress form handed to the worker,
        // and its cancel button is what the cancel test below clicks.
        TaskRunner task(nullptr, QString());
        SyncRestoreThread worker(&cache, freePort(), task.form());
        QVERIFY(task.run(worker));
        QCOMPARE(worker.deviceName(), QStringLiteral("Zoë's Pixel — 李的手机"));
        // A successful restore shows no box at all, unlike the backup below, which reports its
        // count in one.
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(contactCount(cache), 1);
    }

    void transferShowsItsSuccessText()
    {
        // A phone with no contacts yet, so every one of the three source contacts is new to it.
        SimulatedPhone phone(0);
        QList<Contact> contacts = phone.sourceContacts(3);
        // The merge keeps no label of these two, which a reading of the phone gives them.
        for (Contact &contact : contacts) {
            contact.entities().remove(pim::ENTITY_NICKNAME);
            contact.entities().remove(pim::ENTITY_ORGANIZATION);
        }
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        SyncBackupThread worker(contacts, &phone.cache(), phone.port(), task.form());
        QVERIFY(task.run(worker));
        // Exactly one box, the success text; its number is the count of contacts passed to the
        // worker.
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Successfully transferred 3 contacts to Android."));
        // An empty difference means the cache mirrors the phone's book field by field after the
        // backup.
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The phone refuses the deletion: run returns false, the phone's own wording reaches the box
    // unchanged and both contacts stay in its book.
    void refusedDeletionShowsTheMessage()
    {
        SimulatedPhone phone(2);
        phone.setRestoreArgs({QStringLiteral("--fault"), QStringLiteral("error")});
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        AndroidSendChangesThread worker(task.form(), &phone.cache(), phone.port());
        // An empty search text returns every cached contact, so all of them are marked for
        // deletion.
        worker.setDeleteContacts(phone.cache().searchContacts(0, QString()));
        QVERIFY(!task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("Kontakte gesperrt")), qPrintable(boxes.seen().first().text));
        // The book still holds two contacts, so the refused request deleted nothing.
        QCOMPARE(phone.book().value(QStringLiteral("contacts")).toArray().size(), 2);
    }

    // The phone reports version 1: the restore fails with a box naming the 3.0.3 it needs, leaves
    // deviceName empty and stores no contact.
    void failureShowsTheMessage()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        adb.addPhone(kSerial, fixture(QStringLiteral("phone_one.json")), true, {QStringLiteral("--version"), QStringLiteral("1")});
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        SyncRestoreThread worker(&cache, freePort(), task.form());
        QVERIFY(!task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("3.0.3 needed")), qPrintable(boxes.seen().first().text));
        QVERIFY(worker.deviceName().isEmpty());
        QCOMPARE(contactCount(cache), 0);
    }

    // A 30-contact book whose phone falls silent at 20. The cancel button is clicked 1.5 seconds
    // in, and the clock starts at that click, so the elapsed time covers only the span from cancel
    // to the end of run.
    void cancelEndsASilentPhonePromptly()
    {
        testing::ScopedDataHome home;
        FakeAdb adb;
        const QString book = home.filePath(QStringLiteral("book.json"));
        // Writes a generated book of 30 contacts into the scoped home.
        generateBook(book, 30, 0);
        adb.addPhone(kSerial, book, true, {QStringLiteral("--silent-at"), QStringLiteral("20")});
        AndroidContactsDb cache(home.filePath(QStringLiteral("cache.db")), std::make_shared<AdbConnector>(kSerial, kNoPauses));
        cache.create();
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        SyncRestoreThread worker(&cache, freePort(), task.form());
        QElapsedTimer clock;
        // The timer has the form as context, so it fires inside the event loop of task.run; the
        // task and clock captured by reference are locals that outlive run.
        QTimer::singleShot(1500, task.form(), [&task, &clock] {
            clock.start();
            task.form()->cancelButton()->click();
        });
        QVERIFY(!task.run(worker));
        // The dialog waits for the worker; the worker must not wait for the phone, whose silence
        // would last the reader's idle limit of a minute (a busy machine may take a few seconds).
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        // A cancel shows no box, and the cache stays empty although the phone had answered up to
        // its silence.
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(contactCount(cache), 0);
    }

    // Each row fails the dialog's address check: a port appended, a name instead of numbers,
    // nothing at all, or three groups instead of four.
    void wifiDialogRefusesInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::newRow("address with a port") << QStringLiteral("192.168.1.20:48888");
        QTest::newRow("host name") << QStringLiteral("phone.local");
        QTest::newRow("empty") << QString();
        QTest::newRow("three groups") << QStringLiteral("10.0.1");
    }

    // The refusal happens before any connection: one warning box with the fixed text, the dialog
    // stays open, and the typed text is kept as it was so it can be corrected.
    void wifiDialogRefusesInput()
    {
        QFETCH(QString, input);
        ModalBoxWatcher boxes;
        // The third argument is the port the dialog connects to; freePort() supplies one on which
        // nothing is expected to listen.
        AndroidWIFIForm form(nullptr, kNoPauses, freePort());
        form.show();
        form.addressEdit()->setText(input);
        form.connectButton()->click();
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().first().text, QStringLiteral("Input Error. Please input the correct WiFi connection info."));
        QCOMPARE(boxes.seen().first().icon, QMessageBox::Warning);
        QVERIFY(form.isVisible());
        QCOMPARE(form.addressEdit()->text(), input);
    }

    void wifiDialogTimeoutThenCancel()
    {
        ModalBoxWatcher boxes;
        AndroidWIFIForm form(nullptr, kNoPauses, freePort());
        // A zero-delay timer queues the clicks so they run only once execConnector has entered its
        // own loop; called before it, they would act on a dialog not yet executing.
        QTimer::singleShot(0, &form, [&form] {
            form.addressEdit()->setText(QStringLiteral("127.0.0.1"));
            form.connectButton()->click();
            form.closeButton()->click();
        });
        // Closing after a failed attempt hands back no connector.
        QVERIFY(form.execConnector() == nullptr);
        QCOMPARE(boxes.seen().size(), 1);
        // The fixed sentence appears even though nothing listening on the loopback address means a
        // refused connection rather than a real timeout.
        QVERIFY2(boxes.seen().first().text.contains(
                     QStringLiteral("Connection Timeout.Please make sure you input the WiFi connection info correctly.")),
                 qPrintable(boxes.seen().first().text));
    }

    // The fixed sentence stays first; the second line names the cause and what to check. These
    // are the user's to mend, so the box sends nobody to support.
    void wifiDialogNamesTheCause_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("cause");
        QTest::newRow("refused: nothing listens") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.1 refused the connection");
        QTest::newRow("invalid address") << QStringLiteral(" 999.1.1.1") << QStringLiteral("999.1.1.1 is not a valid address");
        QTest::newRow("number over 255") << QStringLiteral("192.168.1.256") << QStringLiteral("192.168.1.256 is not a valid address");
    }

    // Refused or malformed addresses are reported within a second with a Critical box of exactly
    // two lines: the fixed sentence, then the cause. The box names no support contact and holds no
    // '@', and the dialog stays open.
    void wifiDialogNamesTheCause()
    {
        QFETCH(QString, input);
        QFETCH(QString, cause);
        ModalBoxWatcher boxes;
        AndroidWIFIForm form(nullptr, kNoPauses, freePort());
        form.show();
        QElapsedTimer clock;
        clock.start();
        form.addressEdit()->setText(input);
        form.connectButton()->click();
        // Refused or invalid is known at once, not after a time limit.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(boxes.seen().size(), 1);
        const SeenBox &box = boxes.seen().first();
        QCOMPARE(box.icon, QMessageBox::Critical);
        // Splitting on newlines must give exactly two parts; a third line would make the QCOMPARE
        // below fail.
        const QStringList lines = box.text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Connection Timeout.Please make sure you input the WiFi connection info correctly."));
        QVERIFY2(lines.at(1).startsWith(cause), qPrintable(lines.at(1)));
        QVERIFY2(!box.text.contains(QStringLiteral("Please contact")), qPrintable(box.text));
        QVERIFY2(!box.text.contains(u'@'), qPrintable(box.text));
        QVERIFY(form.isVisible());
    }

    // Every cause gets its own line, naming the address and something to check.
    void wifiProblemTexts_data()
    {
        // The socket error goes into an int column and is cast back to
        // QAbstractSocket::SocketError in the test.
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("advice");
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError) << QStringLiteral("refused the connection")
                                 << QStringLiteral("open the app and tap its Connection button");
        QTest::newRow("no route") << int(QAbstractSocket::NetworkError) << QStringLiteral("no route to 10.1.2.3")
                                  << QStringLiteral("Check that the phone and this computer are on the same WiFi network");
        QTest::newRow("timed out") << int(QAbstractSocket::SocketTimeoutError) << QStringLiteral("did not answer within 15 seconds")
                                   << QStringLiteral("no firewall blocks port 48888");
        QTest::newRow("invalid address") << int(QAbstractSocket::HostNotFoundError) << QStringLiteral("not a valid address")
                                         << QStringLiteral("Type the address exactly as the app on the phone shows it");
        QTest::newRow("anything else") << int(QAbstractSocket::UnknownSocketError) << QStringLiteral("could not be reached on port 48888")
                                       << QStringLiteral("Check that the phone is on the same WiFi network");
    }

    // connectionProblem is called as a static function, without a dialog. For each socket error
    // the second line must contain the address, the cause words in any letter case and the advice,
    // and the whole text never mentions support.
    void wifiProblemTexts()
    {
        QFETCH(int, cause);
        QFETCH(QString, words);
        QFETCH(QString, advice);
        const QString text =
            AndroidWIFIForm::connectionProblem(QStringLiteral("10.1.2.3"), QAbstractSocket::SocketError(cause));
        const QStringList lines = text.split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Connection Timeout.Please make sure you input the WiFi connection info correctly."));
        QVERIFY2(lines.at(1).contains(QStringLiteral("10.1.2.3")), qPrintable(text));
        QVERIFY2(lines.at(1).contains(words, Qt::CaseInsensitive), qPrintable(text));
        QVERIFY2(lines.at(1).contains(advice), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("support"), Qt::CaseInsensitive), qPrintable(text));
    }

    // A title a window list can show, and a bottom note whose every line fits inside the window.
    void wifiDialogTitleAndNoteFit()
    {
        AndroidWIFIForm form(nullptr, kNoPauses, freePort());
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Connect Android Phone via WiFi"));
        // The note is found by its object name, so renaming the label in the form makes this
        // lookup fail.
        auto *note = form.findChild<QLabel *>(QStringLiteral("lbTipsDownloadWifiConnection"));
        QVERIFY(note);
        QVERIFY2(note->height() >= note->heightForWidth(note->width()),
                 qPrintable(QStringLiteral("%1 < %2").arg(note->height()).arg(note->heightForWidth(note->width()))));
        QVERIFY(note->geometry().bottom() < form.height());
        QVERIFY(form.width() >= 404 && form.height() >= 226);
        for (auto *button : {form.connectButton(), form.closeButton()})
            QVERIFY(!button->geometry().intersects(note->geometry()));
    }

    // A simulator in WiFi mode listens on greetingPort. The address is typed with spaces around
    // it, and the connector handed back carries the identifier from the simulator and the trimmed
    // address. No box is shown, and the dialog is both a dialog and frameless.
    void wifiDialogHandsOverTheGreetedConnector()
    {
        testing::ScopedDataHome home;
        const int greetingPort = freePort();
        SimProcess sim;
        sim.start({QStringLiteral("wifi"), QStringLiteral("--book"), fixture(QStringLiteral("phone_one.json")),
                   QStringLiteral("--port"), QString::number(greetingPort)},
                  home.filePath(QStringLiteral("ready")));
        ModalBoxWatcher boxes;
        AndroidWIFIForm form(nullptr, kNoPauses, greetingPort);
        QTimer::singleShot(0, &form, [&form] {
            form.addressEdit()->setText(QStringLiteral("  127.0.0.1 "));
            form.connectButton()->click();
        });
        // The connector comes back as a unique_ptr, so the caller owns it.
        const std::unique_ptr<AndroidWifiConnector> connector = form.execConnector();
        QVERIFY(connector);
        QCOMPARE(connector->identifier(), QStringLiteral("zoe-pixel-01"));
        QCOMPARE(connector->address(), QStringLiteral("127.0.0.1"));
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(form.windowFlags() & (Qt::Dialog | Qt::FramelessWindowHint), Qt::Dialog | Qt::FramelessWindowHint);
    }

    // The first reading creates exactly one file in the cache folder, named after the serial. The
    // second fails part-way, and the box shows the socket's closing error while that same file
    // still holds the one contact of the first reading.
    void loaderReplacesTheCacheOnlyAfterAFullReading()
    {
        testing::ScopedDataHome home;
        // Called after the scoped home is set, before dataSubFolder and dataRoot are used below.
        resetDataRootCache();
        FakeAdb adb;
        const QString serial = QStringLiteral("LOADER01");
        adb.addPhone(serial, fixture(QStringLiteral("phone_one.json")));
        const auto connector = std::make_shared<AdbConnector>(serial, kNoPauses);
        const QDir folder = dataSubFolder(QStringLiteral("android_cache"), false);
        {
            ModalBoxWatcher boxes;
            const std::optional<AndroidPhoneReading> reading = readAndroidPhone(nullptr, serial, connector);
            QVERIFY(reading);
            QCOMPARE(reading->deviceName, QStringLiteral("Zoë's Pixel — 李的手机"));
            QCOMPARE(reading->db->path(), folder.filePath(serial));
            // The database keeps the very connector passed in; the shared pointers compare equal.
            QCOMPARE(reading->db->connector(), PAndroidConnector(connector));
            QVERIFY(boxes.seen().isEmpty());
        }
        // The braces end the first watcher before the second is made, so each counts only the
        // boxes of its own reading.
        QCOMPARE(folder.entryList(QDir::Files), QStringList{serial});

        // The phone fails half-way: the error is shown and the last good cache stays.
        adb.removePhone(serial);
        adb.addPhone(serial, fixture(QStringLiteral("phone_one.json")), true, {QStringLiteral("--drop-mid-line"), QStringLiteral("0")});
        ModalBoxWatcher boxes;
        QVERIFY(!readAndroidPhone(nullptr, serial, connector));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().first().text.contains(QStringLiteral("The remote host closed the connection")),
                 qPrintable(boxes.seen().first().text));
        QCOMPARE(folder.entryList(QDir::Files), QStringList{serial});
        // Opening the kept file directly shows that its contact count is still the one from the
        // first reading.
        LocalDb kept(folder.filePath(serial));
        QCOMPARE(contactCount(kept), 1);
    }

    void loaderRefusesIdentifiersThatLeaveTheCacheFolder_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::newRow("parent folder") << QStringLiteral("../../escaped");
        QTest::newRow("sub-folder") << QStringLiteral("a/b");
        QTest::newRow("hidden file") << QStringLiteral(".db");
        QTest::newRow("empty") << QString();
    }

    // Each identifier is refused with a box saying the phone cannot name its cache. No file
    // appears at the escaped path or in a sub-folder of the cache folder.
    void loaderRefusesIdentifiersThatLeaveTheCacheFolder()
    {
        QFETCH(QString, identifier);
        testing::ScopedDataHome home;
        resetDataRootCache();
        ModalBoxWatcher boxes;
        // A default WiFi connector stands in; the test expects the refusal to depend on the
        // identifier alone.
        QVERIFY(!readAndroidPhone(nullptr, identifier, std::make_shared<AndroidWifiConnector>()));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY(boxes.seen().first().text.contains(QStringLiteral("cannot name its cache")));
        QVERIFY(!QFile::exists(dataRoot().filePath(QStringLiteral("escaped"))));
        QVERIFY(!QFile::exists(dataRoot().filePath(QStringLiteral("android_cache/a"))));
    }

private:
    QTranslator m_translator;
};

// QTEST_MAIN makes a QApplication here, which the widget tests need.
QTEST_MAIN(TestAndroidWidgets)
#include "tst_androidwidgets.moc"
