// The window's commands that change stored contacts: new and edit contact, delete contacts,
// groups and databases, set group. On an Android phone the change is made in the phone's cache
// and then sent to the phone; when sending fails the phone is read again, so the tree shows
// what the phone really holds.

#include "ui/mainwindow/MainWindow.h"

#include "android/AndroidContactsDb.h"
#include "android/AndroidLocalPort.h"
#include "android/widgets/AndroidSendChangesThread.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/model/ContactFormat.h"
#include "ui/common/MessageBoxes.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/dialogs/GroupForm.h"
#include "ui/editor/EditContactForm.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QItemSelectionModel>
#include <QLabel>

using DbNode = ItemModelMainTree::_DBItemNode;

namespace {

// Stores an edit's changes in the contact's database, in list order. Added entities receive
// their new ids in the list, which is what the phone is then sent. A new contact is stored
// first, from its name.
void applyChanges(LocalDb &db, Contact &contact, EntityChangeList &changes)
{
    // Id 0 marks a contact not yet stored. The loop does not stop at the first match, so with two
    // added names the last one gives the full name. The entity inserts below use contact.id(),
    // which is why the contact is stored before them.
    if (contact.id() == 0) {
        for (const EntityChange &change : changes) {
            if (change.type == pim::ENTITY_NAME && change.action == ACTION_ADDED)
                contact.setFullName(formatFullName(change.entity));
        }
        db.insertContact(contact);
    }
    // Each change is taken by non-const reference, so its entity keeps what the database calls
    // below set in it. An action outside the three cases stores nothing for that change.
    for (EntityChange &change : changes) {
        switch (change.action) {
        case ACTION_ADDED:
            db.insertEntity(contact.id(), change.type, change.entity);
            break;
        case ACTION_UPDATED:
            db.updateEntity(change.type, change.entity);
            break;
        case ACTION_DELETED:
            db.deleteEntity(change.entity.id());
            break;
        }
        // A name added to a contact that had none counts as much as a changed one: merging
        // finds contacts by their full name.
        if (change.type == pim::ENTITY_NAME && change.action != ACTION_DELETED) {
            // Each name change rewrites the full name and stores the contact again. A list with an
            // update followed by an add therefore ends with the added name.
            contact.setFullName(formatFullName(change.entity));
            db.updateContact(contact);
        }
    }
}

} // namespace

// Only device nodes of the Android type count. A null node gives false, so callers may pass the
// selection as it is.
bool MainWindow::isAndroidNode(const DbNode *dbNode)
{
    return dbNode && dbNode->kind() == ItemModelMainTree::NODE_DEVICE
           && dbNode->deviceType() == ItemModelMainTree::DEVICE_ANDROID;
}

// Local database files and Android phones are editable. Any other node, or one without an open
// database, gives null, and every editing command then does nothing.
DbNode *MainWindow::editableDbNode() const
{
    DbNode *dbNode = currentTreeSelection().dbNode;
    if (!dbNode || !dbNode->db())
        return nullptr;
    return isAndroidNode(dbNode) || dbNode->kind() == ItemModelMainTree::NODE_LOCALDB ? dbNode : nullptr;
}

bool MainWindow::sendToPhone(DbNode *dbNode, const std::function<void(AndroidSendChangesThread &)> &configure)
{
    // A cache of any other type makes the send fail. Callers answer a false result by reading the
    // phone again.
    auto *cache = dynamic_cast<AndroidContactsDb *>(dbNode->db().get());
    if (!cache)
        return false;
    const int port = androidLocalPort(dbNode->deviceId());
    // runWorkerOn keeps photo reads off the cache while the worker runs. configure is what tells
    // the worker which changes to send.
    return runWorkerOn(dbNode->db(), this, QString(), [&](ProgressForm *form) {
        auto worker = std::make_unique<AndroidSendChangesThread>(form, cache, port);
        configure(*worker);
        return worker;
    });
}

