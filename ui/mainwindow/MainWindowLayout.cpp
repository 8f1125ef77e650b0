// The window's furniture beyond the commands: keyboard shortcuts, the remembered layout, the
// re-listed database folder and the contact counts in the tree.
#include "ui/mainwindow/MainWindow.h"

#include "core/folders/DataFolders.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "ui/contacts/ContactDisplayer.h"
#include "ui/mainwindow/MainWindowUi.h"
#include "ui/tree/MyTreeView.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>

#include <utility>

using DbNode = ItemModelMainTree::_DBItemNode;

namespace {

// The layout of the window, not data: kept beside the data in a small file of its own.
std::unique_ptr<QSettings> layoutSettings()
{
    return std::make_unique<QSettings>(dataRoot().filePath(QStringLiteral("window.ini")), QSettings::IniFormat);
}

QList<int> toInts(const QVariant &value)
{
    QList<int> ints;
    for (const QVariant &v : value.toList())
        ints << v.toInt();
    return ints;
}

QVariantList toVariants(const QList<int> &ints)
{
    QVariantList list;
    for (const int i : ints)
        list << i;
    return list;
}

} // namespace

void MainWindow::setUpShortcuts()
{
    // Ctrl+F from anywhere in the window: into the search box, its word selected to be replaced.
    auto *find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        m_ui->txtKeyword->setFocus(Qt::ShortcutFocusReason);
        m_ui->txtKeyword->selectAll();
    });
    // Delete acts on what has the focus, through the command and its question.
    auto *deleteRows = new QShortcut(QKeySequence::Delete, m_ui->treeContacts, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteRows, &QShortcut::activated, this, &MainWindow::miContactDel);
    auto *deleteNode = new QShortcut(QKeySequence::Delete, m_ui->treeMain, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteNode, &QShortcut::activated, this, [this] {
        if (m_actions.del->isEnabled())
            miTreeDel();
    });
}

void MainWindow::miFileRefresh()
{
    if (commandRunning())
        return;
    ItemModelMainTree::_ItemNode *root = m_treeModel.localDbRoot();
    // Files gone from the folder lose their node (a database still in use by nothing else
    // closes with it); the node of a file still there keeps its open database.
    QStringList listed;
    for (int row = root->childCount(); row-- > 0;) {
        auto *node = static_cast<DbNode *>(root->child(row));
        if (!QFileInfo::exists(node->db()->path()))
            m_treeModel.removeChildRow(root, row);
        else
            listed << QFileInfo(node->db()->path()).canonicalFilePath();
    }
    const QFileInfoList files = localDbFolder().entryInfoList({QStringLiteral("*.db")}, QDir::Files,
                                                              QDir::Time | QDir::Reversed);
    for (const QFileInfo &file : files) {
        if (listed.contains(file.canonicalFilePath()))
            continue;
        auto db = std::make_shared<LocalDb>(file.absoluteFilePath(), std::make_shared<LocalDbCombineRule>());
        recount(m_treeModel.addLocalDbNode(db, file.fileName()));
    }
    m_ui->treeMain->expand(m_treeModel.indexOf(root));
    // The selected node may have changed meanwhile: its counts and list are read again.
    const TreeSelection sel = currentTreeSelection();
    if (sel.dbNode && sel.dbNode->kind() == ItemModelMainTree::NODE_LOCALDB)
        recount(sel.dbNode);
}

void MainWindow::recount(DbNode *dbNode)
{
    if (!dbNode || !dbNode->db())
        return;
    if (!m_recountTimer) {
        m_recountTimer = new QTimer(this);
        m_recountTimer->setSingleShot(true);
        m_recountTimer->setInterval(100); // after the list or the command's result is drawn
        connect(m_recountTimer, &QTimer::timeout, this, &MainWindow::runRecounts);
    }
    m_pendingRecounts.append(dbNode->db());
    m_recountTimer->start();
}

void MainWindow::runRecounts()
{
    // A worker may hold a database while its dialog runs the event loop: later, then.
    if (commandRunning()) {
        m_recountTimer->start();
        return;
    }
    const QList<std::weak_ptr<LocalDb>> pending = std::exchange(m_pendingRecounts, {});
    QList<const LocalDb *> done;
    for (const std::weak_ptr<LocalDb> &weak : pending) {
        const std::shared_ptr<LocalDb> db = weak.lock();
        DbNode *node = db ? nodeOf(db.get()) : nullptr; // gone meanwhile: nothing to count
        if (!node || done.contains(db.get()))
            continue;
        done.append(db.get());
        try {
            m_treeModel.setContactCount(node, db->countContacts(0));
            countGroups(node);
        } catch (const std::exception &) {
            // A database that cannot be read shows no count; selecting it says why.
            m_treeModel.setContactCount(node, -1);
        }
    }
}

void MainWindow::countGroups(DbNode *dbNode)
{
    if (dbNode->childCount() == 0)
        return;
    const QHash<qint64, int> members = dbNode->db()->countGroupMembers();
    for (int row = 0; row < dbNode->childCount(); ++row) {
        auto *group = static_cast<ItemModelMainTree::_GroupItemNode *>(dbNode->child(row));
        m_treeModel.setContactCount(group, members.value(group->group().id(), 0));
    }
}

void MainWindow::restoreLayout()
{
    const std::unique_ptr<QSettings> settings = layoutSettings();
    const QByteArray geometry = settings->value(QStringLiteral("window/geometry")).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    m_savedLayout.width = settings->value(QStringLiteral("window/width"), -1).toInt();
    m_savedLayout.splitter = toInts(settings->value(QStringLiteral("window/splitter")));
    m_savedLayout.columns = toInts(settings->value(QStringLiteral("window/columns")));
    if (m_savedLayout.splitter.size() != 3 || m_savedLayout.columns.size() != ItemModelContacts::ColumnCount)
        m_savedLayout.width = -1;
}

bool MainWindow::applySavedLayout(int width)
{
    // Once only, and only at the width it was saved at: any other width, and every later
    // resize, gets the window's own proportions.
    if (m_savedLayout.width < 0 || width != m_savedLayout.width)
        return false;
    m_savedLayout.width = -1;
    m_ui->splitter->setSizes(m_savedLayout.splitter);
    QHeaderView *header = m_ui->treeContacts->header();
    for (int section = 0; section < m_savedLayout.columns.size(); ++section)
        header->resizeSection(section, qMax(header->minimumSectionSize(), m_savedLayout.columns.at(section)));
    return true;
}

void MainWindow::saveLayout()
{
    const std::unique_ptr<QSettings> settings = layoutSettings();
    settings->setValue(QStringLiteral("window/geometry"), saveGeometry());
    settings->setValue(QStringLiteral("window/width"), width());
    settings->setValue(QStringLiteral("window/splitter"), toVariants(m_ui->splitter->sizes()));
    QList<int> columns;
    for (int section = 0; section < m_ui->treeContacts->header()->count(); ++section)
        columns << m_ui->treeContacts->header()->sectionSize(section);
    settings->setValue(QStringLiteral("window/columns"), toVariants(columns));
}
