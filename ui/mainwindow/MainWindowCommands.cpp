// What the window's commands share: one command at a time with device events queued behind it,
// workers run on a database the window then leaves alone, nodes found again after modal steps.
#include "ui/mainwindow/MainWindow.h"

#include "core/localdb/ContactCopy.h"
#include "core/localdb/LocalDb.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/TaskRunner.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QItemSelectionModel>
#include <QThread>
#include <QTimer>

using DbNode = ItemModelMainTree::_DBItemNode;

MainWindow::CommandScope::CommandScope(MainWindow &window)
    : m_window(window)
{
    ++m_window.m_commandDepth;
}

MainWindow::CommandScope::~CommandScope()
{
    if (--m_window.m_commandDepth == 0 && !m_window.m_deferredDeviceEvents.isEmpty()) {
        // From the event loop, not from inside the command that is returning.
        QTimer::singleShot(0, &m_window, [window = &m_window] { window->runDeferredDeviceEvents(); });
    }
}

bool MainWindow::deferDeviceEvent(std::function<void()> event)
{
    if (m_commandDepth == 0)
        return false;
    m_deferredDeviceEvents.append(std::move(event));
    return true;
}

void MainWindow::runDeferredDeviceEvents()
{
    // Each one may start a command of its own; what arrives during it queues up behind.
    while (m_commandDepth == 0 && !m_deferredDeviceEvents.isEmpty()) {
        const std::function<void()> event = m_deferredDeviceEvents.takeFirst();
        event();
    }
}

bool MainWindow::runWorkerOn(const std::shared_ptr<LocalDb> &db, QWidget *dialogParent, const QString &title,
                             const std::function<std::unique_ptr<QThread>(ProgressForm *)> &makeWorker,
                             const LocalDb *alsoRead)
{
    const qsizetype pausedBefore = m_photosPaused.size();
    m_photosPaused.append(db.get());
    if (alsoRead)
        m_photosPaused.append(alsoRead);
    const bool ok = runTask(dialogParent, title, makeWorker);
    m_photosPaused.resize(pausedBefore);
    // Rows drawn meanwhile show the empty picture; read the real ones again.
    bindPhotoSource(currentTreeSelection().dbNode);
    return ok;
}

DbNode *MainWindow::nodeOf(const LocalDb *db)
{
    if (!db)
        return nullptr;
    for (ItemModelMainTree::_ItemNode *root : {m_treeModel.devicesRoot(), m_treeModel.localDbRoot()}) {
        for (int row = 0; row < root->childCount(); ++row) {
            auto *node = static_cast<DbNode *>(root->child(row));
            if (node->db().get() == db)
                return node;
        }
    }
    return nullptr;
}

DbNode *MainWindow::deviceNode(const QString &deviceId)
{
    ItemModelMainTree::_ItemNode *root = m_treeModel.devicesRoot();
    for (int row = 0; row < root->childCount(); ++row) {
        auto *node = static_cast<DbNode *>(root->child(row));
        if (node->deviceId() == deviceId)
            return node;
    }
    return nullptr;
}

void MainWindow::dropIfCreatedAndEmpty(const TargetDb &target, const std::shared_ptr<LocalDb> &db)
{
    if (!target.fileCreated || !db)
        return;
    try {
        // Counted, not listed: after a large backup the list would cost a second for one bit.
        if (db->countContacts(0) > 0 || !db->listGroups().isEmpty())
            return; // something of the run stayed (a cancelled backup keeps what it stored)
    } catch (const std::exception &) {
        return; // when in doubt, a file stays
    }
    if (DbNode *node = nodeOf(db.get()))
        m_treeModel.removeChildRow(node->parent(), node->row());
    db->remove();
}

MainWindow::CommandContacts MainWindow::commandContacts(bool selectedRowsOnly)
{
    CommandContacts result;
    const TreeSelection sel = currentTreeSelection();
    if (!sel.dbNode || !sel.dbNode->db())
        return result;
    try {
        result.contacts = selectedRowsOnly ? selectedContacts() : sel.dbNode->db()->searchContacts(sel.groupId(), QString());
        result.groups = groupNamesById(*sel.dbNode->db());
        result.source = sel.dbNode;
        result.ok = true;
    } catch (const std::exception &e) {
        showFailure(e);
    }
    return result;
}

void MainWindow::rowsOrNode(void (MainWindow::*rowsCommand)(), void (MainWindow::*nodeCommand)())
{
    (this->*(m_ui->treeContacts->selectionModel()->hasSelection() ? rowsCommand : nodeCommand))();
}