void MainWindow::editRow(int row)
{
    DbNode *dbNode = editableDbNode();
    const ContactSummary *summary = m_contactsModel.summaryAt(row);
    if (!dbNode || !summary)
        return;
    Contact contact;
    try {
        contact = dbNode->db()->loadContact(summary->id());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // A loaded contact with id 0 is left alone, since editContact would take id 0 as a contact to
    // create.
    if (contact.id() != 0)
        editContact(contact);
}

void MainWindow::editContact(const Contact &contact)
{
    // Device events that arrive while the form or the phone's worker is up wait in the queue until
    // this scope ends.
    CommandScope command(*this);
    DbNode *dbNode = editableDbNode();
    if (!dbNode)
        return;
    LocalDb &db = *dbNode->db();
    const bool created = contact.id() == 0;
    EditContactForm form(&contact, created ? &db : nullptr);
    if (form.exec() != QDialog::Accepted)
        return;
    const LocalDbCombineRule fallbackRule;
    // A database without its own rule gets a default-made LocalDbCombineRule for working out the
    // changes. An edit that changes nothing stores and sends nothing.
    EntityChangeList changes = form.getChanges(db.rule() ? db.rule().get() : &fallbackRule, contact);
    if (changes.isEmpty())
        return;

    // The contact passed in is const, so this copy takes the id and full name that applyChanges
    // gives it.
    Contact stored = contact;
    try {
        // All changes share one transaction. An exception before commit stores none of them, and
        // nothing is sent.
        LocalDb::Transaction transaction(db);
        applyChanges(db, stored, changes);
        transaction.commit();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    try {
        // The contact is read back so that the list and the info panel show what the database now
        // holds, not the form's copy.
        stored = db.loadContact(stored.id());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    if (isAndroidNode(dbNode)) {
        // By now the change is committed in the cache. When sending fails, the phone is read again
        // instead; the node must not be used after that, so the command returns.
        if (!sendToPhone(dbNode, [&](AndroidSendChangesThread &worker) { worker.setChanges(stored, changes); })) {
            reloadAndroidDevice(dbNode);
            return;
        }
        try {
            stored = db.loadContact(stored.id()); // with the identifiers the phone gave
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
            return;
        }
    }
    // A created contact is appended as the last row and selected. Its node's counts are read again
    // later by the recount timer.
    if (created) {
        recount(dbNode);
        m_contactsModel.appendContact(stored);
        m_ui->lbTotal->setText(tr("Total:%1").arg(m_contactsModel.contactCount()));
        m_ui->treeContacts->setCurrentIndex(m_contactsModel.rowIndex(m_contactsModel.contactCount() - 1));
    } else {
        // An edited contact replaces the row found by its id. When no row has that id, the list
        // stays as it is.
        for (int row = 0; row < m_contactsModel.contactCount(); ++row) {
            if (m_contactsModel.summaryAt(row)->id() == stored.id()) {
                m_contactsModel.replaceContact(row, stored);
                break;
            }
        }
    }
    m_ui->wdContactInfo->showContact(stored);
}

// Returns false when no node is editable, the database fails, or the phone refuses. miTreeDel
// stops deleting a group on false.
bool MainWindow::deleteContacts(const QList<Contact> &contacts)
{
    CommandScope command(*this);
    DbNode *dbNode = editableDbNode();
    if (!dbNode)
        return false;
    LocalDb &db = *dbNode->db();
    try {
        LocalDb::Transaction transaction(db);
        for (const Contact &contact : contacts)
            db.deleteContact(contact.id());
        transaction.commit();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return false;
    }
    if (isAndroidNode(dbNode)
        && !sendToPhone(dbNode, [&](AndroidSendChangesThread &worker) { worker.setDeleteContacts(contacts); })) {
        reloadAndroidDevice(dbNode); // replaces the node: nothing of it may be used after this
        return false;
    }
    // From here the deletion has held. A failed re-listing leaves the cleared list empty and still
    // returns true.
    recount(dbNode);
    m_contactsModel.clearContacts();
    m_ui->lbTotal->setText(tr("Total:0"));
    m_ui->wdContactInfo->clearDisplay();
    try {
        showContactSummaries(db.listContactSummaries(currentTreeSelection().groupId(), QString()));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return true;
    }
    showInformation(tr("IDS_SUC_DEL_CONTACTS"));
    return true;
}

void MainWindow::miNewContact()
{
    // editContact treats a contact with id 0 as new and stores it only once the form is accepted.
    editContact(Contact());
}

void MainWindow::miContactEdit()
{
    const QModelIndexList rows = m_ui->treeContacts->selectionModel()->selectedRows(0);
    if (rows.size() == 1)
        editRow(rows.first().row());
}

void MainWindow::miContactDel()
{
    CommandScope command(*this);
    // These checks come before the question, so nothing is asked when there is nothing to delete.
    // The scope stays held across deleteContacts, which opens one of its own.
    if (!editableDbNode() || m_ui->treeContacts->selectionModel()->selectedRows(0).isEmpty())
        return;
    if (!askQuestion(tr("IDS_CONFIRM_DEL_SELECTIONS")))
        return;
    QList<Contact> contacts;
    try {
        contacts = selectedContacts();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    deleteContacts(contacts);
}

void MainWindow::miFileDelete()
{
    // Selected rows in the contact list are deleted first; with none, the selected tree node is.
    if (m_ui->treeContacts->selectionModel()->selectedRows(0).isEmpty())
        miTreeDel();
    else
        miContactDel();
}

void MainWindow::miTreeDel()
{
    CommandScope command(*this);
    const TreeSelection sel = currentTreeSelection();
    DbNode *dbNode = editableDbNode();
    if (!dbNode)
        return;
    LocalDb &db = *dbNode->db();

    // For a selected group, any members are deleted through deleteContacts, which also tells a
    // phone. The group itself is deleted only when that succeeded.
    if (sel.groupNode) {
        const qint64 groupId = sel.groupId();
        QList<Contact> members;
        try {
            members = db.searchContacts(groupId, QString());
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
            return;
        }
        // The group's contacts go with it: the question says how many.
        const QString question = members.isEmpty() ? tr("IDS_CONFIRM_DEL_GROUP")
                                                   : tr("IDS_CONFIRM_DEL_GROUP_%1_CONTACTS").arg(members.size());
        if (!askQuestion(question))
            return;
        if (!members.isEmpty() && !deleteContacts(members))
            return;
        // A failure here is shown, but the node is still revealed, since the members may already
        // be gone.
        try {
            LocalDb::Transaction transaction(db);
            db.deleteGroup(groupId);
            transaction.commit();
        } catch (const std::exception &e) {
            showError(QString::fromUtf8(e.what()));
        }
        revealNode(dbNode);
        return;
    }

    // A local database file leaves the tree only when remove() reports success.
    if (dbNode->kind() == ItemModelMainTree::NODE_LOCALDB) {
        if (!askQuestion(tr("IDS_CONFIRM_DEL_LOCALDB")))
            return;
        if (db.remove()) {
            m_treeModel.removeChildRow(m_treeModel.localDbRoot(), dbNode->row());
            showInformation(tr("IDS_DELETE_LOCALDB_SUC"));
        } else {
            showError(tr("IDS_DELETE_LOCALDB_ERROR"));
        }
        return;
    }

    // What remains is an Android phone, the only other editable kind. Every contact that
    // searchContacts lists for group 0 goes through deleteContacts, which sends the deletion to
    // the phone.
    if (!askQuestion(tr("IDS_CONFIRM_CLEAR_ANDROID_CONTACTS")))
        return;
    QList<Contact> contacts;
    try {
        contacts = db.searchContacts(0, QString());
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    deleteContacts(contacts);
}

namespace {

// The name the database keeps for the group: a name typed in another letter case joins the
// stored group and must not rename it, on the computer or on the phone.
QString storedGroupName(LocalDb &db, qint64 groupId, const QString &typed)
{
    // When no stored group has the id, the typed name is kept as it is.
    for (const ContactGroup &group : db.listGroups()) {
        if (group.id() == groupId)
            return group.name();
    }
    return typed;
}

} // namespace

void MainWindow::miContactSetGroup()
{
    CommandScope command(*this);
    DbNode *dbNode = editableDbNode();
    if (!dbNode || m_ui->treeContacts->selectionModel()->selectedRows(0).isEmpty())
        return;
    LocalDb &db = *dbNode->db();
    GroupForm form(&db, this);
    if (form.failed() || form.exec() != QDialog::Accepted)
        return;
    QString name = form.groupName();
    qint64 groupId = form.groupId();

    bool phoneRefused = false;
    try {
        QList<Contact> contacts = selectedContacts();
        // Rolled back by the guard on any error, and when the phone refuses: the memberships
        // are kept only once the phone has them too.
        LocalDb::Transaction transaction(db);
        // A typed name with no group picked gets its id from ensureGroup. With an empty name and
        // group 0, each contact leaves its group below.
        if (!name.isEmpty()) {
            if (groupId == 0)
                groupId = db.ensureGroup(name);
            name = storedGroupName(db, groupId, name);
        }
        for (Contact &contact : contacts) {
            // Old group entities are dropped first, so each contact sent to the phone carries at
            // most the one membership set here.
            contact.entities().remove(pim::ENTITY_GROUP);
            if (groupId != 0)
                contact.addEntity(pim::ENTITY_GROUP, db.setContactGroup(contact.id(), groupId, name));
            else
                db.removeGroupMembership(contact.id());
        }
        if (isAndroidNode(dbNode)
            && !sendToPhone(dbNode, [&](AndroidSendChangesThread &worker) { worker.setGroupContacts(contacts); }))
            phoneRefused = true;
        else
            transaction.commit();
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
        return;
    }
    // The phone is read again only after the try block, once the guard has let go of the
    // uncommitted transaction. The node is replaced then and is not used again.
    if (phoneRefused) {
        reloadAndroidDevice(dbNode);
        return;
    }
    revealNode(dbNode);
    showInformation(tr("IDS_UPDATE_GROUP_SUC"));
}
