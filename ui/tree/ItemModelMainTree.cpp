/*
 * Implements the main window's tree model over a node tree. The model owns the two roots by value;
 * every other node is owned through unique_ptr by its parent, and each QModelIndex carries the raw
 * node pointer. The tree changes only through insertChild, removeChildRow, clearChildren and
 * refreshGroups, which wrap the vector edits in the begin/end insert or remove calls that views
 * need. Icons are loaded from resources, scaled to 18 pixels wide and kept in QPixmapCache. The
 * Devices root reports a hint while it is empty, and a change is signalled when its first device
 * arrives or its last one leaves.
 */
#include "ui/tree/ItemModelMainTree.h"

#include "core/localdb/LocalDb.h"
#include "ui/common/NameOrder.h"

#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>

namespace {

// The height follows each picture's aspect ratio.
constexpr int IconWidth = 18;

// Icons are drawn on every repaint of the tree; keep the scaled copies.
QPixmap treeIcon(const QString &resourcePath)
{
    // A prefix keeps these entries apart from other cached pixmaps; there is one entry per
    // resource path.
    const QString key = QStringLiteral("qcp-tree-icon:") + resourcePath;
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap.load(resourcePath);
    // A missing picture stays a null pixmap: the row shows without an icon.
    if (!pixmap.isNull())
        pixmap = pixmap.scaledToWidth(IconWidth, Qt::FastTransformation);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Picks the icon by node kind, and for device nodes by device type. An empty path means no icon,
// for example for a device of DEVICE_NONE.
QString iconPathOf(const ItemModelMainTree::_ItemNode &node)
{
    switch (node.kind()) {
    case ItemModelMainTree::NODE_ROOT_DEVICE:
        return QStringLiteral(":/res/icon_devices.png");
    case ItemModelMainTree::NODE_ROOT_LOCALDB:
        return QStringLiteral(":/res/icon_databases.png");
    case ItemModelMainTree::NODE_DEVICE:
        if (node.deviceType() == ItemModelMainTree::DEVICE_IOS)
            return QStringLiteral(":/res/icon_iPhone.png");
        if (node.deviceType() == ItemModelMainTree::DEVICE_ANDROID)
            return QStringLiteral(":/res/icon_android.png");
        return {};
    case ItemModelMainTree::NODE_LOCALDB:
        return QStringLiteral(":/res/icon_database.png");
    case ItemModelMainTree::NODE_GROUP:
        return QStringLiteral(":/res/group.png");
    default:
        return {};
    }
}

} // namespace

ItemModelMainTree::_ItemNode::_ItemNode(int kind, const QString &name, int deviceType)
    : m_kind(kind)
    , m_deviceType(deviceType)
    , m_name(name)
{
}

ItemModelMainTree::_ItemNode::~_ItemNode() = default;

ItemModelMainTree::_ItemNode *ItemModelMainTree::_ItemNode::child(int row) const
{
    if (row < 0 || row >= childCount())
        return nullptr;
    return m_children[static_cast<size_t>(row)].get();
}

// Linear search among the siblings, so the cost grows with the parent's child count. A node its
// parent does not hold also gives -1.
int ItemModelMainTree::_ItemNode::row() const
{
    if (!m_parent)
        return -1;
    const auto &siblings = m_parent->m_children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const std::unique_ptr<_ItemNode> &n) { return n.get() == this; });
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

ItemModelMainTree::_DBItemNode::_DBItemNode(int kind, const QString &name, int deviceType,
                                            std::shared_ptr<LocalDb> db, const QString &deviceId)
    : _ItemNode(kind, name, deviceType)
    , m_db(std::move(db))
    , m_deviceId(deviceId)
{
}

ItemModelMainTree::_GroupItemNode::_GroupItemNode(const ContactGroup &group)
    : _ItemNode(NODE_GROUP, group.name())
    , m_group(group)
{
}

// The two roots are members, named once through tr, and never removed.
ItemModelMainTree::ItemModelMainTree(QObject *parent)
    : QAbstractItemModel(parent)
    , m_devicesRoot(NODE_ROOT_DEVICE, tr("IDS_ROOT_DEVICE"))
    , m_localDbRoot(NODE_ROOT_LOCALDB, tr("IDS_ROOT_LOCALDB"))
{
}

