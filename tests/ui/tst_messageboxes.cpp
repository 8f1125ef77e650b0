/*
 * Checks the shared message-box helpers by letting a ModalBoxWatcher answer each modal box and
 * record what it showed. Every test creates the watcher before calling a helper, because the
 * helper blocks until its box is answered. The test then inspects the recorded boxes: title, text,
 * icon, buttons, text format, window flags and style sheet. Data rows carry enum and flag values
 * as int and cast them back. The translation tests install a catalogue from the resources only
 * around the call under test.
 */
#include "ModalBoxWatcher.h"

#include "ui/common/Branding.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"

#include <QTest>
#include <QTranslator>

class TestMessageBoxes final : public QObject
{
    Q_OBJECT

private slots:
    void showMessage_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("answer");
        // Each row's answer is one of its buttons, and showMessage must return exactly that
        // button.
        QTest::newRow("question answered yes") << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes);
        QTest::newRow("question answered no") << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::No);
        QTest::newRow("warning ok") << int(QMessageBox::Warning) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
        QTest::newRow("ok or cancel, cancelled") << int(QMessageBox::Information) << int(QMessageBox::Ok | QMessageBox::Cancel) << int(QMessageBox::Cancel);
        // A critical box with all four buttons checks that a combined flag value reaches the box
        // unchanged.
        QTest::newRow("all four, ok") << int(QMessageBox::Critical)
                                      << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel)
                                      << int(QMessageBox::Ok);
    }

    void showMessage()
    {
        QFETCH(int, icon);
        QFETCH(int, buttons);
        QFETCH(int, answer);
        // The watcher exists before the call because the modal box blocks until the watcher
        // answers it.
        ModalBoxWatcher watcher{QMessageBox::StandardButton(answer)};
        const auto result = ::showMessage(QMessageBox::Icon(icon), QStringLiteral("Proceed?"),
                                          QMessageBox::StandardButtons(buttons));
        QCOMPARE(int(result), answer);
        QCOMPARE(watcher.seen().size(), 1);
        const SeenBox box = watcher.seen().constFirst();
        QCOMPARE(box.title, QStringLiteral("Quillmarten Contact Porter"));
        // Comparing with both the literal and the branding constant catches a change to either
        // side.
        QCOMPARE(box.title, Branding::productName.toString());
        QCOMPARE(box.text, QStringLiteral("Proceed?"));
        QCOMPARE(int(box.icon), icon);
        QCOMPARE(int(box.buttons), buttons);
        // The raw flag value is the same one the progress dialog is checked against.
        QCOMPARE(box.flags, Qt::WindowFlags(0x803));
        QCOMPARE(box.styleSheet, loadStyleSheet(applicationStyleSheetPath()));
        // Without this check a missing style sheet file would pass, since both sides would be
        // empty.
        QVERIFY(!box.styleSheet.isEmpty());
    }

    void askQuestion_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes") << false << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << false << int(QMessageBox::No) << false;
        // Escape must count as a refusal even though the watcher's preset button is Yes.
        QTest::newRow("escape") << true << int(QMessageBox::Yes) << false;
    }

    void askQuestion()
    {
        QFETCH(bool, escape);
        QFETCH(int, answer);
        QFETCH(bool, expected);
        ModalBoxWatcher watcher{QMessageBox::StandardButton(answer)};
        if (escape)
            watcher.answerWithEscape();
        QCOMPARE(::askQuestion(QStringLiteral("Confirm to delete the Group?")), expected);
        QCOMPARE(watcher.seen().size(), 1);
        QCOMPARE(watcher.seen().constFirst().icon, QMessageBox::Question);
        QCOMPARE(int(watcher.seen().constFirst().buttons), int(QMessageBox::Yes | QMessageBox::No));
    }

    void simpleBoxes_data()
    {
        QTest::addColumn<bool>("warning");
        QTest::newRow("warning") << true;
        QTest::newRow("information") << false;
    }

    void simpleBoxes()
    {
        QFETCH(bool, warning);
        ModalBoxWatcher watcher;
        if (warning)
            showWarning(QStringLiteral("First name or Last name can't be blank."));
        else
            showInformation(QStringLiteral("Successfully deleted contact."));
        QCOMPARE(watcher.seen().size(), 1);
        QCOMPARE(watcher.seen().constFirst().icon, warning ? QMessageBox::Warning : QMessageBox::Information);
        // Both simple boxes offer only an Ok button.
        QCOMPARE(int(watcher.seen().constFirst().buttons), int(QMessageBox::Ok));
    }

    void textIsShownLiterally()
    {
        // A contact or file name must not be interpreted as markup.
        ModalBoxWatcher watcher;
        showWarning(QStringLiteral("Contact <b>Ann</b> & Co has already existed."));
        QCOMPARE(watcher.seen().size(), 1);
        // Plain text format plus the unchanged string show that the tags and ampersand are neither
        // rendered nor escaped.
        QCOMPARE(watcher.seen().constFirst().textFormat, Qt::PlainText);
        QCOMPARE(watcher.seen().constFirst().text, QStringLiteral("Contact <b>Ann</b> & Co has already existed."));
    }

    void errorBoxNamesSupportAndError()
    {
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&translator);
        ModalBoxWatcher watcher;
        showError(QStringLiteral("no such table: contact"));
        // Removed before the comparisons: a failing QCOMPARE returns at once, which would leave
        // the destroyed translator installed.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(watcher.seen().size(), 1);
        const SeenBox box = watcher.seen().constFirst();
        QCOMPARE(box.icon, QMessageBox::Critical);
        // The translated text names the support address and quotes the raw error after a blank
        // line.
        QCOMPARE(box.text, QStringLiteral("An Error Occurred. Please contact %1 for help. \n\nError info:\"no such table: contact\"")
                               .arg(Branding::supportEmail.toString()));
    }

    void errorTextKeepsPlaceholdersOfTheError_data()
    {
        QTest::addColumn<bool>("translated");
        QTest::newRow("with catalogue") << true;
        QTest::newRow("without catalogue") << false;
    }

    void errorTextKeepsPlaceholdersOfTheError()
    {
        QFETCH(bool, translated);
        QTranslator translator;
        if (translated) {
            QVERIFY(translator.load(QStringLiteral(":/en.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        // The error carries its own %1 and %2, so a second substitution into the built text would
        // replace them.
        const QString text = errorMessageText(QStringLiteral("bad value %1 near %2"));
        if (translated)
            QCoreApplication::removeTranslator(&translator);
        QVERIFY2(text.contains(QStringLiteral("bad value %1 near %2")), qPrintable(text));
        // The support address appears only in the translated text.
        QCOMPARE(text.contains(Branding::supportEmail.toString()), translated);
    }
};

QTEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
