#pragma once

#include "core/model/EntityColumns.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace entitydetail {
// One value of an entity; declared relocatable below, so that a list of them grows and opens
// gaps by moving bytes.
struct Slot
{
    int column;
    QVariant value;
};
} // namespace entitydetail
Q_DECLARE_TYPEINFO(entitydetail::Slot, Q_RELOCATABLE_TYPE);

// One row of table `data`: column values under "data1" ... "data15".
// The entity's type is not stored here; it is the key it sits under in Contact::entities().
// An absent value and an empty string are different things (entityEquals relies on it).
class Entity
{
public:
    static constexpr int ColumnCount = 15;

    Entity() = default;
    Entity(qint64 id, const QString &srcId);

    [[nodiscard]] qint64 id() const { return m_id; }
    void setId(qint64 id) { m_id = id; }
    [[nodiscard]] const QString &srcId() const { return m_srcId; }
    void setSrcId(const QString &srcId) { m_srcId = srcId; }

    // Columns are numbered 1 to 15; anything else reads as absent and is never stored.
    [[nodiscard]] QVariant value(int column) const;
    [[nodiscard]] QVariant value(QStringView key) const;
    [[nodiscard]] bool contains(int column) const;
    [[nodiscard]] bool contains(QStringView key) const;
    void setValue(int column, const QVariant &value);
    void setValue(int column, QVariant &&value);
    void setValue(QStringView key, const QVariant &value);
    void removeValue(int column);
    [[nodiscard]] bool hasValues() const { return !m_slots.isEmpty(); }

    // Convenience readers with the conversions every consumer uses.
    [[nodiscard]] QString text(int column) const;
    [[nodiscard]] QByteArray bytes(int column) const;

    [[nodiscard]] QMap<QString, QVariant> values() const;

    // "dataN" <-> N; 0 for a key that is not a data column.
    [[nodiscard]] static int columnOfKey(QStringView key);
    [[nodiscard]] static const QString &keyOfColumn(int column);

    // Room for this many values, for a writer that knows how many it sets.
    void reserve(qsizetype columns) { m_slots.reserve(columns); }

private:
    using Slot = entitydetail::Slot;
    [[nodiscard]] const QVariant *find(int column) const;
    template <typename Value>
    void store(int column, Value &&value);

    // Kept sorted by column; entities hold a handful of values, so a small list beats a map.
    QList<Slot> m_slots;
    qint64 m_id = 0;
    QString m_srcId;
};

// The value under the key, or an invalid QVariant when absent.
[[nodiscard]] QVariant entityValue(const Entity &entity, QStringView key);

// True when every listed key reads as an empty string (true for an empty list).
[[nodiscard]] bool entityIsEmpty(const Entity &entity, const QStringList &keys);
// True when every listed key holds equal QVariants in both (absent equals only absent).
[[nodiscard]] bool entityEquals(const Entity &a, const Entity &b, const QStringList &keys);
