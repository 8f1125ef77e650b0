// bench-mainwindow DB.db: the time from selecting a local database node in the real main window
// until its contact list is painted, then selecting a contact and searching; then, on a copy of
// the book, opening the edit dialog on a contact of 50 entities by double-click and saving one
// change; with the process's peak memory. Runs offscreen on a private data folder; a program run
// by hand.

#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/EntityColumns.h"
#include "bench/PeakMemory.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/EditContactForm.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>


#include <cstdio>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Gives the contact 50 entities in all: its own, then phones, e-mail addresses, dates and web
// addresses in turn.
void growTo50Entities(LocalDb &db, qint64 contactId)
{
    const Contact contact = db.loadContact(contactId);
    int count = 0;
    for (const QList<Entity> &list : contact.entities())
        count += int(list.size());
    LocalDb::Transaction transaction(db);
    for (int i = 0; count < 50; ++i, ++count) {
        Entity e;
        const QString n = QString::number(i);
        switch (i % 4) {
        case 0:
            e.setValue(pim::phone::Number, QStringLiteral("+1 555 01") + n);
            e.setValue(pim::phone::Label, QStringLiteral("2"));
            db.insertEntity(contactId, pim::ENTITY_PHONE, e);
            break;
        case 1:
            e.setValue(pim::email::Address, QStringLiteral("bench") + n + QStringLiteral("@example.org"));
            e.setValue(pim::email::Label, QStringLiteral("1"));
            db.insertEntity(contactId, pim::ENTITY_EMAIL, e);
            break;
        case 2:
            e.setValue(pim::event::Date, QStringLiteral("1990-02-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
            e.setValue(pim::event::Label, QStringLiteral("3"));
            db.insertEntity(contactId, pim::ENTITY_EVENT, e);
            break;
        default:
            e.setValue(pim::website::Url, QStringLiteral("https://example.org/") + n);
            e.setValue(pim::website::Label, QStringLiteral("1"));
            db.insertEntity(contactId, pim::ENTITY_WEBSITE, e);
            break;
        }
    }
    transaction.commit();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-mainwindow DB.db\n");
        return 2;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const QString target = localDbFolder().filePath(QStringLiteral("Book.db"));
    if (!QFile::link(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(), target)) {
        std::fprintf(stderr, "cannot link %s into the data folder\n", argv[1]);
        return 1;
    }
    QTranslator translator;
    if (translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);

    MainWindow window(nullptr, false);
    window.resize(1600, 900);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const double rssBefore = peakRssMb();

    MainWindowUi &ui = window.ui();
    const QModelIndex book = window.treeModel().index(0, 0, window.treeModel().index(1, 0));
    QElapsedTimer timer;
    timer.start();
    ui.treeMain->setCurrentIndex(book);
    (void)window.grab(); // paints the list, its photos included
    const double shownMs = ms(timer);
    const double rssShown = peakRssMb();
    const int listed = window.contactsModel().rowCount();

    timer.restart();
    ui.treeContacts->setCurrentIndex(window.contactsModel().rowIndex(window.contactsModel().rowCount() / 2));
    ui.treeContacts->scrollTo(ui.treeContacts->currentIndex());
    (void)window.grab();
    const double contactMs = ms(timer);

    timer.restart();
    ui.txtKeyword->setText(QStringLiteral("a"));
    window.onBtnSearchPressed();
    (void)window.grab();
    const double searchMs = ms(timer);
    const int found = window.contactsModel().rowCount();

    // Editing, on a copy: the book given is never changed.
    const QString editPath = localDbFolder().filePath(QStringLiteral("Edit.db"));
    if (!QFile::copy(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath(), editPath)) {
        std::fprintf(stderr, "cannot copy %s into the data folder\n", argv[1]);
        return 1;
    }
    auto editDb = std::make_shared<LocalDb>(editPath, std::make_shared<LocalDbCombineRule>());
    ItemModelMainTree::_DBItemNode *editNode = window.treeModel().addLocalDbNode(editDb, QStringLiteral("Edit.db"));
    ui.treeMain->setCurrentIndex(window.treeModel().indexOf(editNode));
    const int editRow = window.contactsModel().rowCount() / 2;
    const qint64 editId = window.contactsModel().summaryAt(editRow)->id();
    growTo50Entities(*editDb, editId);
    (void)window.grab();

    double dialogMs = 0;
    double saveMs = 0;
    int editorRows = 0;
    QTimer poll;
    poll.setInterval(0); // fires as soon as the dialog's own event loop runs
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *form = qobject_cast<EditContactForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll.stop();
        (void)form->grab();
        dialogMs = ms(timer);
        GenericEntitiesEditor *phones = form->editor()->phones();
        editorRows = phones->rowCount();
        phones->valueEdit(0)->setText(QStringLiteral("+1 555 0199"));
        timer.restart();
        QMetaObject::invokeMethod(form, "onBtnSavePressed");
    });
    poll.start();
    timer.restart();
    emit ui.treeContacts->doubleClicked(window.contactsModel().rowIndex(editRow));
    saveMs = ms(timer);
    const Contact saved = editDb->loadContact(editId);
    int entities = 0;
    for (const QList<Entity> &list : saved.entities())
        entities += int(list.size());
    const bool changed = saved.entities(pim::ENTITY_PHONE).value(0).text(pim::phone::Number) == QLatin1String("+1 555 0199");

    std::printf("contacts listed            %8d\n", listed);
    std::printf("select node -> list shown  %8.1f ms   (goal 1500 ms)\n", shownMs);
    std::printf("select a contact -> shown  %8.1f ms\n", contactMs);
    std::printf("search \"a\" -> shown       %8.1f ms   (%d contacts)\n", searchMs, found);
    std::printf("double-click -> editor     %8.1f ms   (goal 100 ms; %d entities, %d phone rows)\n", dialogMs, entities,
                editorRows);
    std::printf("save one change -> shown   %8.1f ms   (goal 50 ms; %s)\n", saveMs, changed ? "stored" : "NOT STORED");
    std::printf("peak RSS before / shown    %8.1f / %.1f MB   (goal 600 MB)\n", rssBefore, rssShown);
    std::printf("peak RSS at the end        %8.1f MB\n", peakRssMb());
    return 0;
}
