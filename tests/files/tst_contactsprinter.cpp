// "Print Contacts": the preview dialog shows every contact's card on the right number of pages.
#include "core/model/EntityType.h"
#include "files/widgets/ContactsPrinter.h"
#include "TestContacts.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>

using testing::entity;
using testing::s;

class TestContactsPrinter final : public QObject
{
    Q_OBJECT

private slots:
    // Columns: number of contacts, and pages the preview must show. No contacts still gives one
    // page. Three cards fit on one page and nine need two, so a page holds between 3 and 8 cards.
    void previewShowsEveryCard_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("pages");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("three") << 3 << 1;
        QTest::newRow("nine need a second page") << 9 << 2;
    }

    void previewShowsEveryCard()
    {
        QFETCH(int, contacts);
        QFETCH(int, pages);
        QList<Contact> list;
        for (int i = 0; i < contacts; ++i) {
            // Ids start at 1. The names mix Latin, Polish and Chinese letters, and each has a
            // numbered suffix so every card differs.
            Contact c(i + 1, QString(), s("Zoë Łukasiewicz-李 %1").arg(i));
            c.addEntity(pim::ENTITY_PHONE, entity({{1, QStringLiteral("+48 555 %1").arg(i)}, {2, s("2")}}));
            list.append(c);
        }

        ContactsPrinter printer;
        bool seen = false;
        bool modal = false;
        // -1 marks a value that the poll below never captured.
        int shownPages = -1;
        int paintedWhileShown = -1;
        QString title;
        // print() blocks in the dialog; look at it from the event loop, then close it.
        QTimer poll;
        poll.setInterval(20);
        // Every 20 ms the timer checks for a modal QPrintPreviewDialog with at least one page.
        // Once there is one, it records the dialog's state and rejects it, which lets print()
        // return.
        connect(&poll, &QTimer::timeout, &printer, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *view = dialog->findChild<QPrintPreviewWidget *>();
            if (!view || view->pageCount() == 0)
                return;
            seen = true;
            modal = dialog->isModal();
            title = dialog->windowTitle();
            shownPages = view->pageCount();
            // Read while the dialog is open, so every card must already be painted by then, not
            // only after the dialog closes.
            paintedWhileShown = printer.printedCount();
            dialog->reject();
        });
        poll.start();
        // After 20 seconds any modal widget still open is closed, so a stuck dialog fails the test
        // instead of blocking it for ever.
        QTimer::singleShot(20000, &printer, [] {
            if (QWidget *stuck = QApplication::activeModalWidget())
                stuck->close();
        });
        printer.print(list);
        poll.stop();

        QVERIFY2(seen, "the preview dialog never showed a page");
        QVERIFY(modal);
        QCOMPARE(title, QCoreApplication::translate("ContactsPrinter", "IDS_PRINT_CONTACTS"));
        QCOMPARE(shownPages, pages);
        QCOMPARE(paintedWhileShown, contacts);
        // Once print() returns, no modal window may be left open.
        QVERIFY(!QApplication::activeModalWidget());
    }
};

QTEST_MAIN(TestContactsPrinter)
#include "tst_contactsprinter.moc"
