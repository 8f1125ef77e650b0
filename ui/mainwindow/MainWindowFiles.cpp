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
constexpr ExportChoice kExportChoices[] = {
    {".vcf", 1}, {".csv", 2}, {".txt", 3}, {".html", 4}, {".doc", 4}, {".pdf", 6},
};

} // namespace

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
    if (ok) {
        if (DbNode *node = nodeOf(db.get()))
            revealNode(node);
    } else {
        dropIfCreatedAndEmpty(target, db);
    }
}

void MainWindow::exportContacts(const QList<Contact> &contacts)
{
    CommandScope command(*this);
    const QStringList filters{tr("VCard Files(*.vcf)"), tr("CSV Files(*.csv)"),   tr("Text Files(*.txt)"),
                              tr("HTML files(*.html)"), tr("Word files(*.doc)"), tr("PDF files(*.pdf)")};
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
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(kExportChoices[choice].suffix);
    const int format = kExportChoices[choice].format;
    // PDF too runs on the worker, so a file that cannot be written is reported as a failure.
    (void)runTask(nullptr, tr("IDS_STARTING_EXPORT_CONTACTS_TO_FILE"), [&](ProgressForm *form) {
        return std::make_unique<ExportToFileThread>(contacts, format, path, form, this);
    });
}

void MainWindow::printContacts(const QList<Contact> &contacts)
{
    CommandScope command(*this);
    ContactsPrinter printer(this);
    printer.print(contacts);
}

void MainWindow::miTreeExport()
{
    const CommandContacts source = contactsOfNode();
    if (source.ok)
        exportContacts(source.contacts);
}

void MainWindow::miContactExport()
{
    const CommandContacts source = contactsOfSelection();
    if (source.ok)
        exportContacts(source.contacts);
}

void MainWindow::miFileExport()
{
    if (m_ui->treeContacts->selectionModel()->hasSelection())
        miContactExport();
    else
        miTreeExport();
}

void MainWindow::miTreePrint()
{
    const CommandContacts source = contactsOfNode();
    if (source.ok)
        printContacts(source.contacts);
}

void MainWindow::miContactPrint()
{
    const CommandContacts source = contactsOfSelection();
    if (source.ok)
        printContacts(source.contacts);
}

void MainWindow::miFilePrint()
{
    if (m_ui->treeContacts->selectionModel()->hasSelection())
        miContactPrint();
    else
        miTreePrint();
}
