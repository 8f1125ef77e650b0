// The import thread under a real progress dialog, and the chooser dialog, offscreen.
#include "core/localdb/LocalDb.h"
#include "itunes/ItunesBackupFolder.h"
#include "itunes/widgets/DataSourceSelForm.h"
#include "itunes/widgets/ImportContactsFromiTunesThread.h"
#include "TestContacts.h"
#include "tests/itunes/BackupFixture.h"
#include "ModalBoxWatcher.h"
#include "ui/common/ProgressForm.h"
#include "ui/common/TaskRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

namespace {

// Folder name of 40 hex digits, the form that entryText replaces wholly by the device name;
// backups written under it list as the bare device name.
const QString kHex = QStringLiteral("0123456789abcdef0123456789abcdef01234567");

// Runs `steps` once the dialog's own event loop is running.
void whileOpen(QDialog &dialog, std::function<void()> steps)
{
    // A zero-delay timer fires only once control reaches an event loop, so calling whileOpen
    // before chooseBackup or selectItem makes the steps run inside the dialog's modal loop. The
    // dialog is the context object, so the call is dropped if the dialog dies first. A QVERIFY
    // failing here returns from the lambda only, though the failure is still recorded.
    QTimer::singleShot(0, &dialog, [&dialog, steps = std::move(steps)] {
        QVERIFY(dialog.isVisible());
        steps();
    });
}

// Clicks the dialog's cancel button as soon as it shows the given status.
void cancelWhenStatusIs(TaskRunner &task, const QString &status)
{
    // The poll timer is parented to the form and dies with it. It is started before task.run, so
    // it ticks inside the runner's event loop while the worker moves through its stages.
    ProgressForm *form = task.form();
    auto *poll = new QTimer(form);
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, form, [form, poll, status] {
        // Stopping before the click makes the cancel button get clicked at most once, even if the
        // status stays the same for many ticks.
        if (form->statusLabel()->text() == status) {
            poll->stop();
            form->cancelButton()->click();
        }
    });
    poll->start();
}

} // namespace

// The English strings compared below come from the loaded translation. m_dir outlives all tests,
// so folders written in it stay there between tests and between data rows.
class TestItunesWidgets final : public QObject
{
    Q_OBJECT

    testing::ScopedDataHome m_home;
    QTranslator m_translator;
    std::unique_ptr<LocalDb> m_db;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        // If the resource cannot be loaded, the whole case fails, since every text check relies on
        // it.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    void init()
    {
        // Each test opens a fresh handle on the same file path inside m_dir.
        m_db = std::make_unique<LocalDb>(m_dir.filePath(QStringLiteral("book.db")));
        m_db->create();
    }

    // Dropping the handle here closes the database before the next init opens the same file again.
    void cleanup() { m_db.reset(); }

    // Imports the same backup twice. The second run finds all 4 contacts already present, so it
    // reports 0 imported and 4 merged, and the database still holds 4.
    void importThenImportAgainReportsMerged()
    {
        const QString folder = m_dir.filePath(kHex);
        QVERIFY(backupfixture::writeBackup(folder, backupfixture::everyFieldBookSql(), backupfixture::everyFieldImagesSql()));
        ModalBoxWatcher boxes;
        for (int run = 0; run < 2; ++run) {
            TaskRunner task(nullptr, QString());
            // A fresh runner and worker each pass. The worker gets the runner's form so it can
            // drive its labels and bar.
            ImportContactsFromiTunesThread worker(QDir(folder), m_db.get(), task.form());
            QVERIFY(task.run(worker));
            QCOMPARE(task.form()->progressLabel()->text(), QStringLiteral("Contacts:4/4"));
            QCOMPARE(task.form()->progressBar()->value(), 100);
            // After a successful run the status label still shows the writing stage, not a
            // completion text.
            QCOMPARE(task.form()->statusLabel()->text(), QStringLiteral("Importing contacts from iTunes Backup now..."));
        }
        // One message box per run, in run order.
        QCOMPARE(boxes.seen().size(), 2);
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Successfully imported 4 contacts from iTunes Backup."));
        QCOMPARE(boxes.seen().at(1).text,
                 QStringLiteral("Successfully imported 0 contacts from iTunes Backup,with 4 repeated contacts merged."));
        QCOMPARE(m_db->searchContacts(0, QString()).size(), 4);
    }

