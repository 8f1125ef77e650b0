#pragma once

#include "android/IAndroidConnector.h"
#include "ui/contacts/ItemModelContacts.h"
#include "ui/mainwindow/TreeSelection.h"
#include "ui/tree/ItemModelMainTree.h"

#include <QHash>
#include <QItemSelection>
#include <QMainWindow>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>

class AndroidSendChangesThread;
class LocalDb;
class QAction;
class QMenu;
class QThread;
class QTimer;
class ProgressForm;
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
    // A phone the WiFi dialog greeted: read into its node, unless the same phone (the same device
    // id) is attached by USB already, whose node then serves and is selected.
    void androidWifiConnected(const QString &deviceId, PAndroidConnector connector);
    // Edits a contact of the selected database in the edit dialog, or creates one when its id is
    // 0; the change goes to an Android phone too.
    void editContact(const Contact &contact);
    // Deletes the contacts from the selected database (and its phone) and lists the rest. False
    // when nothing or not all was deleted; after a failed phone write the phone was read again
    // and the selected node no longer exists.
    bool deleteContacts(const QList<Contact> &contacts);

    // The local database contacts go into: asked with the database chooser; a new name makes
    // the database and its node. Null when the user cancelled or the database could not be made.
    struct TargetDb
    {
        ItemModelMainTree::_DBItemNode *node = nullptr;
        bool fileCreated = false; // this call made the file (it did not exist before)
    };
    TargetDb chooseTargetDb(const QString &defaultName);
    // `sourceGroups`: the groups of the database the contacts come from (id -> name).
    void backupContacts(const QList<Contact> &contacts, const QString &defaultName,
                        const QHash<qint64, QString> &sourceGroups = {});
    // The contacts of `source` (of one group when `groupId` is not 0), read by the worker one at
    // a time rather than loaded here first.
    void backupDatabase(const std::shared_ptr<LocalDb> &source, qint64 groupId, const QString &defaultName);
    void transferToAndroid(const QList<Contact> &contacts, const QString &excludedDeviceId,
                           const QHash<qint64, QString> &sourceGroups = {});
    void exportContacts(const QList<Contact> &contacts);
    // The contacts of `source` (of one group when `groupId` is not 0), read by the worker rather
    // than loaded here first.
    void exportDatabase(const std::shared_ptr<LocalDb> &source, qint64 groupId);
    void printContacts(const QList<Contact> &contacts);

    // The file dialogs of the file commands; tests replace them. Each returns the chosen path
    // (empty when cancelled) and sets the chosen filter.
    using OpenFilePicker = std::function<QString(QWidget *parent, const QString &filters, QString *selectedFilter)>;
    using SaveFilePicker = std::function<QString(QWidget *parent, const QString &proposedPath, const QString &filters,
                                                 QString *selectedFilter)>;
    void setFilePickers(OpenFilePicker open, SaveFilePicker save);

    // True while a command or a device reading runs; device events wait until it has ended.
    [[nodiscard]] bool commandRunning() const { return m_commandDepth > 0; }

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
    // Lists the local database folder again: new files appear, deleted ones go.
    void miFileRefresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Marks a command as running for its lifetime. Device events that arrive meanwhile (from a
    // modal dialog's event loop) are queued and handled, in order, once the outermost command
    // has returned: a detach would otherwise free a node and database the command or its
    // worker still uses, and an attach would start a second worker.
    class CommandScope final
    {
    public:
        explicit CommandScope(MainWindow &window);
        ~CommandScope();
        CommandScope(const CommandScope &) = delete;
        CommandScope &operator=(const CommandScope &) = delete;

    private:
        MainWindow &m_window;
    };
    // True when the event was queued for later (a command is running).
    bool deferDeviceEvent(std::function<void()> event);
    void runDeferredDeviceEvents();
    // What the tree showed when a phone's attach event began to be handled.
    struct AttachView
    {
        bool thisDevice = false;             // the phone's own (older) node
        QPersistentModelIndex elsewhere;     // another database or phone; invalid once it has gone
    };
    [[nodiscard]] AttachView attachView(const QString &devId) const;
    // An attached phone's new node is selected unless the person was looking at another database
    // or phone when the reading began, or has selected one since.
    void showAttachedNode(ItemModelMainTree::_DBItemNode *node, const AttachView &attached);
    // By value: the old node, whose id and connector the caller may pass, goes first. `attached`:
    // read on an attach event (see showAttachedNode); without it the node is selected.
    void loadAndroidDevice(QString devId, PAndroidConnector connector, const AttachView *attached = nullptr);

    // Runs a worker on `db` under a progress dialog (see TaskRunner). While it runs the contact
    // list does not read pictures from `db`, nor from `alsoRead`, a database the worker reads:
    // the worker has their connections.
    bool runWorkerOn(const std::shared_ptr<LocalDb> &db, QWidget *dialogParent, const QString &title,
                     const std::function<std::unique_ptr<QThread>(ProgressForm *)> &makeWorker,
                     const LocalDb *alsoRead = nullptr);
    // The backup's steps around its worker: the target chosen, the worker run on it, the result
    // shown. `makeWorker` gets the dialog and the target.
    void runBackup(const QString &defaultName, const LocalDb *alsoRead,
                   const std::function<std::unique_ptr<QThread>(ProgressForm *, LocalDb *)> &makeWorker);
    // The export's steps around its worker: the file chosen, the worker run. `makeWorker` gets
    // the format code, the path and the dialog; `reads` is a database the worker reads, if any.
    void runExport(const std::shared_ptr<LocalDb> &reads,
                   const std::function<std::unique_ptr<QThread>(int, const QString &, ProgressForm *)> &makeWorker);
    // The node holding `db`, found again after a modal step; null when it has gone.
    ItemModelMainTree::_DBItemNode *nodeOf(const LocalDb *db);
    // The device node of `deviceId`; null when there is none.
    ItemModelMainTree::_DBItemNode *deviceNode(const QString &deviceId);
    // After a failed or cancelled import: a database this command made and that holds nothing
    // goes again, file and node.
    void dropIfCreatedAndEmpty(const TargetDb &target, const std::shared_ptr<LocalDb> &db);
    // The contacts a command works on: the selected rows (miContact...) or all of the selected
    // node or group (miTree...), with the groups they name; not ok after an error (shown).
    struct CommandContacts
    {
        QList<Contact> contacts;
        QHash<qint64, QString> groups;
        ItemModelMainTree::_DBItemNode *source = nullptr;
        bool ok = false;
    };
    CommandContacts commandContacts(bool selectedRowsOnly);
    void backupSelection(bool selectedRowsOnly);
    // toAnotherPhone: the source is a phone, which is not offered as the target.
    void transferSelection(bool selectedRowsOnly, bool toAnotherPhone);
    // The miFile... form: the rows' command when contact rows are selected, else the node's.
    void rowsOrNode(void (MainWindow::*rowsCommand)(), void (MainWindow::*nodeCommand)());

    void buildMenus();
    void setUpShortcuts();
    // Counts the node's contacts and those of its groups for the tree: soon after, from the
    // event loop, so that neither a command nor showing a list waits for the counting (on a book
    // of 100k contacts a count takes a noticeable fraction of a second).
    void recount(ItemModelMainTree::_DBItemNode *dbNode);
    void runRecounts();
    void countGroups(ItemModelMainTree::_DBItemNode *dbNode);
    // The window's size, splitter and columns as the user left them (window.ini).
    void restoreLayout();
    bool applySavedLayout(int width);
    void saveLayout();
    void buildStatusBar();
    void loadLocalDatabases();
    void setUpDevices();
    void enableActions(const TreeSelection &sel);
    void showSelectedContact(const QModelIndex &index);
    void bindPhotoSource(ItemModelMainTree::_DBItemNode *dbNode);
    QMenu *newContextMenu();
    void popUp(QMenu *menu);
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
    int m_commandDepth = 0;
    QList<std::function<void()>> m_deferredDeviceEvents;
    // The databases a worker uses while the list may show them: their pictures are not read meanwhile.
    QList<const LocalDb *> m_photosPaused;
    OpenFilePicker m_openFile;
    SaveFilePicker m_saveFile;
    struct SavedLayout
    {
        int width = -1; // the window width they were saved at; -1: nothing (left) to restore
        QList<int> splitter;
        QList<int> columns;
    };
    SavedLayout m_savedLayout;
    QTimer *m_recountTimer = nullptr;
    QList<std::weak_ptr<LocalDb>> m_pendingRecounts;
};
