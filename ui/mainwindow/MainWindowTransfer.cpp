// The commands that move contacts between devices and databases: backup into a local database,
// import of an iPhone backup, transfer to an Android phone; and disconnect, about.
#include "ui/mainwindow/MainWindow.h"

#include "android/AndroidContactsDb.h"
#include "android/AndroidLocalPort.h"
#include "android/widgets/SyncBackupThread.h"
#include "core/folders/DataFolders.h"
#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "files/widgets/BackupContactsToLocalThread.h"
#include "itunes/widgets/DataSourceSelForm.h"
#include "itunes/widgets/ImportContactsFromiTunesThread.h"
#include "ui/common/MessageBoxes.h"
#include "ui/dialogs/AboutUsForm.h"
#include "ui/dialogs/LocalDbSelForm.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QFileInfo>
#include <QItemSelectionModel>

using DbNode = ItemModelMainTree::_DBItemNode;

namespace {

// Suggested file name for a backup of the node: a node named "Work" gives "Work-backup.db", and a
// null node gives just "-backup.db".
QString backupName(const DbNode *node)
{
    return QStringLiteral("%1-backup.db").arg(node ? node->name() : QString());
}

} // namespace

// Asks for a local database name and returns the node to write into. A listed database of that
// name is reused as it is; otherwise the file is opened or created and a node is added in name
// order. A null node means the user cancelled, the name was refused or opening failed. fileCreated
// is true only when this call made the file.
MainWindow::TargetDb MainWindow::chooseTargetDb(const QString &defaultName)
{
    TargetDb target;
    const QString answer = LocalDbSelForm(this, defaultName).askDbName();
    // An empty answer is a cancel, so nothing is reported.
    if (answer.isEmpty())
        return target;
    // The dialog checked the name; a name from anywhere else is checked here all the same.
    const QString problem = LocalDbSelForm::nameProblem(answer);
    if (!problem.isEmpty()) {
        showWarning(problem);
        return target;
    }

    // Exact-name search among the listed local databases. A match leaves fileCreated false, so a
    // failed command never treats an older database as its own.
    ItemModelMainTree::_ItemNode *root = m_treeModel.localDbRoot();
    for (int row = 0; row < root->childCount(); ++row) {
        if (root->child(row)->name() == answer) {
            target.node = static_cast<DbNode *>(root->child(row));
            return target;
        }
    }
    // Opening, creating and adding the node can each throw; the catch reports the error in a box.
    try {
        const QString path = localDbFolder().filePath(answer);
        auto db = std::make_shared<LocalDb>(path, std::make_shared<LocalDbCombineRule>());
        // A file made meanwhile (by the command line) is opened, never replaced.
        const bool exists = QFileInfo::exists(path);
        if (exists)
            db->ensureOpen();
        else
            db->create();
        target.fileCreated = !exists;
        target.node = m_treeModel.addLocalDbNode(db, answer);
    } catch (const std::exception &e) {
        showError(tr("IDS_CREATE_DB_FAIL_%1").arg(QString::fromUtf8(e.what())));
        // Resetting clears fileCreated as well as node, so after an error no caller goes on to
        // remove a file.
        target = TargetDb();
    }
    return target;
}

// Backs up contacts already held in memory. sourceGroups maps the source's group ids to names for
// the worker.
void MainWindow::backupContacts(const QList<Contact> &contacts, const QString &defaultName,
                                const QHash<qint64, QString> &sourceGroups)
{
    runBackup(defaultName, nullptr, [&](ProgressForm *form, LocalDb *target) {
        return std::make_unique<BackupContactsToLocalThread>(contacts, target, form, this, sourceGroups);
    });
}

// Backs up a whole database, or one group of it when groupId is not 0, and the worker reads the
// source itself. The source is also passed to runBackup as alsoRead, beside the target.
void MainWindow::backupDatabase(const std::shared_ptr<LocalDb> &source, qint64 groupId, const QString &defaultName)
{
    runBackup(defaultName, source.get(), [&](ProgressForm *form, LocalDb *target) {
        return std::make_unique<BackupContactsToLocalThread>(source, groupId, target, form, this);
    });
}

