// The small dialogs of the window's commands, driven through their modal exec() from the event
// loop: the target-database chooser, the group chooser and the about box.
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "ModalDialogDriver.h"
#include "TestContacts.h"
#include "ui/common/Branding.h"
#include "ui/dialogs/AboutUsForm.h"
#include "ui/dialogs/GroupForm.h"
#include "ui/dialogs/LocalDbSelForm.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace testing;

namespace {

// Creates or truncates the file at path with one byte and sets its modification time to when, so
// tests can order files by age without waiting between writes.
void touch(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    // Reopened after the close has flushed the byte, because QFileDevice::setFileTime works only
    // on a file that is open.
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Returns every item text of the combo in index order, empty ones included, so a comparison also
// checks a blank first entry.
QStringList items(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Runs the small dialogs through their real modal loops. Each handler given to a ModalDialogDriver
// acts on a dialog once that loop shows it, and the texts of message boxes shown meanwhile are
// read back through boxTexts().
class TestSmallDialogs final : public QObject
{
    Q_OBJECT

    std::unique_ptr<ScopedDataHome> m_home;
    // Loaded in initTestCase and installed for the whole run, so every dialog text compared below
    // is the text this translation yields.
    QTranslator m_translator;

    // Runs a LocalDbSelForm proposing `defaultName`; `typed` (when not null) replaces the
    // edit text before each press of OK, taken in turn; after the last one the dialog is
    // cancelled if still open.
    struct DbAnswer
    {
        // The name askDbName returned; empty when the dialog was closed without an accepted name.
        QString result;
        // The text of each message box the driver saw during the run, in order; one entry per
        // refused press of OK.
        QStringList warnings;
    };
    // The handler is registered before askDbName starts the modal loop and runs inside it, so
    // typed is still alive when the lambda reads it by reference.
    DbAnswer askDb(const QString &defaultName, const QStringList &typed)
    {
        ModalDialogDriver driver;
        LocalDbSelForm form(nullptr, defaultName);
        driver.on<LocalDbSelForm>([&typed](LocalDbSelForm *dialog) {
            for (const QString &text : typed) {
                // An earlier entry was accepted and closed the dialog, so the remaining entries go
                // unused.
                if (!dialog->isVisible())
                    return;
                dialog->nameBox()->setEditText(text);
                dialog->okButton()->click(); // a refused name shows a warning, answered with Ok
            }
            // The dialog is still open here when typed is empty or its last entry was refused;
            // closing it makes askDbName return an empty string.
            if (dialog->isVisible())
                dialog->closeButton()->click();
        });
        DbAnswer answer;
        answer.result = form.askDbName();
        // Read only after the loop has ended, so it holds the warnings of every press above.
        answer.warnings = driver.boxTexts();
        return answer;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QApplication::installTranslator(&m_translator);
    }

    // Each test function starts with a new ScopedDataHome, and the previous one is destroyed on
    // reassignment; the cache reset comes after the new home exists.
    void init()
    {
        m_home = std::make_unique<ScopedDataHome>();
        resetDataRootCache();
    }

    // A name not ending in ".db" gets it appended, and the check is case-sensitive: "Work.DB"
    // becomes "Work.DB.db". Blanks around a real name are kept, but a name made only of blanks
    // counts as empty. A leading dot is refused even when the whole name is ".db".
    void dbNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("warning");
        const QString blank = QStringLiteral("Select one Database or enter a new Database name");
        const QString invalid = QStringLiteral("Invalid Local Database name(can't contain \\ / : * ? \" < > |).");
        const QString dot = QStringLiteral("A Local Database name can't start with \".\".");
        QTest::newRow("plain name gets .db") << "work" << "work.db" << QString();
        QTest::newRow(".db kept") << "work.db" << "work.db" << QString();
        QTest::newRow("case-sensitive suffix") << "Work.DB" << "Work.DB.db" << QString();
        QTest::newRow("leading blank kept") << " work" << " work.db" << QString();
        QTest::newRow("unicode") << "Zoë 李" << "Zoë 李.db" << QString();
        QTest::newRow("empty") << "" << "" << blank;
        QTest::newRow("blanks only") << "   " << "" << blank;
        QTest::newRow("slash") << "a/b" << "" << invalid;
        QTest::newRow("backslash") << "a\\b" << "" << invalid;
        // One row for each remaining forbidden character, named "character :" and so on, with the
        // character placed between two letters, as in "x:y".
        for (const char *c : {":", "*", "?", "\"", "<", ">", "|"})
            QTest::addRow("character %s", c) << QStringLiteral("x%1y").arg(QLatin1String(c)) << "" << invalid;
        QTest::newRow("leading dot") << ".hidden" << "" << dot;
        QTest::newRow("only .db") << ".db" << "" << dot;
        QTest::newRow("inner dot fine") << "my.book" << "my.book.db" << QString();
    }

    // Checks one rule three ways: the name the dialog returns, the warning it shows, and that the
    // static nameProblem gives the same warning text, or an empty string for an acceptable name.
    void dbNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(QString, warning);
        // The typed text overwrites the proposed default before the single press of OK. A refused
        // name leaves the dialog open, askDb then closes it, and the result is empty.
        const DbAnswer answer = askDb(QStringLiteral("proposed"), {typed});
        QCOMPARE(answer.result, result);
        QCOMPARE(answer.warnings, warning.isEmpty() ? QStringList() : QStringList{warning});
        QCOMPARE(LocalDbSelForm::nameProblem(typed), warning);
    }

    void refusedNameLeavesTheDialogOpenForAnother()
    {
        // The first press is refused with one warning and the dialog stays open; the second name
        // is accepted with ".db" appended.
        const DbAnswer answer = askDb(QString(), {QStringLiteral("bad|name"), QStringLiteral("good")});
        QCOMPARE(answer.warnings.size(), 1);
        QCOMPARE(answer.result, QStringLiteral("good.db"));
    }

    void cancelGivesNothing()
    {
        const DbAnswer answer = askDb(QStringLiteral("proposed"), {});
        QCOMPARE(answer.result, QString());
        QVERIFY(answer.warnings.isEmpty());
    }

    void defaultNameIsProposedAndConfirmable()
    {
        ModalDialogDriver driver;
        LocalDbSelForm form(nullptr, QStringLiteral("Anna's iPhone-backup.db"));
        // The default is shown as edit text while no list item is selected.
        QCOMPARE(form.nameBox()->currentIndex(), -1);
        QCOMPARE(form.nameBox()->currentText(), QStringLiteral("Anna's iPhone-backup.db"));
        driver.on<LocalDbSelForm>([](LocalDbSelForm *d) { d->okButton()->click(); });
        QCOMPARE(form.askDbName(), QStringLiteral("Anna's iPhone-backup.db"));
    }

    // The files are 1000, 100 and 10 seconds old for old, middle and new. The expected order
    // therefore follows their times and not their names, which would sort as middle, new, old. The
    // text file and the directory ending in ".db" are both left out, and the list starts with an
    // empty item.
    void listsDatabaseFilesOldestFirst()
    {
        const QDateTime now = QDateTime::currentDateTime();
        touch(localDbFolder().filePath(QStringLiteral("new.db")), now.addSecs(-10));
        touch(localDbFolder().filePath(QStringLiteral("old.db")), now.addSecs(-1000));
        touch(localDbFolder().filePath(QStringLiteral("middle.db")), now.addSecs(-100));
        touch(localDbFolder().filePath(QStringLiteral("notes.txt")), now.addSecs(-500));
        QVERIFY(localDbFolder().mkdir(QStringLiteral("folder.db")));
        LocalDbSelForm form(nullptr, QString());
        QCOMPARE(items(form.nameBox()), (QStringList{QString(), QStringLiteral("old.db"), QStringLiteral("middle.db"),
                                                    QStringLiteral("new.db")}));

        // Choosing a listed one returns it as it is.
        ModalDialogDriver driver;
        driver.on<LocalDbSelForm>([](LocalDbSelForm *d) {
            // Index 2 is "middle.db" because index 0 holds the empty item.
            d->nameBox()->setCurrentIndex(2);
            d->okButton()->click();
        });
        QCOMPARE(form.askDbName(), QStringLiteral("middle.db"));
    }

    void emptyFirstItemWarns()
    {
        ModalDialogDriver driver;
        LocalDbSelForm form(nullptr, QString());
        driver.on<LocalDbSelForm>([](LocalDbSelForm *d) {
            // The empty first item counts as a blank name, so OK shows a warning and leaves the
            // dialog open; the close click then cancels it.
            d->nameBox()->setCurrentIndex(0);
            d->okButton()->click();
            d->closeButton()->click();
        });
        QCOMPARE(form.askDbName(), QString());
        QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("Select one Database or enter a new Database name")});
    }

    // The loop requires the "#LocalDbSelForm" selector in the style sheet of all three dialogs,
    // and the dialog's object name becomes the failure message.
    void dialogLooksAsItShould()
    {
        LocalDbSelForm db(nullptr, QString());
        // Made without a database; only its window flags, style sheet and size are checked.
        GroupForm group(nullptr, nullptr);
        AboutUsForm about;
        for (QDialog *d : std::initializer_list<QDialog *>{&db, &group, &about}) {
            QCOMPARE(d->windowFlags() & (Qt::Dialog | Qt::FramelessWindowHint), Qt::Dialog | Qt::FramelessWindowHint);
            QVERIFY2(d->styleSheet().contains(QStringLiteral("#LocalDbSelForm")), qPrintable(d->objectName()));
        }
        QCOMPARE(db.size(), QSize(423, 156));
        QCOMPARE(db.windowTitle(), QStringLiteral("Select one Database for backup"));
        QCOMPARE(db.okButton()->text(), QStringLiteral("Confirm"));
        QCOMPARE(group.size(), QSize(403, 146));
        QCOMPARE(about.size(), QSize(400, 194));
    }

    // Groups: what the combo offers and what the dialog answers.
    void groups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        QTest::newRow("existing") << "Work" << "Work" << true;
        QTest::newRow("trimmed") << "  Work " << "Work" << true;
        QTest::newRow("other case is a new name") << "work" << "work" << false;
        QTest::newRow("new") << "Hiking club" << "Hiking club" << false;
        QTest::newRow("unicode") << "Família" << "Família" << true;
    }

    // The groups are added as Família, Work, Book club, but the combo lists them by name, so the
    // expected list also checks the sorting.
    void groups()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(bool, existing);
        LocalDb db(localDbFolder().filePath(QStringLiteral("g.db")));
        db.create();
        qint64 workId = 0;
        qint64 familyId = 0;
        {
            // The groups are committed before the form reads them.
            LocalDb::Transaction t(db);
            familyId = db.ensureGroup(QStringLiteral("Família"));
            workId = db.ensureGroup(QStringLiteral("Work"));
            (void)db.ensureGroup(QStringLiteral("Book club"));
            t.commit();
        }
        GroupForm form(&db, nullptr);
        // The groups of a valid database were read, so the form is free to open.
        QVERIFY(!form.failed());
        // Listed by name; the first one is shown.
        QCOMPARE(items(form.groupBox()), (QStringList{QStringLiteral("Book club"), QStringLiteral("Família"),
                                                     QStringLiteral("Work")}));
        QCOMPARE(form.groupBox()->currentText(), QStringLiteral("Book club"));

        ModalDialogDriver driver;
        driver.on<GroupForm>([&typed](GroupForm *d) {
            // The typed text goes into the combo's line edit and replaces the shown "Book club".
            d->groupBox()->lineEdit()->setText(typed);
            d->okButton()->click();
        });
        QCOMPARE(form.exec(), int(QDialog::Accepted));
        QCOMPARE(form.groupName(), name);
        // A new name gives id 0 and an existing one gives the id that ensureGroup returned. For
        // example, "  Work " is trimmed to "Work" and gets workId, while "work" differs in case
        // and gets 0.
        const qint64 expectedId = !existing ? 0 : name == QStringLiteral("Work") ? workId : familyId;
        QCOMPARE(form.groupId(), expectedId);
    }

    void emptyGroupAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes ungroups") << true;
        QTest::newRow("no keeps the dialog open") << false;
    }

    // A group box holding only blanks makes OK ask before removing the member. Yes accepts with an
    // empty name and id 0. No leaves the form open, so the handler cancels it and exec returns
    // Rejected.
    void emptyGroupAsksFirst()
    {
        QFETCH(bool, yes);
        LocalDb db(localDbFolder().filePath(QStringLiteral("g.db")));
        db.create();
        GroupForm form(&db, nullptr);
        ModalDialogDriver driver;
        bool stillOpen = false;
        // Answers the question raised by the OK press below before that click returns.
        driver.on<QMessageBox>([yes](QMessageBox *box) { box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click(); });
        driver.on<GroupForm>([&stillOpen](GroupForm *d) {
            d->groupBox()->lineEdit()->setText(QStringLiteral("   "));
            d->okButton()->click();
            // Read after the click has returned, by which time the question has been answered.
            stillOpen = d->isVisible();
            if (stillOpen)
                d->cancelButton()->click();
        });
        const int result = form.exec();
        // The question is asked exactly once in both rows.
        QCOMPARE(driver.boxTexts(), QStringList{QStringLiteral("Confirm to remove seleted member from the Group?")});
        QCOMPARE(stillOpen, !yes);
        QCOMPARE(result, yes ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (yes) {
            QCOMPARE(form.groupName(), QString());
            QCOMPARE(form.groupId(), 0);
        }
    }

    // A database whose groups cannot be read: the error is shown once, the dialog never opens.
    void unreadableGroupsFailTheDialog()
    {
        // 2048 bytes of 'z' make a file from which LocalDb cannot read groups.
        const QString path = localDbFolder().filePath(QStringLiteral("broken.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(2048, 'z'));
        file.close();
        LocalDb db(path);
        // Created before the form, because the error box appears while GroupForm is being
        // constructed.
        ModalDialogDriver driver;
        GroupForm form(&db, nullptr);
        QVERIFY(form.failed());
        QCOMPARE(driver.boxTexts().size(), 1);
        QVERIFY2(driver.boxTexts().first().startsWith(QStringLiteral("An Error Occurred")),
                 qPrintable(driver.boxTexts().first()));
        // A failed form rejects at once without being shown.
        QCOMPARE(form.exec(), int(QDialog::Rejected));
        QCOMPARE(driver.seen().size(), 1); // only the error box; the form itself never showed
        // The file keeps its 2048 bytes: neither the failed read nor the form wrote to it.
        QCOMPARE(file.size(), 2048);
    }

    void aboutShowsProductVersionAndSite()
    {
        AboutUsForm about;
        // The expected text is the fixed product label with the build's QCP_VERSION put in place
        // of %1.
        QCOMPARE(about.productLabel()->text(), QStringLiteral("Quillmarten Contact Porter v%1").arg(QStringLiteral(QCP_VERSION)));
        // The link is the window's to open: without a browser it shows the address (tst_mainwindow).
        QVERIFY(!about.homePageLabel()->openExternalLinks());
        QVERIFY(about.homePageLabel()->text().contains(Branding::webSite.toString()));
        const auto pictures = about.scene()->items();
        QCOMPARE(pictures.size(), 1);
        auto *pixmap = qgraphicsitem_cast<QGraphicsPixmapItem *>(pictures.first());
        QVERIFY(pixmap);
        QCOMPARE(pixmap->pixmap().height(), 64);

        ModalDialogDriver driver;
        driver.on<AboutUsForm>([](AboutUsForm *d) { d->okButton()->click(); });
        QCOMPARE(about.exec(), int(QDialog::Accepted));
    }
};

// Creates the application and runs the private slots in declaration order. The moc include below
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
