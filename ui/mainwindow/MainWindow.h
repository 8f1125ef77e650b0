#pragma once

#include "android/IAndroidConnector.h"
#include "ui/contacts/ItemModelContacts.h"
#include "ui/mainwindow/TreeSelection.h"
#include "ui/tree/ItemModelMainTree.h"

#include <QItemSelection>
#include <QMainWindow>

#include <functional>
#include <memory>

class AndroidSendChangesThread;
class QAction;
class QMenu;
struct MainWindowUi;

// The application's one window: device and database tree, contact list with search, contact view.
class MainWindow final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    // watchDevices: subscribe to attached phones and open the virtual-device folders. Tests and
    // tools that must never touch a real phone pass false.
    explicit MainWindow(QWidget *parent = nullptr, bool watchDevices = true);
    ~MainWindow() override;

    [[nodiscard]] TreeSelection currentTreeSelection() const;
    // The full contacts of the selected rows, in selection order, loaded from the node's database.
    [[nodiscard]] QList<Contact> selectedContacts() const;
    void showContacts(const QList<Contact> &contacts);
    void showContactSummaries(const QList<ContactSummary> &rows);
    void revealNode(ItemModelMainTree::_DBItemNode *dbNode);
    // Reads an Android phone again, after a failed write left its cache in doubt.
    void reloadAndroidDevice(ItemModelMainTree::_DBItemNode *dbNode);
    // Edits a contact of the selected database in the edit dialog, or creates one when its id is
    // 0; the change goes to an Android phone too.
    void editContact(const Contact &contact);
    // Deletes the contacts from the selected database (and its phone) and lists the rest. False
    // when nothing or not all was deleted; after a failed phone write the phone was read again
    // and the selected node no longer exists.
    bool deleteContacts(const QList<Contact> &contacts);

    [[nodiscard]] ItemModelMainTree &treeModel() { return m_treeModel; }
    [[nodiscard]] ItemModelContacts &contactsModel() { return m_contactsModel; }
    [[nodiscard]] MainWindowUi &ui() { return *m_ui; }

    // The actions whose enabled state follows the tree selection.
    struct KeptActions
    {
        QAction *backup = nullptr;
        QAction *i2a = nullptr;
        QAction *a2a = nullptr;
        QAction *db2a = nullptr;
        QAction *exportContacts = nullptr;
        QAction *print = nullptr;
        QAction *newContact = nullptr;
        QAction *import = nullptr;
        QAction *iTunes = nullptr;
        QAction *del = nullptr;
    };
    [[nodiscard]] const KeptActions &keptActions() const { return m_actions; }

    // The menus the context-menu slots built last; kept for inspection until the next one.
    [[nodiscard]] QMenu *lastContextMenu() const { return m_lastContextMenu; }
    // When false, context menus are built but not shown (tests inspect them instead).
    void setContextMenusShown(bool shown) { m_showContextMenus = shown; }

public slots:
    void iosDeviceConnected(QString devId);
    void iosDeviceDisconnected(QString devId);
    void androidDeviceUSBConnected(QString devId);
    void androidDeviceIniLoad(QString devId, PAndroidConnector connector);
    void androidDeviceDisconnected(QString devId);
    void onMainTreeItemSelected(const QItemSelection &selected, const QItemSelection &deselected);
    void onMainTreeItemClicked(const QModelIndex &index);
    void onContactsTreeItemSelected(const QItemSelection &selections, const QItemSelection &deselected);
    void onContactsTreeItemDoubleClicked(const QModelIndex &index);
    void onBtnSearchPressed();
    void treeCreateContextMenu();
    void contactCreateContextMenu();

    void miNewContact();
    void miContactEdit();
    void miContactBackup();
    void miContactDel();
    void miContactSetGroup();
    void miContactExport();
    void miContactPrint();
    void miTreeBackup();
    void miTreeUnmount();
    void miTreeDel();
    void miTreeExport();
    void miTreePrint();
    void miFileBackup();
    void miFileExport();
    void miFilePrint();
    void miFileDelete();
    void miFromiTunes();
    void miImport();
    void miContactI2A();
    void miTreeI2A();
    void miFileI2A();
    void miContactA2A();
    void miTreeA2A();
    void miFileA2A();
    void miContactDB2A();
    void miTreeDB2A();
    void miFileDB2A();
    void miOpenFolder();
    void miToolsConnectViaWiFi();
    void miToolsCheckForUpdate();
    void miHelpHelp();
    void miHelpFeedback();
    void miHelpAbout();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMenus();
    void buildStatusBar();
    void loadLocalDatabases();
    void setUpDevices();
    void enableActions(const TreeSelection &sel);
    void showSelectedContact(const QModelIndex &index);
    void bindPhotoSource(ItemModelMainTree::_DBItemNode *dbNode);
    QMenu *newContextMenu();
    void popUp(QMenu *menu);
    // Commands whose work arrives in a later version answer with a short note, never silence.
    void commandNotReady();
    // The database node of the selection when its contacts may be changed: an Android phone or a
    // local database, never an iPhone.
    [[nodiscard]] ItemModelMainTree::_DBItemNode *editableDbNode() const;
    // Runs AndroidSendChangesThread, set up by `configure`, for the phone of dbNode under a
    // progress dialog; true when the phone took the change.
    bool sendToPhone(ItemModelMainTree::_DBItemNode *dbNode,
                     const std::function<void(AndroidSendChangesThread &)> &configure);
    [[nodiscard]] static bool isAndroidNode(const ItemModelMainTree::_DBItemNode *dbNode);
    // Edits the contact of a row of the list, as stored.
    void editRow(int row);

    std::unique_ptr<MainWindowUi> m_ui;
    ItemModelMainTree m_treeModel;
    ItemModelContacts m_contactsModel;
    KeptActions m_actions;
    QMenu *m_lastContextMenu = nullptr;
    bool m_showContextMenus = true;
};