    void emptyBookReportsZero()
    {
        const QString folder = m_dir.filePath(QStringLiteral("empty"));
        // Empty SQL for both book and images gives a backup with no contacts, which still counts
        // as success with 0 imported.
        QVERIFY(backupfixture::writeBackup(folder, QString(), QString()));
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        ImportContactsFromiTunesThread worker(QDir(folder), m_db.get(), task.form());
        QVERIFY(task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Successfully imported 0 contacts from iTunes Backup."));
    }

    void errorsWriteNothing_data()
    {
        QTest::addColumn<bool>("encrypted");
        QTest::addColumn<QString>("message");
        QTest::newRow("encrypted") << true << QStringLiteral("is encrypted. Make the backup again without encryption");
        // The "not a backup" row writes nothing into the temporary folder, so the named file is
        // absent and the worker fails with that message.
        QTest::newRow("not a backup") << false << QStringLiteral("Can not find 31bb7ba8914766d4ba40d6dfb6113c8b614be442.");
    }

    void errorsWriteNothing()
    {
        QFETCH(bool, encrypted);
        QFETCH(QString, message);
        QTemporaryDir dir;
        backupfixture::Options options;
        options.encrypted = encrypted;
        // Only the encrypted row writes a backup, with 2 people and the encrypted option set.
        if (encrypted)
            QVERIFY(backupfixture::writeBackup(dir.path(), backupfixture::manyPeopleSql(2), QString(), options));
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        ImportContactsFromiTunesThread worker(QDir(dir.path()), m_db.get(), task.form());
        // A failed run returns false, shows exactly one box whose text contains the expected
        // phrase, and leaves the database empty.
        QVERIFY(!task.run(worker));
        QCOMPARE(boxes.seen().size(), 1);
        QVERIFY2(boxes.seen().at(0).text.contains(message), qPrintable(boxes.seen().at(0).text));
        QVERIFY(m_db->searchContacts(0, QString()).isEmpty());
    }

    void cancelWritesNothing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("while reading") << QStringLiteral("Loading contacts from iTunes Backup...");
        QTest::newRow("while writing") << QStringLiteral("Importing contacts from iTunes Backup now...");
    }

    // Cancels once the form shows a given stage's status, then checks that no box appeared and
    // nothing was stored, even when cancelled during writing.
    void cancelWritesNothing()
    {
        QFETCH(QString, status);
        const QString folder = m_dir.filePath(QStringLiteral("big"));
        // The 3000-person backup is written once and reused by the second data row, since m_dir
        // persists.
        if (!QDir(folder).exists())
            QVERIFY(backupfixture::writeBackup(folder, backupfixture::manyPeopleSql(3000), QString()));
        ModalBoxWatcher boxes;
        TaskRunner task(nullptr, QString());
        ImportContactsFromiTunesThread worker(QDir(folder), m_db.get(), task.form());
        cancelWhenStatusIs(task, status);
        QVERIFY(!task.run(worker));
        QVERIFY(boxes.seen().isEmpty());
        QVERIFY(m_db->searchContacts(0, QString()).isEmpty());
    }

