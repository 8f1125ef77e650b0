// bench-mainwindow DB.db [BACKUP_CONTACTS]: the time from selecting a local database node in the
// real main window until its contact list is painted, then selecting a contact, sorting the whole
// list by a header and searching; the database's search against the same statements with plain
// LIKE run through the SQLite C API;
// then, on a copy of the book, opening the edit dialog on a contact of 50 entities by
// double-click and saving one change; then a backup of BACKUP_CONTACTS generated contacts
// (default 100000, 0 skips it) from a device node into a new database through the real command
// (its dialogs answered from the event loop), against the merged save of the same contacts
// alone, by the clock and by CPU time of all threads, with the GUI thread's longest stall while
// the worker runs. With the process's peak memory. Runs offscreen on a private data folder; a
// program run by hand. Under valgrind --tool=callgrind it dumps the merged save and the command
// as parts of their own ("merged save", "backup command"): instruction counts to compare.

#include "bench/CpuTime.h"
#include "bench/PeakMemory.h"
#include "bench/SyntheticAddressBook.h"
#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "ui/common/ProgressForm.h"
#include "ui/dialogs/LocalDbSelForm.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/localdb/SearchText.h"
#include "core/model/EntityColumns.h"
#include "ui/editor/ContactEditor.h"
#include "ui/editor/EditContactForm.h"
#include "ui/editor/GenericEntitiesEditor.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>


#include <QHeaderView>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

#include <malloc.h>
#include <valgrind/callgrind.h>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

struct Timing
{
    double wallMs = 1e300;
    double cpuMs = 1e300;
};

// The best of `runs` runs of work, clock and CPU time each.
template<typename Work>
Timing best(int runs, Work work)
{
    Timing t;
    for (int i = 0; i < runs; ++i) {
        const double cpu = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        work();
        t.wallMs = std::min(t.wallMs, ms(timer));
        t.cpuMs = std::min(t.cpuMs, threadCpuMs() - cpu);
    }
    return t;
}

// The floor of a search: the statements LocalDb::listContactSummaries runs, with SQLite's plain
// LIKE on data1 in place of the accent-, case- and punctuation-blind comparison, through the C
// API on a connection of its own, each text read into a QString; no rows built, nothing sorted.
qint64 rawLikeSearch(sqlite3 *db, const QString &keyword)
{
    QString escaped;
    for (const QChar ch : keyword) {
        if (ch == u'\\' || ch == u'%' || ch == u'_')
            escaped += u'\\';
        escaped += ch;
    }
    const QByteArray pattern = (u'%' + escaped + u'%').toUtf8();
    qint64 checksum = 0;
    sqlite3_stmt *data = nullptr;
    sqlite3_prepare_v2(db,
                       "select contact_id,type,data1,data2 from data where 1=1 and contact_id in "
                       "(select contact_id from data where type not in (?,?) and data1 like ? escape '\\') "
                       "order by _id asc",
                       -1, &data, nullptr);
    sqlite3_bind_int(data, 1, 7);
    sqlite3_bind_int(data, 2, 2);
    sqlite3_bind_text(data, 3, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(data) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(data, 0) + sqlite3_column_int(data, 1);
        for (int column = 2; column <= 3; ++column)
            checksum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(data, column)),
                                          sqlite3_column_bytes(data, column))
                            .size();
    }
    sqlite3_finalize(data);
    sqlite3_stmt *contacts = nullptr;
    sqlite3_prepare_v2(db, "select _id,src_id,full_name from contact", -1, &contacts, nullptr);
    while (sqlite3_step(contacts) == SQLITE_ROW) {
        checksum += sqlite3_column_int64(contacts, 0);
        for (int column = 1; column <= 2; ++column)
            checksum += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(contacts, column)),
                                          sqlite3_column_bytes(contacts, column))
                            .size();
    }
    sqlite3_finalize(contacts);
    return checksum;
}

struct SearchFigures
{
    QString keyword;
    int found = 0;
    Timing search; // LocalDb::listContactSummaries with the keyword
    Timing raw;    // rawLikeSearch
};

