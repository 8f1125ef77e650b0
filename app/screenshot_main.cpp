// contact-porter-screenshot OUT.png [--db FILE_NAME] [--row N] [--size WxH]: shows the main window
// with a database and a contact selected and saves what the X server displays. Used by
// scripts/screenshot.sh under Xvfb to look at the real window.
#include "core/log/LogCategories.h"
#include "android/AndroidWifiConnector.h"
#include "android/widgets/AndroidWIFIForm.h"
#include "ios/widgets/IphoneAttachReader.h"
#include "itunes/widgets/DataSourceSelForm.h"
#include "ui/common/MessageBoxes.h"
#include "ui/dialogs/AboutUsForm.h"
#include "ui/dialogs/GroupForm.h"
#include "ui/dialogs/LocalDbSelForm.h"
#include "ui/common/ProgressForm.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QCommandLineParser>
#include <QScreen>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

// Builds the main window, selects a database and a contact, and can open one dialog over it. After
// the wait it grabs the screen into the output file; the exit status is 0 only when the file was
// written.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    logging::setDefaultRules();
    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("out"), QStringLiteral("PNG file to write"));
    parser.addOption({QStringLiteral("db"), QStringLiteral("Local database to select (file name)."), QStringLiteral("name")});
    // Defaults apply when the option is absent: row 0, a 1280x800 window and a 1.5-second wait.
    parser.addOption({QStringLiteral("row"), QStringLiteral("Contact row to select."), QStringLiteral("n"), QStringLiteral("0")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Window size."), QStringLiteral("WxH"), QStringLiteral("1280x800")});
    parser.addOption({QStringLiteral("over"),
                      QStringLiteral("Also show a window over the main one: progress, error, dbsel, dbsel-refused, group, "
                                     "about, android-chooser, wifi, wifi-error (a refused connection) or tips (the "
                                     "iPhone connection tips)."),
                      QStringLiteral("what")});
    parser.addOption({QStringLiteral("devices"), QStringLiteral("Watch for attached phones (the demo's simulated ones).")});
    parser.addOption({QStringLiteral("wait"), QStringLiteral("Seconds to wait before the shot."), QStringLiteral("s"), QStringLiteral("1.5")});
    parser.addHelpOption();
    parser.process(app);
    // Exactly one output path is required; otherwise showHelp prints usage and exits with status
    // 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QTranslator translator;
    if (translator.load(QStringLiteral(":/en.qm")))
        QApplication::installTranslator(&translator);

    MainWindow window(nullptr, parser.isSet(QStringLiteral("devices")));
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    window.move(0, 0);
    // "1280x800" splits into 1280 and 800; a value without "x" leaves the second part empty, which
    // toInt turns into 0.
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    window.show();

    ItemModelMainTree &tree = window.treeModel();
    // The databases are children of the second top-level row. An empty --db selects the first one,
    // a name selects the first whose shown text equals it, and no match leaves the selection as it
    // was.
    const QModelIndex root = tree.index(1, 0);
    for (int r = 0; r < tree.rowCount(root); ++r) {
        const QModelIndex index = tree.index(r, 0, root);
        if (parser.value(QStringLiteral("db")).isEmpty() || index.data().toString() == parser.value(QStringLiteral("db"))) {
            window.ui().treeMain->setCurrentIndex(index);
            break;
        }
    }
    const QModelIndex row = window.contactsModel().rowIndex(parser.value(QStringLiteral("row")).toInt());
    window.ui().treeContacts->setCurrentIndex(row);
    window.ui().treeContacts->scrollTo(row);

    const QString out = parser.positionalArguments().first();
    // Starts as failure, so the process reports 1 unless the shot callback saves the file.
    int status = 1;
    // A dialog over the window, as the user sees it while a command runs or after it failed.
    const QString over = parser.value(QStringLiteral("over"));
    // Kept in a unique_ptr declared here so the progress dialog lives until main returns.
    std::unique_ptr<ProgressForm> progress;
    if (over == QLatin1String("progress")) {
        progress = std::make_unique<ProgressForm>(QString(), &window);
        progress->updateProgress(QStringLiteral("Reading contacts from the phone..."), 42,
                                 QStringLiteral("Contacts:420/1000"));
        progress->show();
    } else if (over == QLatin1String("error")) {
        // Dialogs are opened from timers inside the event loop: the main window is shown first,
        // and their modal loops run within app.exec.
        QTimer::singleShot(200, &app, [] {
            showError(QStringLiteral("Cannot open /home/ann/book.db: file is not a database"));
        });
    } else if (over.startsWith(QLatin1String("dbsel"))) {
        // The database chooser of a backup, as it opens; "-refused" also tries a hidden name.
        QTimer::singleShot(200, &app, [&window] {
            LocalDbSelForm form(&window, QStringLiteral("Anna's iPhone-backup.db"));
            (void)form.askDbName();
        });
        if (over == QLatin1String("dbsel-refused")) {
            // Fires while the chooser from the 200 ms timer is modal: it finds that chooser, types
            // a hidden name and presses OK.
            QTimer::singleShot(700, &app, [] {
                if (auto *form = qobject_cast<LocalDbSelForm *>(QApplication::activeModalWidget())) {
                    form->nameBox()->setEditText(QStringLiteral(".hidden"));
                    form->okButton()->click();
                }
            });
        }
    } else if (over == QLatin1String("group")) {
        QTimer::singleShot(200, &app, [&window] {
            const TreeSelection sel = window.currentTreeSelection();
            // With no database node selected, the group dialog gets a null database.
            GroupForm form(sel.dbNode ? sel.dbNode->db().get() : nullptr, &window);
            form.exec();
        });
    } else if (over == QLatin1String("about")) {
        QTimer::singleShot(200, &app, [] {
            AboutUsForm about;
            about.exec();
        });
    } else if (over == QLatin1String("android-chooser")) {
        QTimer::singleShot(200, &app, [&window] {
            DataSourceSelForm chooser(&window);
            (void)chooser.selectItem(QCoreApplication::translate("MainWindow", "IDS_SELECT_ANDROID_TO_TRANSFER"),
                                     {{QStringLiteral("Zoë's Pixel"), QStringLiteral(":/res/icon_android.png"), 1},
                                      {QStringLiteral("Work phone"), QStringLiteral(":/res/icon_android.png"), 2}});
        });
    } else if (over.startsWith(QLatin1String("wifi"))) {
        QTimer::singleShot(200, &app, [&window] {
            // Port 9 (discard) of this computer: nothing listens there, so the greeting is refused.
            AndroidWIFIForm form(&window, {}, 9);
            (void)form.execConnector();
        });
        if (over == QLatin1String("wifi-error")) {
            QTimer::singleShot(700, &app, [] {
                if (auto *form = qobject_cast<AndroidWIFIForm *>(QApplication::activeModalWidget())) {
                    form->addressEdit()->setText(QStringLiteral("127.0.0.1"));
                    // Queued with a zero delay so this callback returns before the connect handler
                    // runs and its message box waits for an answer.
                    QTimer::singleShot(0, form->connectButton(), &QPushButton::click);
                }
            });
        }
    } else if (over == QLatin1String("tips")) {
        QTimer::singleShot(200, &app, [] { IphoneAttachReader::showConnectionTips(); });
    }
    // With phones attached, the connection tips box waits for an answer before each read: give it.
    QTimer answerer;
    // The timer object is declared outside the branch so it keeps firing through app.exec.
    if (parser.isSet(QStringLiteral("devices"))) {
        QObject::connect(&answerer, &QTimer::timeout, &app, [] {
            // Every 500 ms, whatever message box is modal at that moment is accepted.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->accept();
        });
        answerer.start(500);
    }
    // Seconds become milliseconds: for example, 1.5 gives 1500.
    QTimer::singleShot(int(parser.value(QStringLiteral("wait")).toDouble() * 1000), &app, [&] {
        // Window 0 grabs the whole screen rather than just the main window, which is why the
        // window was moved to 0,0.
        const QPixmap shot = window.screen()->grabWindow(0);
        status = shot.save(out) ? 0 : 1;
        std::fprintf(stderr, "%s %s (%dx%d)\n", status == 0 ? "wrote" : "could not write", qPrintable(out),
                     shot.width(), shot.height());
        app.quit();
    });
    app.exec();
    // Returns the status set by the shot callback, or 1 if the loop ended before it ran.
    return status;
}
