// bench-mainwindow DB.db: the time from selecting a local database node in the real main window
// until its contact list is painted, then selecting a contact and searching; with the
// process's peak memory. Runs offscreen on a private data folder; a program run by hand.

#include "core/folders/DataFolders.h"
#include "bench/PeakMemory.h"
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
#include <QTranslator>


#include <cstdio>

namespace {

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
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

    std::printf("contacts listed            %8d\n", listed);
    std::printf("select node -> list shown  %8.1f ms   (goal 1500 ms)\n", shownMs);
    std::printf("select a contact -> shown  %8.1f ms\n", contactMs);
    std::printf("search \"a\" -> shown       %8.1f ms   (%d contacts)\n", searchMs, found);
    std::printf("peak RSS before / shown    %8.1f / %.1f MB   (goal 600 MB)\n", rssBefore, rssShown);
    std::printf("peak RSS at the end        %8.1f MB\n", peakRssMb());
    return 0;
}