// Shared body of both backups. It chooses the target and builds the worker through makeWorker with
// the progress form and the target. On success it shows the target's node; on failure it hands the
// target to dropIfCreatedAndEmpty.
void MainWindow::runBackup(const QString &defaultName, const LocalDb *alsoRead,
                           const std::function<std::unique_ptr<QThread>(ProgressForm *, LocalDb *)> &makeWorker)
{
    CommandScope command(*this);
    const TargetDb target = chooseTargetDb(defaultName);
    if (!target.node)
        return;
    const std::shared_ptr<LocalDb> db = target.node->db(); // held until the worker has ended
    const bool ok = runWorkerOn(
        db, nullptr, tr("IDS_STARTING_IMPORT_CONTACTS_FROM_DEVICE"),
        [&](ProgressForm *form) { return makeWorker(form, db.get()); }, alsoRead);
    if (ok) {
        // Looked up by database rather than through target.node, and revealed only if some node
        // still shows it.
        if (DbNode *node = nodeOf(db.get()))
            revealNode(node);
    } else {
        dropIfCreatedAndEmpty(target, db);
    }
}

// Imports a chosen iPhone backup folder into a local database picked through chooseTargetDb, with
// the same reveal-or-drop ending as runBackup.
void MainWindow::miFromiTunes()
{
    CommandScope command(*this);
    DataSourceSelForm::iTunesBackupInfo backup;
    if (!DataSourceSelForm(this).chooseBackup(backup))
        return;
    // A backup whose device is named "Office" proposes "Office-backup.db".
    const QString defaultName =
        backup.deviceName.isEmpty() ? tr("Unknown Device") : backup.deviceName + QLatin1String("-backup.db");
    const TargetDb target = chooseTargetDb(defaultName);
    if (!target.node)
        return;
    const std::shared_ptr<LocalDb> db = target.node->db();
    const bool ok = runWorkerOn(db, this, QString(), [&](ProgressForm *form) {
        return std::make_unique<ImportContactsFromiTunesThread>(backup.dir, db.get(), form);
    });
    if (ok) {
        if (DbNode *node = nodeOf(db.get()))
            revealNode(node);
    } else {
        // Only a file this command made goes; a database that was there before stays.
        dropIfCreatedAndEmpty(target, db);
    }
}

// Copies contacts to an Android phone that the user picks from the attached Android device nodes,
// leaving out excludedDeviceId. Nothing happens when no such phone is listed, the chooser returns
// no valid item, or the phone's node is gone.
void MainWindow::transferToAndroid(const QList<Contact> &contacts, const QString &excludedDeviceId,
                                   const QHash<qint64, QString> &sourceGroups)
{
    CommandScope command(*this);
    QList<DataSourceSelForm::Item> items;
    QStringList deviceIds; // item id n is deviceIds[n - 1]
    ItemModelMainTree::_ItemNode *root = m_treeModel.devicesRoot();
    for (int row = 0; row < root->childCount(); ++row) {
        const auto *node = static_cast<const DbNode *>(root->child(row));
        if (node->deviceType() != ItemModelMainTree::DEVICE_ANDROID || node->deviceId() == excludedDeviceId)
            continue;
        deviceIds.append(node->deviceId());
        // The id is the list size after the append, so ids run 1, 2, 3 and so on. With two phones,
        // choosing the second returns 2 and gives deviceIds[1].
        items.append({node->name(), QStringLiteral(":/res/icon_android.png"), int(deviceIds.size())});
    }
    if (items.isEmpty())
        return;
    const int chosen = DataSourceSelForm(this).selectItem(tr("IDS_SELECT_ANDROID_TO_TRANSFER"), items);
    // Any result outside 1..count, such as 0, counts as no choice.
    if (chosen < 1 || chosen > deviceIds.size())
        return;
    const QString deviceId = deviceIds.at(chosen - 1);
    DbNode *target = deviceNode(deviceId);
    // The device's database must be an AndroidContactsDb; a missing node or another kind of
    // database ends the command.
    const auto cache = std::dynamic_pointer_cast<AndroidContactsDb>(target ? target->db() : nullptr);
    if (!cache)
        return; // the phone went while the chooser was open

    // Row ids of the source mean nothing on the phone; groups travel by name.
    QList<Contact> prepared;
    prepared.reserve(contacts.size());
    for (const Contact &contact : contacts)
        prepared.append(prepareForCopy(contact, sourceGroups));
    const int port = androidLocalPort(deviceId);
    const bool ok = runWorkerOn(cache, this, QString(), [&](ProgressForm *form) {
        // prepared is moved into the worker and is not read again here.
        return std::make_unique<SyncBackupThread>(std::move(prepared), cache.get(), port, form, this);
    });
    if (DbNode *node = nodeOf(cache.get())) {
        if (ok)
            revealNode(node);
        else
            reloadAndroidDevice(node); // the phone may hold part of it: show what it really holds
    }
}

