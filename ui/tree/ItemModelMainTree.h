#pragma once

#include "core/model/Contact.h"

#include <QAbstractItemModel>
#include <QString>

#include <memory>
#include <vector>

class LocalDb;

// The tree of the main window: two fixed roots, "Devices" and "Local Databases", the database
// nodes under them and the contact groups under each database node. The nodes own what they
// show: a database lives as long as some node (or a running command) holds its share.
class ItemModelMainTree final : public QAbstractItemModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ItemModelMainTree)

public:
    enum NodeKind : int {
        NODE_ROOT_DEVICE = 1,
        NODE_ROOT_LOCALDB = 2,
        NODE_DEVICE = 3,
        NODE_LOCALDB = 5,
        NODE_GROUP = 6,
    };
    // Beyond what the tree's nodes show as text: the contact count beside a database or group
    // node (an int, absent until counted), and for an empty Devices root how to attach a phone.
    enum Role : int {
        ContactCountRole = Qt::UserRole + 1,
        HintRole,
    };
    enum DeviceType : int {
        DEVICE_NONE = 0,
        DEVICE_IOS = 1,
        DEVICE_ANDROID = 2,
    };

    class _ItemNode
    {
    public:
        _ItemNode(int kind, const QString &name, int deviceType = DEVICE_NONE);
        virtual ~_ItemNode();
        _ItemNode(const _ItemNode &) = delete;
        _ItemNode &operator=(const _ItemNode &) = delete;

        [[nodiscard]] int kind() const { return m_kind; }
        [[nodiscard]] int deviceType() const { return m_deviceType; }
        [[nodiscard]] const QString &name() const { return m_name; }
        // Null for the two roots.
        [[nodiscard]] _ItemNode *parent() const { return m_parent; }
        [[nodiscard]] int childCount() const { return static_cast<int>(m_children.size()); }
        // Null when row is out of range.
        [[nodiscard]] _ItemNode *child(int row) const;
        // Position among the parent's children; -1 for a root.
        [[nodiscard]] int row() const;

    private:
        friend class ItemModelMainTree;

        int m_kind;
        int m_deviceType;
        QString m_name;
        int m_contactCount = -1; // not counted yet
        _ItemNode *m_parent = nullptr;
        std::vector<std::unique_ptr<_ItemNode>> m_children;
    };

    // A device or local database node: holds its share of the database.
    class _DBItemNode final : public _ItemNode
    {
    public:
        _DBItemNode(int kind, const QString &name, int deviceType, std::shared_ptr<LocalDb> db,
                    const QString &deviceId);

        [[nodiscard]] const std::shared_ptr<LocalDb> &db() const { return m_db; }
        // udid, adb serial, WiFi identifier or virtual-device file name; empty for local databases.
        [[nodiscard]] const QString &deviceId() const { return m_deviceId; }

    private:
        std::shared_ptr<LocalDb> m_db;
        QString m_deviceId;
    };

    class _GroupItemNode final : public _ItemNode
    {
    public:
        explicit _GroupItemNode(const ContactGroup &group);

        [[nodiscard]] const ContactGroup &group() const { return m_group; }

    private:
        ContactGroup m_group;
    };

    explicit ItemModelMainTree(QObject *parent = nullptr);
    ~ItemModelMainTree() override;

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex &index) const override;
    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] QVariant headerData(int section, Qt::Orientation orientation,
                                      int role = Qt::DisplayRole) const override;

    _DBItemNode *addDeviceNode(std::shared_ptr<LocalDb> db, const QString &name, const QString &deviceId,
                               int deviceType);
    // Local databases are kept in name order (NameOrder), so the node goes to its place.
    _DBItemNode *addLocalDbNode(std::shared_ptr<LocalDb> db, const QString &name);
    // Removes the first device node showing deviceId; nothing when there is none.
    void removeDeviceNode(const QString &deviceId);
    // Reloads the group children of a database node, in name order (NameOrder); nothing for
    // other nodes. A database error is thrown before the tree changes, so the node keeps its
    // old groups.
    void refreshGroups(_ItemNode *dbNode);
    void clearChildren(_ItemNode *node);
    // Nothing when row is out of range.
    void removeChildRow(_ItemNode *parentNode, int row);
    // The node's index in column 0; invalid for null.
    [[nodiscard]] QModelIndex indexOf(const _ItemNode *node) const;
    // The count shown beside a database or group node; -1 shows none.
    void setContactCount(_ItemNode *node, int count);
    [[nodiscard]] static int contactCount(const _ItemNode *node) { return node ? node->m_contactCount : -1; }
    // Device nodes of that type (local databases are never device nodes).
    [[nodiscard]] int deviceCount(int deviceType) const;

    [[nodiscard]] _ItemNode *devicesRoot() { return &m_devicesRoot; }
    [[nodiscard]] _ItemNode *localDbRoot() { return &m_localDbRoot; }
    // The node an index of this model designates; null for an invalid index.
    [[nodiscard]] static _ItemNode *nodeOf(const QModelIndex &index);

private:
    void appendChild(_ItemNode *parentNode, std::unique_ptr<_ItemNode> child);
    void insertChild(_ItemNode *parentNode, int row, std::unique_ptr<_ItemNode> child);
    // The Devices root's hint comes or goes with its first or last device.
    void emitHintChanged();

    _ItemNode m_devicesRoot;
    _ItemNode m_localDbRoot;
};