// Keywords as people type them: a single letter (most of the book), a surname without its
// accents and in lower case, and seven digits of a phone number without its punctuation.
QList<SearchFigures> benchSearch(LocalDb &db, const QString &path)
{
    const QList<ContactSummary> rows = db.listContactSummaries(0, QString());
    QString surname;
    QString digits;
    for (qsizetype i = rows.size() / 2; i < rows.size() && (surname.isEmpty() || digits.isEmpty()); ++i) {
        const QString name = rows.at(i).fullName();
        if (surname.isEmpty() && name.contains(u' ') && searchtext::fold(name) != name.toLower())
            surname = searchtext::fold(name.section(u' ', -1));
        if (digits.isEmpty() && searchtext::digitsOf(rows.at(i).phone()).size() >= 9)
            digits = searchtext::digitsOf(rows.at(i).phone()).right(7);
    }
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(raw, "pragma cache_size=-131072", nullptr, nullptr, nullptr); // as LocalDb's
    QList<SearchFigures> figures;
    for (const QString &keyword : {QStringLiteral("a"), surname, digits}) {
        SearchFigures f;
        f.keyword = keyword;
        f.found = int(db.listContactSummaries(0, keyword).size()); // both caches warm
        (void)rawLikeSearch(raw, keyword);
        for (int round = 0; round < 3; ++round) { // alternating, so neither gets a quieter moment
            const Timing mine = best(1, [&] { (void)db.listContactSummaries(0, keyword); });
            const Timing floor = best(1, [&] { (void)rawLikeSearch(raw, keyword); });
            f.search = {std::min(f.search.wallMs, mine.wallMs), std::min(f.search.cpuMs, mine.cpuMs)};
            f.raw = {std::min(f.raw.wallMs, floor.wallMs), std::min(f.raw.cpuMs, floor.cpuMs)};
        }
        figures.append(f);
    }
    sqlite3_close(raw);
    return figures;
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

struct EditFigures
{
    double openMs = 0; // double-click to the dialog painted
    double saveMs = 0; // Apply to the command's end: stored, list row and contact view shown
    int entities = 0;
    bool stored = false;
};

// A copy of the book, so that the file given is never changed: the contact in the middle of its
// list grown to 50 entities, opened by double-click, one phone number changed and saved.
EditFigures benchEdit(MainWindow &window, const QString &bookPath)
{
    EditFigures f;
    const QString editPath = localDbFolder().filePath(QStringLiteral("Edit.db"));
    if (!QFile::copy(bookPath, editPath))
        return f;
    auto db = std::make_shared<LocalDb>(editPath, std::make_shared<LocalDbCombineRule>());
    MainWindowUi &ui = window.ui();
    ItemModelMainTree::_DBItemNode *node = window.treeModel().addLocalDbNode(db, QStringLiteral("Edit.db"));
    ui.treeMain->setCurrentIndex(window.treeModel().indexOf(node));
    const int row = window.contactsModel().rowCount() / 2;
    const qint64 id = window.contactsModel().summaryAt(row)->id();
    growTo50Entities(*db, id);
    (void)window.grab();

    QElapsedTimer timer;
    QTimer poll;
    poll.setInterval(0); // fires as soon as the dialog's own event loop runs
    QObject::connect(&poll, &QTimer::timeout, &poll, [&] {
        auto *form = qobject_cast<EditContactForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll.stop();
        (void)form->grab();
        f.openMs = ms(timer);
        form->editor()->phones()->valueEdit(0)->setText(QStringLiteral("+1 555 0199"));
        timer.restart();
        QMetaObject::invokeMethod(form, "onBtnSavePressed");
    });
    poll.start();
    timer.start();
    emit ui.treeContacts->doubleClicked(window.contactsModel().rowIndex(row));
    (void)window.grab();
    f.saveMs = ms(timer);
    const Contact saved = db->loadContact(id);
    for (const QList<Entity> &list : saved.entities())
        f.entities += int(list.size());
    f.stored = saved.entities(pim::ENTITY_PHONE).value(0).text(pim::phone::Number) == QLatin1String("+1 555 0199");
    return f;
}

struct BackupFigures
{
    double commandMs = 0;   // trigger to return: listing the node, the chooser, the worker, the reveal
    double commandCpuMs = 0; // the same span, CPU time of every thread (user + system)
    double commandGuiCpuMs = 0; // of it the GUI thread's
    double workerMs = 0;    // while the progress dialog was up
    double longestStallMs = 0;
    double longestStallCpuMs = 0; // the GUI thread's own CPU time within that stall
    double longestStallQueuedMs = -1; // and its time ready to run, waiting for a processor
    // The longest gap less the time spent waiting for a processor: what the program itself
    // (its work on the GUI thread, its locks) kept from the event loop; -1 when unknown.
    double longestOwnStallMs = -1;
    int stallsOver50 = 0;
    double mergedSaveMs = 0; // the same contacts saved alone, one transaction
    double mergedSaveCpuMs = 0;
    double commandPeakMb = 0; // the peak resident memory from the trigger on (VmHWM reset before it)
    int stored = 0;
};

// The merged save of `count` generated contacts alone, as bench-merge measures it (clock and CPU
// ms), and the same contacts stored into `phone`, the backup's source. The generated list is gone
// on return, so that the memory of the command is its own.
std::pair<double, double> prepareBackup(LocalDb &phone, int count, const QTemporaryDir &home)
{
    const QList<Contact> contacts = SyntheticAddressBook(1).contacts(0, count);
    LocalDb reference(home.filePath(QStringLiteral("reference.db")));
    reference.create();
    LocalDb::Transaction groups(reference);
    SyntheticAddressBook::createGroups(reference);
    groups.commit();
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuMs();
    // Under callgrind the two spans are dumped on their own: instruction counts, which the
    // load of a shared machine does not change. Outside valgrind these do nothing.
    CALLGRIND_ZERO_STATS;
    LocalDb::Transaction transaction(reference);
    for (const Contact &contact : contacts)
        (void)reference.saveContacts(contact);
    transaction.commit();
    CALLGRIND_DUMP_STATS_AT("merged save");
    const std::pair<double, double> mergedSave{ms(timer), cpuMs() - cpuStart};
    reference.remove();

    phone.create();
    LocalDb::Transaction stored(phone);
    SyntheticAddressBook::createGroups(phone);
    for (const Contact &contact : contacts)
        (void)phone.saveContacts(contact);
    stored.commit();
    return mergedSave;
}

// A device node of `count` generated contacts backed up into "Backup.db" by the real command.
BackupFigures benchBackup(MainWindow &window, int count, const QTemporaryDir &home)
{
    BackupFigures f;
    auto phone = std::make_shared<LocalDb>(home.filePath(QStringLiteral("phone.db")));
    std::tie(f.mergedSaveMs, f.mergedSaveCpuMs) = prepareBackup(*phone, count, home);
    auto *node = window.treeModel().addDeviceNode(phone, QStringLiteral("Bench phone"), QStringLiteral("bench-udid"),
                                                  ItemModelMainTree::DEVICE_IOS);
    window.ui().treeMain->setCurrentIndex(window.treeModel().indexOf(node));

    // Answers the chooser and the closing box, and measures the gaps between ticks while the
    // progress dialog is up: the longest time the GUI thread did not get to its event loop.
    QElapsedTimer sinceTick;
    double cpuAtTick = 0;
    double queuedAtTick = 0;
    QElapsedTimer workerTimer;
    bool progressUp = false;
    QTimer tick;
    tick.setInterval(5); // fine enough for a 50 ms goal, and the ticks' own cost stays small
    QObject::connect(&tick, &QTimer::timeout, &window, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (qobject_cast<ProgressForm *>(modal)) {
            if (!progressUp) {
                progressUp = true;
                workerTimer.start();
            } else {
                const double stall = ms(sinceTick);
                const double queued = threadRunQueueMs();
                const double queuedInStall = queued < 0 || queuedAtTick < 0 ? -1 : queued - queuedAtTick;
                if (stall > f.longestStallMs) {
                    f.longestStallMs = stall;
                    f.longestStallCpuMs = threadCpuMs() - cpuAtTick;
                    f.longestStallQueuedMs = queuedInStall;
                }
                if (queuedInStall >= 0)
                    f.longestOwnStallMs = std::max(f.longestOwnStallMs, stall - queuedInStall);
                f.stallsOver50 += stall > 50 ? 1 : 0;
            }
        } else if (progressUp && workerTimer.isValid() && f.workerMs == 0) {
            f.workerMs = ms(workerTimer);
        }
        sinceTick.restart();
        cpuAtTick = threadCpuMs();
        queuedAtTick = threadRunQueueMs();
        if (auto *chooser = qobject_cast<LocalDbSelForm *>(modal)) {
            chooser->nameBox()->setEditText(QStringLiteral("Backup.db"));
            chooser->okButton()->click();
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            box->button(QMessageBox::Ok)->click();
        }
    });
    sinceTick.start();
    tick.start();
    // What the generated book left in malloc's free lists would otherwise count as the command's.
    malloc_trim(0);
    resetPeakRss();
    QElapsedTimer command;
    command.start();
    const double cpuStart = cpuMs();
    const double guiCpuStart = threadCpuMs();
    CALLGRIND_ZERO_STATS;
    window.miTreeBackup();
    CALLGRIND_DUMP_STATS_AT("backup command");
    f.commandGuiCpuMs = threadCpuMs() - guiCpuStart;
    f.commandCpuMs = cpuMs() - cpuStart;
    f.commandMs = ms(command);
    f.commandPeakMb = double(procStatusKiB("VmHWM")) / 1024.0;
    tick.stop();
    const TreeSelection sel = window.currentTreeSelection();
    if (sel.dbNode && sel.dbNode->name() == QStringLiteral("Backup.db"))
        f.stored = int(sel.dbNode->db()->listContactSummaries(0, QString()).size());
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench-mainwindow DB.db [BACKUP_CONTACTS]\n");
        return 2;
    }
    const int backupCount = argc == 3 ? std::atoi(argv[2]) : 100000;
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
    double cpuAtStart = threadCpuMs();
    timer.start();
    ui.treeMain->setCurrentIndex(book);
    (void)window.grab(); // paints the list, its photos included
    const double shownMs = ms(timer);
    const double shownCpuMs = threadCpuMs() - cpuAtStart;
    const double rssShown = peakRssMb();
    const int listed = window.contactsModel().rowCount();

    timer.restart();
    ui.treeContacts->setCurrentIndex(window.contactsModel().rowIndex(window.contactsModel().rowCount() / 2));
    ui.treeContacts->scrollTo(ui.treeContacts->currentIndex());
    (void)window.grab();
    const double contactMs = ms(timer);

    // Header clicks on the whole list: by phone, by name from Z to A, by name again.
    const auto sortBy = [&](int column, Qt::SortOrder order) {
        return best(1, [&] {
            ui.treeContacts->sortByColumn(column, order);
            (void)window.grab();
        });
    };
    const Timing sortPhone = sortBy(ItemModelContacts::ColumnPhone, Qt::AscendingOrder);
    const Timing sortNameDown = sortBy(ItemModelContacts::ColumnName, Qt::DescendingOrder);
    const Timing sortNameUp = sortBy(ItemModelContacts::ColumnName, Qt::AscendingOrder);

    cpuAtStart = threadCpuMs();
    timer.restart();
    ui.txtKeyword->setText(QStringLiteral("a"));
    window.onBtnSearchPressed();
    (void)window.grab();
    const double searchMs = ms(timer);
    const double searchCpuMs = threadCpuMs() - cpuAtStart;
    const int found = window.contactsModel().rowCount();

    std::printf("contacts listed            %8d\n", listed);
    std::printf("select node -> list shown  %8.1f ms   (CPU %.1f ms; goal 1500 ms)\n", shownMs, shownCpuMs);
    std::printf("select a contact -> shown  %8.1f ms\n", contactMs);
    std::printf("search \"a\" -> shown       %8.1f ms   (CPU %.1f ms; %d contacts)\n", searchMs, searchCpuMs, found);
    std::printf("sort by phone -> shown     %8.1f ms   (CPU %.1f ms; goal 1500 ms)\n", sortPhone.wallMs,
                sortPhone.cpuMs);
    std::printf("sort by name Z-A -> shown  %8.1f ms   (CPU %.1f ms)\n", sortNameDown.wallMs, sortNameDown.cpuMs);
    std::printf("sort by name A-Z -> shown  %8.1f ms   (CPU %.1f ms)\n", sortNameUp.wallMs, sortNameUp.cpuMs);
    std::printf("peak RSS before / shown    %8.1f / %.1f MB   (goal 600 MB)\n", rssBefore, rssShown);
    std::printf("peak RSS after browsing    %8.1f MB\n", peakRssMb());

    {
        const auto *bookNode = dynamic_cast<const ItemModelMainTree::_DBItemNode *>(ItemModelMainTree::nodeOf(book));
        std::printf("\nSearch of the whole book, LocalDb against its statements with plain LIKE through the C API\n"
                    "(best of 3, clock and this thread's CPU time):\n");
        for (const SearchFigures &f : benchSearch(*bookNode->db(), target)) {
            std::printf("  %-12s %6d found  %7.1f ms (CPU %7.1f)  raw LIKE %7.1f ms (CPU %7.1f)  ratio %.2f (CPU %.2f; goal 1.5)\n",
                        qPrintable(QLatin1Char('"') + f.keyword + QLatin1Char('"')), f.found, f.search.wallMs,
                        f.search.cpuMs, f.raw.wallMs, f.raw.cpuMs, f.search.wallMs / f.raw.wallMs,
                        f.search.cpuMs / f.raw.cpuMs);
        }
    }

    const EditFigures edit = benchEdit(window, QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    std::printf("\nEditing a contact of %d entities in a copy of the book:\n", edit.entities);
    std::printf("double-click -> editor     %8.1f ms   (goal 100 ms)\n", edit.openMs);
    std::printf("save one change -> shown   %8.1f ms   (goal 50 ms; %s)\n", edit.saveMs,
                edit.stored ? "stored" : "NOT STORED");

    if (backupCount > 0) {
        const BackupFigures f = benchBackup(window, backupCount, home);
        std::printf("\nBackup of %d contacts into a new database, through the window's command:\n", backupCount);
        std::printf("contacts stored            %8d\n", f.stored);
        std::printf("command, trigger -> return %8.1f ms   (CPU %.1f ms)\n", f.commandMs, f.commandCpuMs);
        std::printf("  of it the worker         %8.1f ms\n", f.workerMs);
        std::printf("  of the CPU the GUI thread %7.1f ms\n", f.commandGuiCpuMs);
        std::printf("merged save alone          %8.1f ms   (CPU %.1f ms)\n", f.mergedSaveMs, f.mergedSaveCpuMs);
        std::printf("command / merged save, CPU %8.2f      (goal 1.3; all threads' user + system time)\n",
                    f.commandCpuMs / f.mergedSaveCpuMs);
        std::printf("command / merged save, clock %6.2f\n", f.commandMs / f.mergedSaveMs);
        std::printf("  of it the worker / merged %8.2f\n", f.workerMs / f.mergedSaveMs);
        std::printf("longest GUI stall (worker) %8.1f ms   (goal 50 ms; %d stalls over 50 ms)\n", f.longestStallMs,
                    f.stallsOver50);
        std::printf("  in it the GUI thread ran %6.1f ms, waited for a processor %.1f ms\n", f.longestStallCpuMs,
                    f.longestStallQueuedMs);
        std::printf("longest stall less processor wait %5.1f ms   (the program's own share)\n", f.longestOwnStallMs);
        std::printf("peak RSS during the command %7.1f MB\n", f.commandPeakMb);
        std::printf("peak RSS at the end        %8.1f MB\n", peakRssMb());
    }
    return 0;
}