    // Three folders under one root: a default backup named by the hex id, a binary-plist backup
    // with a date suffix and a different device, and a bare folder with no Info.plist, which is
    // listed by its folder name.
    void chooserNamesBackupsByDevice()
    {
        QTemporaryDir root;
        backupfixture::Options binary;
        binary.plistFormat = backupfixture::PlistFormat::Binary;
        binary.deviceName = QStringLiteral("Bob's iPhone");
        QVERIFY(backupfixture::writeBackup(root.filePath(kHex), QString(), QString()));
        QVERIFY(backupfixture::writeBackup(root.filePath(kHex + QStringLiteral("-20261130-091500")), QString(), QString(), binary));
        QVERIFY(QDir().mkpath(root.filePath(QStringLiteral("no-info-plist"))));

        DataSourceSelForm form;
        QStringList entries;
        whileOpen(form, [&] {
            QCOMPARE(form.promptLabel()->text(), QStringLiteral("Please select one iTunes Backup"));
            QVERIFY(form.manualLink()->isVisible());
            QVERIFY(form.deviceBox()->isEnabled());
            QCOMPARE(form.deviceBox()->currentIndex(), -1); // several: none preselected
            for (int i = 0; i < form.deviceBox()->count(); ++i)
                entries << form.deviceBox()->itemText(i);
            // Rejecting makes chooseBackup return false, after the entries have been captured.
            form.reject();
        });
        DataSourceSelForm::iTunesBackupInfo out;
        QVERIFY(!form.chooseBackup(out, QDir(root.path())));
        // Sorted because the test does not fix the combo box order.
        entries.sort();
        QCOMPARE(entries, (QStringList{QStringLiteral("Anna's iPhone"), QStringLiteral("Bob's iPhone20261130-091500"),
                                       QStringLiteral("no-info-plist")}));
    }