ItemModelMainTree::~ItemModelMainTree() = default;

ItemModelMainTree::_ItemNode *ItemModelMainTree::nodeOf(const QModelIndex &index)
{
    // Depends on every index of this model having been made by index or indexOf, with a node as
    // its internal pointer.
    return index.isValid() ? static_cast<_ItemNode *>(index.internalPointer()) : nullptr;
}

QModelIndex ItemModelMainTree::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    const _ItemNode *node = nullptr;
    if (const _ItemNode *parentNode = nodeOf(parent))
        node = parentNode->child(row);
    else
        node = row == 0 ? &m_devicesRoot : &m_localDbRoot;
    // createIndex takes a non-const pointer; nodeOf hands it back mutable.
    return createIndex(row, column, const_cast<_ItemNode *>(node));
}

QModelIndex ItemModelMainTree::parent(const QModelIndex &index) const
{
    const _ItemNode *node = nodeOf(index);
    // A root has a null parent, so this gives the invalid index that views expect for top-level
    // items.
    return node ? indexOf(node->parent()) : QModelIndex();
}

int ItemModelMainTree::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return 2;
    if (parent.column() != 0)
        return 0;
    // Non-null here, because parent is valid.
    return nodeOf(parent)->childCount();
}

int ItemModelMainTree::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ItemModelMainTree::data(const QModelIndex &index, int role) const
{
    const _ItemNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return node->name();
    case Qt::DecorationRole: {
        const QString path = iconPathOf(*node);
        return path.isEmpty() ? QPixmap() : treeIcon(path);
    }
    case ContactCountRole:
        // -1 means not counted yet, so an empty QVariant is returned.
        return node->m_contactCount >= 0 ? QVariant(node->m_contactCount) : QVariant();
    case HintRole:
        // Only the Devices root carries a hint, and only while no device is attached.
        if (node == &m_devicesRoot && node->childCount() == 0)
            return tr("No phone attached. Connect one by USB, or use Tools \u203a Connect Android Phone via WiFi.");
        return {};
    default:
        return {};
    }
}

QVariant ItemModelMainTree::headerData(int, Qt::Orientation, int) const
{
    return {};
}

QModelIndex ItemModelMainTree::indexOf(const _ItemNode *node) const
{
    if (!node)
        return {};
    // The roots are matched by address because row() gives -1 for them.
    if (node == &m_devicesRoot)
        return createIndex(0, 0, const_cast<_ItemNode *>(node));
    if (node == &m_localDbRoot)
        return createIndex(1, 0, const_cast<_ItemNode *>(node));
    const int row = node->row();
    // A node detached from its parent has no index.
    if (row < 0)
        return {};
    return createIndex(row, 0, const_cast<_ItemNode *>(node));
}

void ItemModelMainTree::appendChild(_ItemNode *parentNode, std::unique_ptr<_ItemNode> child)
{
    insertChild(parentNode, parentNode->childCount(), std::move(child));
}

void ItemModelMainTree::insertChild(_ItemNode *parentNode, int row, std::unique_ptr<_ItemNode> child)
{
    // row must lie in 0..childCount(); it is not checked here.
    child->m_parent = parentNode;
    beginInsertRows(indexOf(parentNode), row, row);
    parentNode->m_children.insert(parentNode->m_children.begin() + row, std::move(child));
    endInsertRows();
    // The first device ends the Devices root's hint, so views are told that its data changed.
    if (parentNode == &m_devicesRoot && parentNode->childCount() == 1)
        emitHintChanged();
}

void ItemModelMainTree::emitHintChanged()
{
    const QModelIndex root = indexOf(&m_devicesRoot);
    emit dataChanged(root, root, {HintRole});
}

void ItemModelMainTree::setContactCount(_ItemNode *node, int count)
{
    // An unchanged count sends no signal, so recounting does not repaint the tree.
    if (!node || node->m_contactCount == count)
        return;
    node->m_contactCount = count;
    const QModelIndex index = indexOf(node);
    // A detached node still stores the count, but nothing is signalled.
    if (index.isValid())
        emit dataChanged(index, index, {ContactCountRole});
}

