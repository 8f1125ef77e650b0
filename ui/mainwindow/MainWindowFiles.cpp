// The commands that read and write files: import from a vCard or CSV file, export, print.
#include "ui/mainwindow/MainWindow.h"

#include "core/localdb/LocalDb.h"
#include "files/widgets/ContactsPrinter.h"
#include "files/widgets/ExportToFileThread.h"
#include "files/widgets/ImportContactsToLocalThread.h"
#include "ui/common/TaskRunner.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>

using DbNode = ItemModelMainTree::_DBItemNode;

namespace {

// Export choices in the order of the save dialog's filters: the suffix a bare name gets and the
// export format code (6 prints the cards to PDF).
struct ExportChoice
{
    const char *suffix;
    int format;
};
// The table is indexed by the chosen filter's position, so it must keep the order and count of
// runExport's six filters. .html and .doc share format 4.
constexpr ExportChoice kExportChoices[] = {
    {".vcf", 1}, {".csv", 2}, {".txt", 3}, {".html", 4}, {".doc", 4}, {".pdf", 6},
};

} // namespace

// Pickers set here replace the Qt file dialogs; an empty picker leaves its dialog in use.
void MainWindow::setFilePickers(OpenFilePicker open, SaveFilePicker save)
{
    m_openFile = std::move(open);
    m_saveFile = std::move(save);
}

void MainWindow::miImport()
{
    CommandScope command(*this);
    const QStringList filters{tr("VCard Files(*.vcf)"), tr("CSV Files(*.csv)")};
    QString selected;
    const QString path = m_openFile ? m_openFile(this, filters.join(QLatin1String(";;")), &selected)
                                    : QFileDialog::getOpenFileName(this, QString(), QDir::homePath(),
                                                                   filters.join(QLatin1String(";;")), &selected);
    if (path.isEmpty())
        return;
    // The value is the chosen filter's position plus one. The vCard filter gives 1 and CSV gives
    // 2, while a filter string not in the list gives -1 + 1 = 0, which ends the command.
    const int format = int(filters.indexOf(selected)) + 1; // 1 vCard, 2 CSV
    if (format < 1)
        return;
    const TargetDb target = chooseTargetDb(QFileInfo(path).fileName());
    if (!target.node)
        return;
    const std::shared_ptr<LocalDb> db = target.node->db();
    const bool ok = runWorkerOn(db, nullptr, tr("IDS_STARTING_IMPORT_CONTACTS_FROM_FILE"), [&](ProgressForm *form) {
        return std::make_unique<ImportContactsToLocalThread>(path, format, db.get(), form, this);
    });
    // The node is looked up again through its database, since it may be gone after the worker's
    // dialog. A failed run drops the file when it was made for this import and holds nothing.
    if (ok) {
        if (DbNode *node = nodeOf(db.get()))
            revealNode(node);
    } else {
        dropIfCreatedAndEmpty(target, db);
    }
}

void MainWindow::exportContacts(const QList<Contact> &contacts)
{
    // No database is passed for the worker to read, so runExport runs it through runTask without
    // pausing photos.
    runExport(nullptr, [&](int format, const QString &path, ProgressForm *form) {
        return std::make_unique<ExportToFileThread>(contacts, format, path, form, this);
    });
}

void MainWindow::exportDatabase(const std::shared_ptr<LocalDb> &source, qint64 groupId)
{
    // The source database goes along so that photo reads on it pause while the worker reads it.
    runExport(source, [&](int format, const QString &path, ProgressForm *form) {
        return std::make_unique<ExportToFileThread>(source, groupId, format, path, form, this);
    });
}

void MainWindow::runExport(const std::shared_ptr<LocalDb> &reads,
                           const std::function<std::unique_ptr<QThread>(int, const QString &, ProgressForm *)> &makeWorker)
{
    CommandScope command(*this);
    const QStringList filters{tr("VCard Files(*.vcf)"), tr("CSV Files(*.csv)"),   tr("Text Files(*.txt)"),
                              tr("HTML files(*.html)"), tr("Word files(*.doc)"), tr("PDF files(*.pdf)")};
    // The proposed file is a bare name in the home folder, stamped with the time to the second.
    // Having no suffix, it gets the suffix of the chosen filter below.
    const QString proposed = QDir::home().filePath(
        QStringLiteral("contacts(%1)").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
    QString selected;
    QString path = m_saveFile ? m_saveFile(this, proposed, filters.join(QLatin1String(";;")), &selected)
                              : QFileDialog::getSaveFileName(this, QString(), proposed,
                                                             filters.join(QLatin1String(";;")), &selected);
    if (path.isEmpty())
        return;
    const qsizetype choice = filters.indexOf(selected);
    if (choice < 0)
        return;
    // Only a name without any suffix gets one. With the Text filter a bare name ends in .txt and
    // is written as format 3. A name already ending in .csv keeps that suffix and is still written
    // as format 3.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(kExportChoices[choice].suffix);
    const int format = kExportChoices[choice].format;
    // PDF too runs on the worker, so a file that cannot be written is reported as a failure.
    const auto worker = [&](ProgressForm *form) { return makeWorker(format, path, form); };
    if (reads)
        (void)runWorkerOn(reads, nullptr, tr("IDS_STARTING_EXPORT_CONTACTS_TO_FILE"), worker);
    else
        (void)runTask(nullptr, tr("IDS_STARTING_EXPORT_CONTACTS_TO_FILE"), worker);
}

void MainWindow::printContacts(const QList<Contact> &contacts)
{
    // Device events arriving while the printer works wait until print returns and the scope ends.
    CommandScope command(*this);
    ContactsPrinter printer(this);
    printer.print(contacts);
}

void MainWindow::miTreeExport()
{
    // A whole node or group can be large: the worker reads it, nothing is loaded here.
    const TreeSelection sel = currentTreeSelection();
    // Held here: the node may go (a phone detached) once the command has ended its dialogs.
    if (const std::shared_ptr<LocalDb> db = sel.dbNode ? sel.dbNode->db() : nullptr)
        exportDatabase(db, sel.groupId());
}

void MainWindow::miContactExport()
{
    // Only the selected rows are used. A failed read has already been shown by commandContacts, so
    // nothing follows.
    if (const CommandContacts source = commandContacts(true); source.ok)
        exportContacts(source.contacts);
}

// Selected rows in the contact list decide the choice: their export if any, else the tree node's.
void MainWindow::miFileExport() { rowsOrNode(&MainWindow::miContactExport, &MainWindow::miTreeExport); }

void MainWindow::miTreePrint()
{
    // The whole selected node or group is read in full here before printing, unlike the node
    // export, which reads on a worker.
    if (const CommandContacts source = commandContacts(false); source.ok)
        printContacts(source.contacts);
}

void MainWindow::miContactPrint()
{
    if (const CommandContacts source = commandContacts(true); source.ok)
        printContacts(source.contacts);
}

void MainWindow::miFilePrint() { rowsOrNode(&MainWindow::miContactPrint, &MainWindow::miTreePrint); }