// With selectedRowsOnly, backs up the selected contact rows. Otherwise it backs up the selected
// database node, or its selected group. With no database node selected, nothing happens.
void MainWindow::backupSelection(bool selectedRowsOnly)
{
    if (!selectedRowsOnly) {
        // A whole node or group can be large: the worker reads it, nothing is loaded here.
        const TreeSelection sel = currentTreeSelection();
        if (sel.dbNode && sel.dbNode->db())
            backupDatabase(sel.dbNode->db(), sel.groupId(), backupName(sel.dbNode));
        return;
    }
    const CommandContacts source = commandContacts(true);
    if (source.ok)
        backupContacts(source.contacts, backupName(source.source), source.groups);
}

void MainWindow::transferSelection(bool selectedRowsOnly, bool toAnotherPhone)
{
    // With toAnotherPhone, the source phone is left out of the chooser; only then is source.source
    // dereferenced.
    const CommandContacts source = commandContacts(selectedRowsOnly);
    if (source.ok)
        transferToAndroid(source.contacts, toAnotherPhone ? source.source->deviceId() : QString(), source.groups);
}

void MainWindow::miTreeBackup() { backupSelection(false); }
void MainWindow::miContactBackup() { backupSelection(true); }
// The File menu entries call rowsOrNode with the row command first and the tree command second.
void MainWindow::miFileBackup() { rowsOrNode(&MainWindow::miContactBackup, &MainWindow::miTreeBackup); }
// From an iPhone or a database: every phone is offered. From a phone: only the others.
void MainWindow::miTreeI2A() { transferSelection(false, false); }
void MainWindow::miContactI2A() { transferSelection(true, false); }
void MainWindow::miFileI2A() { rowsOrNode(&MainWindow::miContactI2A, &MainWindow::miTreeI2A); }
// Database-to-phone commands have the same bodies as the iPhone-to-phone ones.
void MainWindow::miTreeDB2A() { transferSelection(false, false); }
void MainWindow::miContactDB2A() { transferSelection(true, false); }
void MainWindow::miFileDB2A() { rowsOrNode(&MainWindow::miContactDB2A, &MainWindow::miTreeDB2A); }
void MainWindow::miTreeA2A() { transferSelection(false, true); }
void MainWindow::miContactA2A() { transferSelection(true, true); }
void MainWindow::miFileA2A() { rowsOrNode(&MainWindow::miContactA2A, &MainWindow::miTreeA2A); }

// Removes the selected device node from the tree by its id. A selected local database or group is
// ignored, and when two nodes share an id, removeDeviceNode drops only the first.
void MainWindow::miTreeUnmount()
{
    const TreeSelection sel = currentTreeSelection();
    if (sel.dbNode && sel.dbNode->kind() == ItemModelMainTree::NODE_DEVICE)
        m_treeModel.removeDeviceNode(sel.dbNode->deviceId());
}

void MainWindow::miHelpAbout()
{
    CommandScope command(*this);
    // Shown modal with no parent, blocking until closed.
    AboutUsForm about(nullptr);
    about.exec();
}