ItemModelMainTree::_DBItemNode *ItemModelMainTree::addDeviceNode(std::shared_ptr<LocalDb> db, const QString &name,
                                                                 const QString &deviceId, int deviceType)
{
    auto node = std::make_unique<_DBItemNode>(NODE_DEVICE, name, deviceType, std::move(db), deviceId);
    _DBItemNode *added = node.get();
    appendChild(&m_devicesRoot, std::move(node));
    return added;
}

ItemModelMainTree::_DBItemNode *ItemModelMainTree::addLocalDbNode(std::shared_ptr<LocalDb> db, const QString &name)
{
    auto node = std::make_unique<_DBItemNode>(NODE_LOCALDB, name, DEVICE_NONE, std::move(db), QString());
    _DBItemNode *added = node.get();
    // Listed by name in the reader's order, after any of the same name.
    const QCollator collator = nameorder::collator();
    int row = 0;
    // Walks to the first name that sorts after the new one, so ties stay ahead. Existing "A", "B",
    // "B", "C" and a new "B" give row 3.
    while (row < m_localDbRoot.childCount() && collator.compare(m_localDbRoot.child(row)->name(), name) <= 0)
        ++row;
    insertChild(&m_localDbRoot, row, std::move(node));
    return added;
}

void ItemModelMainTree::removeDeviceNode(const QString &deviceId)
{
    for (int row = 0; row < m_devicesRoot.childCount(); ++row) {
        // dynamic_cast skips any child that is not a database node, and a node with a null
        // database is never matched.
        const auto *node = dynamic_cast<const _DBItemNode *>(m_devicesRoot.child(row));
        if (node && node->db() && node->deviceId() == deviceId) {
            removeChildRow(&m_devicesRoot, row);
            return;
        }
    }
}

void ItemModelMainTree::refreshGroups(_ItemNode *dbNode)
{
    const auto *node = dynamic_cast<const _DBItemNode *>(dbNode);
    if (!node || !node->db())
        return;
    const QList<ContactGroup> groups = node->db()->listGroups(); // may throw: tree untouched
    // The old groups leave in their own remove step before the new ones are inserted.
    clearChildren(dbNode);
    if (groups.isEmpty())
        return;
    // The database orders by character codes; people expect "Family 2" before "Family 10".
    const std::vector<int> order = nameorder::sortedPositions(
        int(groups.size()), [&groups](int i) { return groups.at(i).name(); });
    // A single insert covers all groups, appended in sorted order. Groups ["Work", "Home"] give
    // order [1, 0], so Home takes row 0.
    beginInsertRows(indexOf(dbNode), 0, static_cast<int>(groups.size()) - 1);
    for (const int position : order) {
        auto child = std::make_unique<_GroupItemNode>(groups.at(position));
        child->m_parent = dbNode;
        dbNode->m_children.push_back(std::move(child));
    }
    endInsertRows();
}

void ItemModelMainTree::clearChildren(_ItemNode *node)
{
    if (!node || node->m_children.empty())
        return;
    // Every child is removed in one notification; a null node or one with no children changes
    // nothing.
    beginRemoveRows(indexOf(node), 0, node->childCount() - 1);
    // Taken out first so that the model never shows half-deleted nodes.
    auto children = std::move(node->m_children);
    node->m_children.clear();
    children.clear();
    endRemoveRows();
}

void ItemModelMainTree::removeChildRow(_ItemNode *parentNode, int row)
{
    if (!parentNode || row < 0 || row >= parentNode->childCount())
        return;
    beginRemoveRows(indexOf(parentNode), row, row);
    // Moved out before the erase and destroyed before endRemoveRows.
    auto child = std::move(parentNode->m_children[static_cast<size_t>(row)]);
    parentNode->m_children.erase(parentNode->m_children.begin() + row);
    child.reset();
    endRemoveRows();
    // The last device leaving brings the hint back.
    if (parentNode == &m_devicesRoot && parentNode->childCount() == 0)
        emitHintChanged();
}

int ItemModelMainTree::deviceCount(int deviceType) const
{
    const auto &devices = m_devicesRoot.m_children;
    // Counts only the Devices root's direct children of kind NODE_DEVICE with the matching type.
    return static_cast<int>(std::count_if(devices.begin(), devices.end(), [deviceType](const auto &node) {
        return node->kind() == NODE_DEVICE && node->deviceType() == deviceType;
    }));
}
