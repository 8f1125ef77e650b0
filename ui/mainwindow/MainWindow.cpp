/*
 * Runs the main window: a tree of local databases and attached or saved phones, the contact list
 * of the selected node, and the chosen contact's details. Selecting a tree node lists its contacts
 * and sets which menu and toolbar actions are enabled; the search box narrows that list until it
 * is emptied. Phone events from the iOS watcher and the Android monitor add and remove device
 * nodes; each handler first offers itself to deferDeviceEvent and stops if that returns true.
 * Context menus for both trees are rebuilt on each request, their entries chosen by node kind and
 * enabled by how many Android phones are present.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/folders/DataFolders.h"
#include "ui/common/DesktopOpen.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "android/AdbConnector.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidMonitor.h"
#include "android/AndroidWifiConnector.h"
#include "android/widgets/AndroidPhoneLoader.h"
#include "android/widgets/AndroidWIFIForm.h"
#include "ios/IosDeviceEvents.h"
#include "ios/widgets/IphoneAttachReader.h"
#include "ui/common/Branding.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/StyleSheet.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"
#include "ui/tree/TreeItemDelegate.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Node = ItemModelMainTree::_ItemNode;
using DbNode = ItemModelMainTree::_DBItemNode;
using GroupNode = ItemModelMainTree::_GroupItemNode;

// Computed once at start-up and shared by the window and every menu it styles.
const QString kStyleSheet = applicationStyleSheetPath();

// For example, webPage("help.html") gives the site address, a slash and help.html.
QString webPage(const char *page)
{
    return Branding::webSite.toString() + QLatin1Char('/') + QLatin1String(page);
}

// Icons come from the :/res/ resource folder by file name.
QIcon icon(const char *name)
{
    return QIcon(QStringLiteral(":/res/") + QLatin1String(name));
}

// False for a null node and for local databases, so callers may pass whatever selection they have.
bool isDevice(const DbNode *node, int deviceType)
{
    return node && node->kind() == ItemModelMainTree::NODE_DEVICE && node->deviceType() == deviceType;
}

} // namespace

MainWindow::MainWindow(QWidget *parent, bool watchDevices)
    : QMainWindow(parent)
    , m_ui(std::make_unique<MainWindowUi>())
{
    m_ui->setupUi(this);
    setStyleSheet(loadStyleSheet(kStyleSheet));
    m_ui->treeMain->setModel(&m_treeModel);
    m_ui->treeContacts->setModel(&m_contactsModel);
    // The banner is hidden while no search is in effect; several handlers read its visibility as
    // the search state.
    m_ui->lbDisplayKeyword->hide();
    setWindowTitle(tr("Quillmarten Contact Porter"));

    connect(m_ui->treeMain, &MyTreeView::onSelectionChanged, this, &MainWindow::onMainTreeItemSelected);
    connect(m_ui->treeMain, &QTreeView::clicked, this, &MainWindow::onMainTreeItemClicked);
    connect(m_ui->treeMain, &MyTreeView::createContextMenu, this, &MainWindow::treeCreateContextMenu);
    connect(m_ui->treeContacts, &MyTreeView::createContextMenu, this, &MainWindow::contactCreateContextMenu);
    connect(m_ui->treeContacts, &MyTreeView::onSelectionChanged, this, &MainWindow::onContactsTreeItemSelected);
    connect(m_ui->treeContacts, &QTreeView::doubleClicked, this, &MainWindow::onContactsTreeItemDoubleClicked);
    connect(m_ui->btnSearch, &QToolButton::pressed, this, &MainWindow::onBtnSearchPressed);
    connect(m_ui->txtKeyword, &QLineEdit::returnPressed, this, &MainWindow::onBtnSearchPressed);
    // Emptying the box (its clear button, Escape, deleting the word) ends the search at once:
    // the whole list comes back without Return.
    connect(m_ui->txtKeyword, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Only while a search is in effect; otherwise emptying the box sends no query.
        if (text.trimmed().isEmpty() && !m_ui->lbDisplayKeyword->isHidden())
            onBtnSearchPressed();
    });
    // Escape in the box is handled in eventFilter.
    m_ui->txtKeyword->installEventFilter(this);
    // A reset list has no selection, and the view resets it without telling the selection
    // handler: the contact shown, and the actions that act on the list, follow here.
    connect(&m_contactsModel, &QAbstractItemModel::modelReset, this, [this] {
        m_ui->wdContactInfo->clearDisplay();
        // m_actions is filled by buildMenus further down; a reset during construction must not
        // reach enableActions with null actions, so the backup action is checked for all of them.
        if (m_actions.backup)
            enableActions(currentTreeSelection());
    });

    m_ui->treeMain->setItemDelegate(new TreeItemDelegate(m_ui->treeMain));

    buildStatusBar();
    buildMenus();
    setUpShortcuts();
    // Without device watching no phone events arrive and saved phone databases are not listed.
    if (watchDevices)
        setUpDevices();
    loadLocalDatabases();
    m_ui->treeMain->expandAll();
    // Below this the toolbar's buttons, the three panes and the search row no longer fit.
    ensurePolished();
    // ensurePolished applies the style sheet first, so the toolbar's width is measured as it will
    // be drawn.
    setMinimumSize(qMax(760, m_ui->toolBar->sizeHint().width()), 480);
    restoreLayout();
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent *event)
{
    // The layout is saved before the base handler, which accepts the close.
    saveLayout();
    QMainWindow::closeEvent(event);
}

void MainWindow::buildStatusBar()
{
    auto *link = new QLabel(statusBar());
    link->setObjectName(QStringLiteral("lbStatusLink"));
    // Rich text makes the anchor clickable; linkActivated passes its href, the full site address,
    // while the link text shows only the host.
    link->setTextFormat(Qt::RichText);
    link->setText(tr("Questions or ideas? Visit <a href=\"%1\">%2</a>")
                      .arg(Branding::webSite.toString(), QUrl(Branding::webSite.toString()).host()));
    connect(link, &QLabel::linkActivated, this, [](const QString &target) {
        openOrShowAddress(target, tr("No web browser could be started. The page is at this address:"));
    });
    statusBar()->addPermanentWidget(link);
}

void MainWindow::buildMenus()
{
    // Makes an action owned by the window; a null icon name or slot leaves that part unset, as for
    // Exit, which is connected separately.
    const auto action = [this](const QString &text, const char *iconName, void (MainWindow::*slot)()) {
        auto *a = new QAction(text, this);
        if (iconName)
            a->setIcon(icon(iconName));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        return a;
    };

    m_actions.backup = action(tr("IDS_MI_BACKUP_CONTACTS"), "backup.png", &MainWindow::miFileBackup);
    m_actions.i2a = action(tr("IDS_MI_TRANSFER_TO_ANDROID_FROM_IOS"), "i2a.png", &MainWindow::miFileI2A);
    m_actions.a2a = action(tr("IDS_MI_TRANSFER_TO_OTHER_ANDROID_FROM_ANDROID"), "a2a.png", &MainWindow::miFileA2A);
    m_actions.db2a = action(tr("IDS_MI_TRANSFER_TO_ANDROID_FROM_LOCALDB"), "db2a.png", &MainWindow::miFileDB2A);
    m_actions.exportContacts = action(tr("IDS_MI_EXPORT_CONTACTS"), "export.png", &MainWindow::miFileExport);
    m_actions.print = action(tr("IDS_MI_PRINT_CONTACTS"), "print.png", &MainWindow::miFilePrint);
    m_actions.newContact = action(tr("IDS_MI_NEW_CONTACT"), "new_ct.png", &MainWindow::miNewContact);
    m_actions.newContact->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_actions.import = action(tr("IDS_MI_IMPORT_FROM_FILE"), "import.png", &MainWindow::miImport);
    m_actions.iTunes = action(tr("IDS_MI_FROM_ITUNES"), "from_itunes.png", &MainWindow::miFromiTunes);
    m_actions.del = action(tr("IDS_MI_DEL_CONTACTS"), "del.png", &MainWindow::miFileDelete);
    // These wait for enableActions, which runs when a node is selected; import and the other
    // import action are left enabled from the start.
    for (QAction *a : {m_actions.backup, m_actions.i2a, m_actions.a2a, m_actions.db2a, m_actions.exportContacts,
                       m_actions.print, m_actions.newContact, m_actions.del})
        a->setEnabled(false);

    // "&" makes each menu reachable with Alt and its first letter.
    QMenu *file = menuBar()->addMenu(QLatin1Char('&') + tr("File"));
    file->setStyleSheet(loadStyleSheet(kStyleSheet));
    file->addAction(m_actions.backup);
    QMenu *p2p = file->addMenu(tr("IDS_MI_PHONE_TO_PHONE"));
    p2p->addAction(m_actions.i2a);
    p2p->addAction(m_actions.a2a);
    file->addAction(m_actions.db2a);
    file->addSeparator();
    file->addAction(m_actions.exportContacts);
    file->addAction(m_actions.print);
    file->addAction(m_actions.newContact);
    QMenu *import = file->addMenu(tr("IDS_MI_IMPORT"));
    import->addAction(m_actions.import);
    import->addAction(m_actions.iTunes);
    file->addAction(m_actions.del);
    file->addSeparator();
    // Actions with no member in m_actions stay enabled whatever is selected.
    file->addAction(action(tr("IDS_MI_OPEN_LOCALDB_FOLDER"), "open_db_folder.png", &MainWindow::miOpenFolder));
    QAction *refresh = action(tr("Refresh Database List"), nullptr, &MainWindow::miFileRefresh);
    refresh->setShortcut(QKeySequence::Refresh);
    file->addAction(refresh);
    QAction *exit = action(tr("Exit"), "exit.png", nullptr);
    exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Exit goes through close(), so closeEvent still saves the layout.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addAction(exit);

    QMenu *tools = menuBar()->addMenu(QLatin1Char('&') + tr("Tools"));
    tools->addAction(action(tr("IDS_MI_CHECK_FOR_UPDATE"), nullptr, &MainWindow::miToolsCheckForUpdate));
    tools->addAction(action(tr("IDS_MI_CONNECT_ANDROID_VIA_WIFI"), nullptr, &MainWindow::miToolsConnectViaWiFi));

    QMenu *help = menuBar()->addMenu(QLatin1Char('&') + tr("Help"));
    help->addAction(action(tr("IDS_MI_HELP"), "help.png", &MainWindow::miHelpHelp));
    help->addAction(action(tr("IDS_MI_FEEDBACK"), nullptr, &MainWindow::miHelpFeedback));
    help->addAction(action(tr("IDS_MI_ABOUT"), nullptr, &MainWindow::miHelpAbout));

    QToolBar *bar = m_ui->toolBar;
    // The toolbar reuses the menu's action objects, so enabling one updates both places.
    for (QAction *a : {m_actions.backup, m_actions.i2a, m_actions.a2a, m_actions.db2a})
        bar->addAction(a);
    bar->addSeparator();
    for (QAction *a : {m_actions.exportContacts, m_actions.print, m_actions.newContact, m_actions.import,
                       m_actions.iTunes, m_actions.del})
        bar->addAction(a);
    // The buttons show icons only (the three transfer icons look alike): each names its command.
    for (QAction *a : bar->actions()) {
        if (!a->isSeparator()) {
            a->setToolTip(a->text());
            a->setStatusTip(a->text());
        }
    }
}

void MainWindow::loadLocalDatabases()
{
    // QDir::Time sorts newest first and Reversed turns it round: the oldest database is listed
    // first.
    const QFileInfoList files = localDbFolder().entryInfoList({QStringLiteral("*.db")}, QDir::Files,
                                                              QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        // Each database gets its own combine rule object.
        auto db = std::make_shared<LocalDb>(file.absoluteFilePath(), std::make_shared<LocalDbCombineRule>());
        recount(m_treeModel.addLocalDbNode(db, file.fileName()));
    }
}

// Starts both device watchers and lists saved phone databases; the constructor calls it only when
// the window watches devices.
void MainWindow::setUpDevices()
{
    auto *iosEvents = new IosDeviceEvents(this);
    connect(iosEvents, &IosDeviceEvents::iosDeviceConnected, this, &MainWindow::iosDeviceConnected);
    connect(iosEvents, &IosDeviceEvents::iosDeviceDisconnected, this, &MainWindow::iosDeviceDisconnected);
    // Started after both signals are connected, so what it emits reaches the slots.
    iosEvents->start();

    // Saved phone databases shown as iPhones, as found; never created or rewritten here.
    const QDir virtualIos = dataSubFolder(QString::fromUtf16(kIosVirtualFolder), false);
    if (virtualIos.exists()) {
        for (const QFileInfo &file : virtualIos.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            auto db = std::make_shared<LocalDb>(file.absoluteFilePath(), std::make_shared<IOSContactCombineRule>());
            DbNode *node = m_treeModel.addDeviceNode(db, file.completeBaseName(), file.fileName(),
                                                     ItemModelMainTree::DEVICE_IOS);
            recount(node);
            m_ui->treeMain->expand(m_treeModel.indexOf(node));
            // Each node found becomes current in turn, so the last one in name order ends up
            // selected.
            m_ui->treeMain->setCurrentIndex(m_treeModel.indexOf(node));
        }
    }

    auto *monitor = new AndroidMonitor(this); // stops polling and the adb server with the window
    connect(monitor, &AndroidMonitor::deviceConnected, this, &MainWindow::androidDeviceUSBConnected);
    connect(monitor, &AndroidMonitor::deviceDisconnected, this, &MainWindow::androidDeviceDisconnected);
    // A phone that waits for the person would otherwise look like no phone at all.
    connect(monitor, &AndroidMonitor::deviceNeedsAttention, this,
            [](const QString &, const QString &advice) { showWarning(advice); });
    monitor->startPolling();

    const QDir virtualAndroid = dataSubFolder(QString::fromUtf16(kAndroidVirtualFolder), false);
    if (virtualAndroid.exists()) {
        for (const QFileInfo &file : virtualAndroid.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            // The connector is made with the file name as its id.
            auto db = std::make_shared<AndroidContactsDb>(file.absoluteFilePath(),
                                                          std::make_shared<AdbConnector>(file.fileName()));
            DbNode *node = m_treeModel.addDeviceNode(db, file.completeBaseName(), file.fileName(),
                                                     ItemModelMainTree::DEVICE_ANDROID);
            recount(node);
            m_ui->treeMain->expand(m_treeModel.indexOf(node));
            m_ui->treeMain->setCurrentIndex(m_treeModel.indexOf(node));
        }
    }
}

void MainWindow::androidDeviceUSBConnected(QString devId)
{
    // When deferDeviceEvent returns true the handler stops; the lambda it was given repeats this
    // same call with the captured devId.
    if (deferDeviceEvent([this, devId] { androidDeviceUSBConnected(devId); }))
        return;
    // What the user is viewing is noted before reading, since loading replaces this phone's node
    // in the tree.
    const AttachView view = attachView(devId);
    loadAndroidDevice(devId, std::make_shared<AdbConnector>(devId), &view);
}

void MainWindow::androidDeviceIniLoad(QString devId, PAndroidConnector connector)
{
    if (deferDeviceEvent([this, devId, connector] { androidDeviceIniLoad(devId, connector); }))
        return;
    // No attach view is passed: a node loaded this way is always revealed.
    loadAndroidDevice(devId, connector);
}

// Reads an Android phone into a fresh node, replacing the old one; attached is set only by the USB
// attach path, where the user's view decides whether the node is revealed.
void MainWindow::loadAndroidDevice(QString devId, PAndroidConnector connector, const AttachView *attached)
{
    CommandScope command(*this);
    m_treeModel.removeDeviceNode(devId); // the old node goes before the phone is read again
    const std::optional<AndroidPhoneReading> reading = readAndroidPhone(this, devId, connector);
    // On a failed reading the old node is already gone and no new one is added.
    if (!reading)
        return;
    DbNode *node = m_treeModel.addDeviceNode(reading->db, reading->deviceName, devId, ItemModelMainTree::DEVICE_ANDROID);
    if (attached)
        showAttachedNode(node, *attached);
    else
        revealNode(node);
}

MainWindow::AttachView MainWindow::attachView(const QString &devId) const
{
    const TreeSelection sel = currentTreeSelection();
    // Example: nothing selected leaves thisDevice false and elsewhere invalid; a node of this
    // phone or one of its groups sets thisDevice; any other database sets elsewhere.
    AttachView view;
    if (!sel.dbNode)
        return view;
    if (sel.dbNode->deviceId() == devId)
        view.thisDevice = true;
    else
        view.elsewhere = QPersistentModelIndex(m_treeModel.indexOf(sel.dbNode));
    return view;
}

void MainWindow::showAttachedNode(DbNode *node, const AttachView &attached)
{
    // Someone looking at another database or phone keeps it in view: the new node only shows up.
    const bool lookingElsewhere =
        !attached.thisDevice && (attached.elsewhere.isValid() || currentTreeSelection().dbNode != nullptr);
    // Example: viewing a local database while a phone attaches leaves elsewhere valid, so the
    // phone's node is only added. With nothing selected then or now, the node is revealed.
    if (!lookingElsewhere)
        revealNode(node);
}

void MainWindow::androidDeviceDisconnected(QString devId)
{
    if (deferDeviceEvent([this, devId] { androidDeviceDisconnected(devId); }))
        return;
    m_treeModel.removeDeviceNode(devId);
}

void MainWindow::reloadAndroidDevice(DbNode *dbNode)
{
    // Only Android databases reload; a null node or any other database does nothing.
    auto db = std::dynamic_pointer_cast<AndroidContactsDb>(dbNode ? dbNode->db() : nullptr);
    if (!db)
        return;
    // Closed before the phone is read again into a new node.
    db->close();
    // Part of the command that wrote the phone: not queued behind it.
    loadAndroidDevice(dbNode->deviceId(), db->connector());
}

// Reads an attached iOS phone into a node; the view at attach time decides whether it is revealed,
// as for Android over USB.
void MainWindow::iosDeviceConnected(QString devId)
{
    if (deferDeviceEvent([this, devId] { iosDeviceConnected(devId); }))
        return;
    CommandScope command(*this);
    const AttachView view = attachView(devId);
    // Removing this phone's old node is left to the reader, through this callback.
    const IphoneAttachReader::Result read =
        IphoneAttachReader::read(devId, [this, devId] { m_treeModel.removeDeviceNode(devId); });
    // Without a database read no node is added.
    if (!read.db)
        return;
    showAttachedNode(m_treeModel.addDeviceNode(read.db, read.deviceName, devId, ItemModelMainTree::DEVICE_IOS), view);
}

void MainWindow::iosDeviceDisconnected(QString devId)
{
    if (deferDeviceEvent([this, devId] { iosDeviceDisconnected(devId); }))
        return;
    m_treeModel.removeDeviceNode(devId);
}

// Maps the main tree's current index to its node, database node and group node; any of them may be
// null.
TreeSelection MainWindow::currentTreeSelection() const
{
    TreeSelection sel;
    const QModelIndex current = m_ui->treeMain->currentIndex();
    if (!current.isValid())
        return sel;
    sel.item = ItemModelMainTree::nodeOf(current);
    if (!sel.item)
        return sel;
    // Example: a group node yields itself as groupNode and its parent as dbNode; a root or other
    // node yields only item.
    switch (sel.item->kind()) {
    case ItemModelMainTree::NODE_DEVICE:
    case ItemModelMainTree::NODE_LOCALDB:
        sel.dbNode = static_cast<DbNode *>(sel.item);
        break;
    case ItemModelMainTree::NODE_GROUP:
        sel.groupNode = static_cast<GroupNode *>(sel.item);
        sel.dbNode = static_cast<DbNode *>(sel.item->parent());
        break;
    default:
        break;
    }
    return sel;
}

// Loads full contacts for the selected rows from the selected database; empty without a database.
QList<Contact> MainWindow::selectedContacts() const
{
    QList<Contact> contacts;
    const TreeSelection sel = currentTreeSelection();
    if (!sel.dbNode || !sel.dbNode->db())
        return contacts;
    // Column 0 gives one index per selected row, whatever columns are selected.
    for (const QModelIndex &index : m_ui->treeContacts->selectionModel()->selectedRows(0)) {
        if (const ContactSummary *row = m_contactsModel.summaryAt(index)) {
            Contact c = sel.dbNode->db()->loadContact(row->id());
            // Contacts that come back with id 0 are left out.
            if (c.id() != 0)
                contacts.append(c);
        }
    }
    return contacts;
}

void MainWindow::showContactSummaries(const QList<ContactSummary> &rows)
{
    m_contactsModel.setSummaries(rows);
    m_ui->lbTotal->setText(tr("Total:%1").arg(rows.size()));
    m_ui->treeContacts->setCurrentIndex(m_contactsModel.rowIndex(0));
}

void MainWindow::showContacts(const QList<Contact> &contacts)
{
    m_contactsModel.setContacts(contacts);
    m_ui->lbTotal->setText(tr("Total:%1").arg(contacts.size()));
    m_ui->treeContacts->setCurrentIndex(m_contactsModel.rowIndex(0));
}

void MainWindow::revealNode(DbNode *dbNode)
{
    // Groups are refreshed before the recount, so new group nodes are counted too.
    m_treeModel.refreshGroups(dbNode);
    recount(dbNode);
    const QModelIndex index = m_treeModel.indexOf(dbNode);
    m_ui->treeMain->expand(index);
    m_ui->treeMain->setCurrentIndex(index);
}

// Enables each action from the kind of selected node and the number of Android phones in the tree.
void MainWindow::enableActions(const TreeSelection &sel)
{
    const DbNode *db = sel.dbNode;
    // Example: with one Android phone, iOS-to-Android is possible from an iOS phone, but
    // Android-to-Android needs two, the source and another.
    const int androids = m_treeModel.deviceCount(ItemModelMainTree::DEVICE_ANDROID);
    const bool android = isDevice(db, ItemModelMainTree::DEVICE_ANDROID);
    const bool local = db && db->kind() == ItemModelMainTree::NODE_LOCALDB;
    m_actions.backup->setEnabled(db && db->kind() == ItemModelMainTree::NODE_DEVICE);
    m_actions.i2a->setEnabled(isDevice(db, ItemModelMainTree::DEVICE_IOS) && androids >= 1);
    m_actions.a2a->setEnabled(android && androids >= 2);
    m_actions.db2a->setEnabled(local && androids >= 1);
    m_actions.exportContacts->setEnabled(db != nullptr);
    m_actions.print->setEnabled(db != nullptr);
    // Creating and deleting contacts is offered only on Android phones and local databases.
    m_actions.newContact->setEnabled(android || local);
    m_actions.del->setEnabled(android || local);
    m_actions.import->setEnabled(true);
    m_actions.iTunes->setEnabled(true);
    // With no row selected the commands take the whole node; after a search without hits
    // that is not what the person sees, so they wait until the list shows something.
    if (db && !m_ui->lbDisplayKeyword->isHidden() && m_contactsModel.contactCount() == 0) {
        for (QAction *a : {m_actions.backup, m_actions.i2a, m_actions.a2a, m_actions.db2a, m_actions.exportContacts,
                           m_actions.print, m_actions.del})
            a->setEnabled(false);
    }
}

void MainWindow::bindPhotoSource(DbNode *dbNode)
{
    // A weak pointer keeps the photo callback from holding a database alive after its node goes; a
    // null node gives an empty pointer, so every photo comes back empty.
    std::weak_ptr<LocalDb> weak = dbNode ? dbNode->db() : std::shared_ptr<LocalDb>();
    m_contactsModel.setPhotoSource([this, weak](qint64 contactId) {
        const std::shared_ptr<LocalDb> db = weak.lock();
        // Databases in m_photosPaused give no photos while paused.
        if (!db || m_photosPaused.contains(db.get()))
            return QByteArray();
        try {
            return db->loadPhotoBytes(contactId);
        } catch (const std::exception &) {
            return QByteArray(); // a missing picture shows the empty-contact one
        }
    });
}

void MainWindow::onMainTreeItemSelected(const QItemSelection &, const QItemSelection &)
{
    const TreeSelection sel = currentTreeSelection();
    // No database under the selection, such as the root node: the list, count and details are
    // emptied.
    if (!sel.dbNode) {
        enableActions(sel);
        m_contactsModel.clearContacts();
        m_ui->lbTotal->setText(tr("Total:0"));
        m_ui->wdContactInfo->clearDisplay();
        return;
    }
    enableActions(sel);
    // The banner goes first: emptying the box while it shows would list the node once more.
    m_ui->lbDisplayKeyword->hide();
    m_ui->txtKeyword->clear();
    m_ui->treeContacts->setPlaceholderText(QString());
    try {
        // Groups are loaded only the first time a database node without children is selected.
        if (sel.dbNode->childCount() == 0) {
            m_treeModel.refreshGroups(sel.dbNode);
            recount(sel.dbNode); // the new group nodes have none yet
        }
        m_ui->treeMain->expand(m_treeModel.indexOf(sel.dbNode));
        bindPhotoSource(sel.dbNode);
        // An empty keyword lists the whole node or group.
        showContactSummaries(sel.dbNode->db()->listContactSummaries(sel.groupId(), QString()));
        // The whole node or group is listed: its count is known for free.
        m_treeModel.setContactCount(sel.item, m_contactsModel.contactCount());
        // showContactSummaries made row 0 current; clearing the selection leaves no contact shown
        // until one is picked.
        m_ui->treeContacts->clearSelection();
        m_ui->wdContactInfo->clearDisplay();
    } catch (const std::exception &e) {
        showFailure(e);
        // Drop the current node first: while it is current, clearing the selection would load
        // it again and fail again.
        m_ui->treeMain->selectionModel()->clearCurrentIndex();
        m_ui->treeMain->selectionModel()->clearSelection();
    }
}

void MainWindow::onMainTreeItemClicked(const QModelIndex &)
{
}

// Loads the contact behind a list row fresh from the database for the details pane.
void MainWindow::showSelectedContact(const QModelIndex &index)
{
    const ContactSummary *row = m_contactsModel.summaryAt(index);
    const TreeSelection sel = currentTreeSelection();
    if (!row || !sel.dbNode || !sel.dbNode->db()) {
        // Without a row or a database the details are emptied.
        m_ui->wdContactInfo->clearDisplay();
        return;
    }
    try {
        const Contact contact = sel.dbNode->db()->loadContact(row->id());
        if (contact.id() == 0)
            m_ui->wdContactInfo->clearDisplay();
        else
            m_ui->wdContactInfo->showContact(contact);
    } catch (const std::exception &e) {
        // The details are emptied before the failure is reported, so no earlier contact stays on
        // screen.
        m_ui->wdContactInfo->clearDisplay();
        showFailure(e);
    }
}

void MainWindow::onContactsTreeItemSelected(const QItemSelection &selections, const QItemSelection &)
{
    if (selections.indexes().isEmpty()) {
        m_ui->wdContactInfo->clearDisplay();
        return;
    }
    // The first selected index may be in any column; its row is read through column 0.
    showSelectedContact(selections.indexes().first().siblingAtColumn(0));
}

void MainWindow::onContactsTreeItemDoubleClicked(const QModelIndex &index)
{
    const TreeSelection sel = currentTreeSelection();
    const bool editable = isDevice(sel.dbNode, ItemModelMainTree::DEVICE_ANDROID)
                          || (sel.dbNode && sel.dbNode->kind() == ItemModelMainTree::NODE_LOCALDB);
    // Only Android phones and local databases open the editor, and only for a row inside the list.
    if (!editable || index.row() < 0 || index.row() >= m_contactsModel.rowCount())
        return;
    editRow(index.row());
}

// Searches within the selected node or group; the keyword goes to the database, not to the list
// already shown.
void MainWindow::onBtnSearchPressed()
{
    const TreeSelection sel = currentTreeSelection();
    if (!sel.dbNode)
        return;
    // Surrounding spaces are dropped; an empty keyword lists everything and hides the banner.
    const QString keyword = m_ui->txtKeyword->text().trimmed();
    try {
        showContactSummaries(sel.dbNode->db()->listContactSummaries(sel.groupId(), keyword));
        // A search without hits says so in the empty list.
        const bool noHits = !keyword.isEmpty() && m_contactsModel.contactCount() == 0;
        // An empty keyword, or a search with hits, clears the placeholder.
        m_ui->treeContacts->setPlaceholderText(noHits ? tr("No contact matches \u201c%1\u201d.").arg(keyword) : QString());
        if (keyword.isEmpty()) {
            m_ui->lbDisplayKeyword->hide();
        } else {
            // The banner doubles as the search flag read by the keyword handler and enableActions.
            m_ui->lbDisplayKeyword->setText(tr("IDS_SEARCH_KEYWORKD_%1").arg(keyword));
            m_ui->lbDisplayKeyword->show();
        }
        // Run after the banner and list are updated, since enableActions reads both.
        enableActions(sel);
    } catch (const std::exception &e) {
        showFailure(e);
    }
}

QMenu *MainWindow::newContextMenu()
{
    // Only one context menu is kept: the previous one is deleted when the next is made.
    delete m_lastContextMenu;
    m_lastContextMenu = new QMenu(this);
    m_lastContextMenu->setStyleSheet(loadStyleSheet(kStyleSheet));
    return m_lastContextMenu;
}

void MainWindow::popUp(QMenu *menu)
{
    // With m_showContextMenus false the menu is built but not shown.
    if (m_showContextMenus)
        menu->exec(QCursor::pos());
}

// Builds a fresh menu for the selected tree node: the local-database root, a device or one of its
// groups, or a local database or one of its groups.
void MainWindow::treeCreateContextMenu()
{
    const TreeSelection sel = currentTreeSelection();
    const int androids = m_treeModel.deviceCount(ItemModelMainTree::DEVICE_ANDROID);
    // The target is cast to MainWindow so the member slot can be connected.
    const auto add = [](QMenu *menu, const QString &text, const char *iconName, QObject *target,
                        void (MainWindow::*slot)(), bool enabled = true) {
        QAction *a = menu->addAction(icon(iconName), text);
        a->setEnabled(enabled);
        QObject::connect(a, &QAction::triggered, static_cast<MainWindow *>(target), slot);
        return a;
    };

    // The local-database root offers opening the folder and both imports even with no database
    // selected.
    if (sel.item && sel.item->kind() == ItemModelMainTree::NODE_ROOT_LOCALDB) {
        QMenu *menu = newContextMenu();
        add(menu, tr("IDS_MI_OPEN_LOCALDB_FOLDER"), "open_db_folder.png", this, &MainWindow::miOpenFolder);
        add(menu, tr("IDS_MI_FROM_ITUNES"), "from_itunes.png", this, &MainWindow::miFromiTunes);
        add(menu, tr("IDS_MI_IMPORT_FROM_FILE"), "import.png", this, &MainWindow::miImport);
        popUp(menu);
        return;
    }
    if (!sel.dbNode)
        return;

    QMenu *menu = newContextMenu();
    if (sel.dbNode->kind() == ItemModelMainTree::NODE_DEVICE) {
        const bool ios = sel.dbNode->deviceType() == ItemModelMainTree::DEVICE_IOS;
        const bool android = sel.dbNode->deviceType() == ItemModelMainTree::DEVICE_ANDROID;
        add(menu, tr("IDS_MI_BACKUP_CONTACTS"), "backup.png", this, &MainWindow::miTreeBackup);
        if (ios)
            add(menu, tr("IDS_MI_TRANSFER_TO_ANDROID_FROM_IOS"), "i2a.png", this, &MainWindow::miTreeI2A,
                androids >= 1);
        if (android)
            add(menu, tr("IDS_MI_TRANSFER_TO_OTHER_ANDROID_FROM_ANDROID"), "a2a.png", this, &MainWindow::miTreeA2A,
                androids >= 2);
        menu->addSeparator();
        add(menu, tr("IDS_MI_EXPORT_CONTACTS"), "export.png", this, &MainWindow::miTreeExport);
        add(menu, tr("IDS_MI_PRINT_CONTACTS"), "print.png", this, &MainWindow::miTreePrint);
        if (android) {
            add(menu, tr("IDS_MI_NEW_CONTACT"), "new_ct.png", this, &MainWindow::miNewContact);
            add(menu, tr("IDS_MI_DEL_CONTACTS"), "del.png", this, &MainWindow::miTreeDel);
        }
        menu->addSeparator();
        // Unmount is offered only on the device node itself, not on one of its groups.
        if (sel.item == sel.dbNode)
            add(menu, tr("IDS_MI_UNMOUNT_DEVICE"), "unmount.png", this, &MainWindow::miTreeUnmount);
    } else {
        add(menu, tr("IDS_MI_TRANSFER_TO_ANDROID_FROM_LOCALDB"), "db2a.png", this, &MainWindow::miTreeDB2A,
            androids >= 1);
        menu->addSeparator();
        add(menu, tr("IDS_MI_EXPORT_CONTACTS"), "export.png", this, &MainWindow::miTreeExport);
        add(menu, tr("IDS_MI_PRINT_CONTACTS"), "print.png", this, &MainWindow::miTreePrint);
        add(menu, tr("IDS_MI_NEW_CONTACT"), "new_ct.png", this, &MainWindow::miNewContact);
        // The same slot either way: on a group it is labelled as deleting contacts, on the
        // database itself as removing it.
        add(menu, sel.groupNode ? tr("IDS_MI_DEL_CONTACTS") : tr("IDS_MI_REMOVE_LOCAL_DB"), "del.png", this,
            &MainWindow::miTreeDel);
    }
    popUp(menu);
}

// Builds a fresh menu for the selected contacts, with entries chosen by the kind of node they are
// listed from.
void MainWindow::contactCreateContextMenu()
{
    const TreeSelection sel = currentTreeSelection();
    const QModelIndexList rows = m_ui->treeContacts->selectionModel()->selectedRows(0);
    // No menu without a selected row or a database node.
    if (rows.isEmpty() || !sel.dbNode)
        return;
    const int androids = m_treeModel.deviceCount(ItemModelMainTree::DEVICE_ANDROID);
    const bool device = sel.dbNode->kind() == ItemModelMainTree::NODE_DEVICE;
    const bool local = sel.dbNode->kind() == ItemModelMainTree::NODE_LOCALDB;
    const bool ios = device && sel.dbNode->deviceType() == ItemModelMainTree::DEVICE_IOS;
    const bool android = device && sel.dbNode->deviceType() == ItemModelMainTree::DEVICE_ANDROID;
    // Only device and local database nodes get a contact menu.
    if (!device && !local)
        return;

    QMenu *menu = newContextMenu();
    const auto add = [this, menu](const QString &text, const char *iconName, void (MainWindow::*slot)(),
                                  bool enabled = true) {
        QAction *a = menu->addAction(icon(iconName), text);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    if (device) {
        add(tr("IDS_MI_BACKUP_SELECTIONS"), "backup.png", &MainWindow::miContactBackup);
        if (ios)
            add(tr("IDS_MI_TRANSFER_SELECTIONS_TO_ANDROID_FROM_IOS"), "i2a.png", &MainWindow::miContactI2A,
                androids >= 1);
        if (android)
            add(tr("IDS_MI_TRANSFER_SELECTIONS_TO_OTHER_ANDROID_FROM_ANDROID"), "a2a.png",
                &MainWindow::miContactA2A, androids >= 2);
    } else {
        add(tr("IDS_MI_TRANSFER_SELECTIONS_TO_ANDROID_FROM_DB"), "db2a.png", &MainWindow::miContactDB2A,
            androids >= 1);
    }
    menu->addSeparator();
    add(tr("IDS_MI_EXPORT_SELECTIONS"), "export.png", &MainWindow::miContactExport);
    add(tr("IDS_MI_PRINT_SELECTIONS"), "print.png", &MainWindow::miContactPrint);
    if (android || local) {
        // Editing needs exactly one selected row; the entry shows but is disabled otherwise.
        add(tr("IDS_MI_EDIT_CONTACT"), "edit.png", &MainWindow::miContactEdit, rows.size() == 1);
        add(tr("IDS_MI_SET_GROUP"), "group.png", &MainWindow::miContactSetGroup);
        add(tr("IDS_MI_DEL_SELECTIONS"), "del.png", &MainWindow::miContactDel);
    }
    popUp(menu);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Escape clears a non-empty box and is consumed; the textChanged handler then ends any search.
    // On an empty box Escape passes on.
    if (watched == m_ui->txtKeyword && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !m_ui->txtKeyword->text().isEmpty()) {
        m_ui->txtKeyword->clear();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// The splitter gives the tree 220 pixels and splits the rest evenly; the list's columns share
// their pane 40/20/20/20.
void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Example: at width 1020, half is 400, the panes get 220, 400 and 400, listWidth is 377,
    // column 0 gets 150 and columns 1 to 3 get 75 each.
    const double half = (event->size().width() - 220) * 0.5;
    m_ui->splitter->setSizes({220, int(half), int(half)});
    const int listWidth = int(half - 23);
    QHeaderView *header = m_ui->treeContacts->header();
    header->resizeSection(0, int(listWidth * 0.4));
    for (int section = 1; section <= 3; ++section)
        header->resizeSection(section, int(listWidth * 0.2));
    // At start-up, the panes and columns the user left at this width.
    applySavedLayout(event->size().width());
}

void MainWindow::miOpenFolder()
{
    openFolderOrShowPath(localDbFolder().absolutePath(),
                         tr("No file manager could be started. Your databases are in this folder:"));
}

void MainWindow::miToolsCheckForUpdate()
{
    QUrl url(webPage("sms_check_update.php"));
    QUrlQuery query;
    // The query carries the product id and ver=1.
    query.addQueryItem(QStringLiteral("pid"), QString::fromUtf16(kProductId));
    query.addQueryItem(QStringLiteral("ver"), QStringLiteral("1"));
    url.setQuery(query);
    openOrShowAddress(url.toString(), tr("No web browser could be started. Updates are checked at this address:"));
}

void MainWindow::miHelpHelp()
{
    openOrShowAddress(webPage("help.html"), tr("No web browser could be started. The help is at this address:"));
}

void MainWindow::miHelpFeedback()
{
    openOrShowAddress(webPage("support.html"),
                      tr("No web browser could be started. Feedback and support are at this address:"));
}

void MainWindow::miToolsConnectViaWiFi()
{
    CommandScope command(*this);
    AndroidWIFIForm form(this);
    // Only a returned connector is used; its ownership moves into the shared connector handed on.
    if (std::unique_ptr<AndroidWifiConnector> connector = form.execConnector()) {
        const QString id = connector->identifier();
        androidWifiConnected(id, PAndroidConnector(std::move(connector)));
    }
}

void MainWindow::androidWifiConnected(const QString &deviceId, PAndroidConnector connector)
{
    if (DbNode *node = deviceNode(deviceId); node && node->deviceType() == ItemModelMainTree::DEVICE_ANDROID) {
        const auto cache = std::dynamic_pointer_cast<AndroidContactsDb>(node->db());
        // Read already, by cable: a second reading would only replace the node with a copy that
        // then goes when the cable is pulled. A node of an earlier WiFi connection is read anew.
        if (cache && std::dynamic_pointer_cast<AdbConnector>(cache->connector())) {
            revealNode(node);
            return;
        }
    }
    // The old node, if any, is removed by loadAndroidDevice before the phone is read.
    loadAndroidDevice(deviceId, std::move(connector));
}
