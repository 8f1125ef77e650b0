#pragma once

#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QList>
#include <QMap>
#include <QString>

// Entities by type code, ascending; within a type in list order.
using EntityMap = QMap<pim::EntityType, QList<Entity>>;

// One row of table `contact` with all its data rows.
class Contact
{
public:
    Contact() = default;
    Contact(qint64 id, const QString &srcId, const QString &fullName);

    [[nodiscard]] qint64 id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }
    [[nodiscard]] const QString &srcId() const { return m_srcId; }
    void setSrcId(const QString &srcId) { m_srcId = srcId; }
    [[nodiscard]] const QString &fullName() const { return m_fullName; }
    void setFullName(const QString &fullName) { m_fullName = fullName; }

    [[nodiscard]] const EntityMap &entities() const { return m_entities; }
    [[nodiscard]] EntityMap &entities() { return m_entities; }
    // The entities of one type; an empty list when the contact has none.
    [[nodiscard]] const QList<Entity> &entities(pim::EntityType type) const;
    void addEntity(pim::EntityType type, const Entity &entity) { m_entities[type].append(entity); }
    void addEntity(pim::EntityType type, Entity &&entity) { m_entities[type].append(std::move(entity)); }

private:
    qint64 m_id = 0;
    QString m_srcId;
    QString m_fullName;
    EntityMap m_entities;
};

// Sort order of contact lists: full name, plain UTF-16 code-unit comparison.
[[nodiscard]] bool contactLessThan(const Contact &a, const Contact &b);

class ContactGroup
{
public:
    ContactGroup() = default;
    ContactGroup(qint64 id, const QString &name)
        : m_id(id)
        , m_name(name)
    {
    }

    [[nodiscard]] qint64 id() const { return m_id; }
    [[nodiscard]] const QString &name() const { return m_name; }

private:
    qint64 m_id = 0;
    QString m_name;
};