    void entryTexts_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("text");
        // A 40-hex-digit id is replaced wholly by the device name.
        QTest::newRow("40 hex digits") << kHex << QStringLiteral("Anna") << QStringLiteral("Anna");
        // The id and its dash are dropped and the date suffix is appended, giving
        // "Anna20261130-091500".
        QTest::newRow("40 hex digits and a date") << kHex + QStringLiteral("-20261130-091500") << QStringLiteral("Anna")
                                                  << QStringLiteral("Anna20261130-091500");
        // The newer id contains a dash of its own yet is still replaced as a whole.
        QTest::newRow("newer id") << QStringLiteral("00008030-001A2B3C4D5E6F70") << QStringLiteral("Anna") << QStringLiteral("Anna");
        QTest::newRow("newer id and a date") << QStringLiteral("00008030-001A2B3C4D5E6F70-20261130-091500")
                                             << QStringLiteral("Anna") << QStringLiteral("Anna20261130-091500");
        // With no device name the folder name is returned unchanged.
        QTest::newRow("no device name") << QStringLiteral("00008030-001A2B3C4D5E6F70") << QString()
                                        << QStringLiteral("00008030-001A2B3C4D5E6F70");
        // A name that is not an id loses its text up to and including the first dash, so
        // "copy-of-backup" becomes "Anna" plus "of-backup".
        QTest::newRow("other name") << QStringLiteral("copy-of-backup") << QStringLiteral("Anna") << QStringLiteral("Annaof-backup");
    }

    void entryTexts()
    {
        QFETCH(QString, folder);
        QFETCH(QString, device);
        QFETCH(QString, text);
        QCOMPARE(DataSourceSelForm::entryText(folder, device), text);
    }

    // A single backup is preselected at index 0, so one OK click accepts with no message box, and
    // out carries that folder and its device name.
    void chooserWithOneBackupAcceptsAtOnce()
    {
        QTemporaryDir root;
        QVERIFY(backupfixture::writeBackup(root.filePath(kHex), QString(), QString()));
        ModalBoxWatcher boxes;
        DataSourceSelForm form;
        whileOpen(form, [&] {
            QCOMPARE(form.deviceBox()->currentIndex(), 0);
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
        });
        DataSourceSelForm::iTunesBackupInfo out;
        QVERIFY(form.chooseBackup(out, QDir(root.path())));
        QVERIFY(boxes.seen().isEmpty());
        QCOMPARE(out.dir.absolutePath(), QDir(root.filePath(kHex)).absolutePath());
        QCOMPARE(out.deviceName, QStringLiteral("Anna's iPhone"));
    }

    // With two backups none is preselected. OK with no choice shows one box and leaves the dialog
    // open. Choosing Bob's entry and clicking OK then accepts it.
    void chooserWithTwoAsksForAChoice()
    {
        QTemporaryDir root;
        backupfixture::Options other;
        other.deviceName = QStringLiteral("Bob's iPhone");
        QVERIFY(backupfixture::writeBackup(root.filePath(QStringLiteral("aaaa")), QString(), QString()));
        QVERIFY(backupfixture::writeBackup(root.filePath(QStringLiteral("bbbb")), QString(), QString(), other));
        ModalBoxWatcher boxes;
        DataSourceSelForm form;
        QString wanted;
        whileOpen(form, [&] {
            QTest::mouseClick(form.okButton(), Qt::LeftButton); // nothing chosen yet
            QVERIFY(form.isVisible());
            const int bob = form.deviceBox()->findText(QStringLiteral("Bob's iPhone"));
            QVERIFY(bob >= 0);
            form.deviceBox()->setCurrentIndex(bob);
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
        });
        DataSourceSelForm::iTunesBackupInfo out;
        QVERIFY(form.chooseBackup(out, QDir(root.path())));
        QCOMPARE(boxes.seen().size(), 1);
        QCOMPARE(boxes.seen().at(0).text, QStringLiteral("Please select one datasource."));
        QCOMPARE(out.deviceName, QStringLiteral("Bob's iPhone"));
        QCOMPARE(out.dir.dirName(), QStringLiteral("bbbb"));
    }

    // Row "picked folder without Info.plist" expects an empty device name in the result.
    void chooserWithoutBackupsOffersTheManualPick_data()
    {
        QTest::addColumn<bool>("withInfo");
        QTest::addColumn<QString>("name");
        QTest::newRow("picked backup") << true << QStringLiteral("Anna's iPhone");
        QTest::newRow("picked folder without Info.plist") << false << QString();
    }

    // The root does not exist, so no backups are found, the combo box is disabled and only the
    // manual link remains.
    void chooserWithoutBackupsOffersTheManualPick()
    {
        QFETCH(bool, withInfo);
        QFETCH(QString, name);
        QTemporaryDir picked;
        backupfixture::Options options;
        options.withInfoPlist = withInfo;
        QVERIFY(backupfixture::writeBackup(picked.path(), QString(), QString(), options));
        QTemporaryDir emptyRoot;
        DataSourceSelForm form;
        int pickerCalls = 0;
        // The picker is called on each link activation, twice here as pickerCalls shows. An empty
        // return keeps the dialog open, and a path accepts that folder.
        form.setFolderPicker([&] {
            // The first pick is cancelled: the dialog stays as it was.
            return ++pickerCalls == 1 ? QString() : picked.path();
        });
        whileOpen(form, [&] {
            QVERIFY(!form.deviceBox()->isEnabled());
            QCOMPARE(form.promptLabel()->text(), QStringLiteral("Found no iTunes Backup"));
            QVERIFY(form.manualLink()->isVisible());
            emit form.manualLink()->linkActivated(QStringLiteral("#"));
            QVERIFY(form.isVisible());
            emit form.manualLink()->linkActivated(QStringLiteral("#"));
        });
        DataSourceSelForm::iTunesBackupInfo out;
        // chooseBackup returns true for the manually picked folder even though the root held
        // nothing.
        QVERIFY(form.chooseBackup(out, QDir(emptyRoot.filePath(QStringLiteral("missing")))));
        QCOMPARE(pickerCalls, 2);
        QCOMPARE(out.dir.absolutePath(), QDir(picked.path()).absolutePath());
        QCOMPARE(out.deviceName, name);
    }

    // Without a root argument chooseBackup scans itunes::defaultBackupRoot, which lies under the
    // scoped data home. The folder is removed at the end so later tests using the default root do
    // not see it.
    void chooserDefaultsToTheDataHomeBackupFolder()
    {
        const QString folder = itunes::defaultBackupRoot().filePath(kHex);
        QVERIFY(folder.startsWith(m_home.path()));
        QVERIFY(backupfixture::writeBackup(folder, QString(), QString()));
        DataSourceSelForm form;
        whileOpen(form, [&] { QTest::mouseClick(form.okButton(), Qt::LeftButton); });
        DataSourceSelForm::iTunesBackupInfo out;
        QVERIFY(form.chooseBackup(out));
        QCOMPARE(out.deviceName, QStringLiteral("Anna's iPhone"));
        QVERIFY(QDir(folder).removeRecursively());
    }

    void backupInfoTravelsInAVariant()
    {
        // Constructing a form is what registers the metatype name checked next.
        DataSourceSelForm form; // registers the type
        // The type must be findable by this exact name so it can be carried in a QVariant.
        QCOMPARE(QMetaType::fromName("DataSourceSelForm::iTunesBackupInfo"), QMetaType::fromType<DataSourceSelForm::iTunesBackupInfo>());
        const DataSourceSelForm::iTunesBackupInfo empty;
        // A default value holds a QDir built from an empty string and an empty device name.
        QCOMPARE(empty.dir.path(), QDir(QString()).path());
        QVERIFY(empty.deviceName.isEmpty());
    }

    // selectItem returns the chosen item's value, or 0 when closed without a choice.
    void genericChooser_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("expected");
        QTest::newRow("cancelled") << true << 0;
        QTest::newRow("second chosen") << false << 7;
    }

    void genericChooser()
    {
        QFETCH(bool, cancel);
        QFETCH(int, expected);
        DataSourceSelForm form;
        // Each item is a text, an icon resource that may be empty, and a value. Only the value,
        // not the index, is returned.
        const QList<DataSourceSelForm::Item> items{{QStringLiteral("Pixel 7"), QStringLiteral(":/res/android.png"), 3},
                                                   {QStringLiteral("Galaxy S23"), QString(), 7}};
        whileOpen(form, [&] {
            QCOMPARE(form.promptLabel()->text(), QStringLiteral("Choose the phone"));
            QVERIFY(!form.manualLink()->isVisible());
            QCOMPARE(form.deviceBox()->count(), 2);
            // The generic chooser preselects the first item and hides the manual link.
            QCOMPARE(form.deviceBox()->currentIndex(), 0);
            QCOMPARE(form.deviceBox()->itemText(1), QStringLiteral("Galaxy S23"));
            if (cancel) {
                QTest::mouseClick(form.closeButton(), Qt::LeftButton);
            } else {
                form.deviceBox()->setCurrentIndex(1);
                QTest::mouseClick(form.okButton(), Qt::LeftButton);
            }
        });
        QCOMPARE(form.selectItem(QStringLiteral("Choose the phone"), items), expected);
    }

    // Fixed size, frameless window, combo box geometry, button texts and the link markup the
    // manual pick relies on.
    void dialogShape()
    {
        DataSourceSelForm form;
        QCOMPARE(form.objectName(), QStringLiteral("DataSourceSelForm"));
        QCOMPARE(form.size(), QSize(421, 152));
        QVERIFY(form.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(form.deviceBox()->geometry(), QRect(10, 50, 401, 22));
        QVERIFY(!form.deviceBox()->isEditable());
        QCOMPARE(form.okButton()->text(), QStringLiteral("Confirm"));
        QCOMPARE(form.closeButton()->text(), QStringLiteral("Cancel"));
        QVERIFY(form.manualLink()->text().contains(QStringLiteral("<a href=\"#\">HERE</a>")));
        QVERIFY(!form.styleSheet().isEmpty());
    }
};

// QTEST_MAIN builds the QApplication that the dialogs and the translator need.
QTEST_MAIN(TestItunesWidgets)
#include "tst_ituneswidgets.moc"
