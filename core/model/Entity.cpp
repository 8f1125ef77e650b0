/*
 * Stores an entity's column values as (column, value) slots kept sorted by column. All writes go
 * through one template, store, and all reads through find. Methods that take a "dataN" key convert
 * it with columnOfKey, then use the numbered form. The free functions at the end read values by
 * key to test for emptiness or compare two entities.
 */
#include "core/model/Entity.h"

#include <algorithm>
#include <array>

Entity::Entity(qint64 id, const QString &srcId)
    : m_id(id)
    , m_srcId(srcId)
{
}

// A linear scan that stops early once it passes the wanted column, which relies on the slots
// staying sorted.
const QVariant *Entity::find(int column) const
{
    for (const Slot &slot : m_slots) {
        if (slot.column == column)
            return &slot.value;
        if (slot.column > column)
            break;
    }
    return nullptr;
}

QVariant Entity::value(int column) const
{
    const QVariant *found = find(column);
    return found ? *found : QVariant();
}

// The readers convert the stored value in place rather than a copy of it.
QString Entity::text(int column) const
{
    const QVariant *found = find(column);
    return found ? found->toString() : QString();
}

QByteArray Entity::bytes(int column) const
{
    const QVariant *found = find(column);
    return found ? found->toByteArray() : QByteArray();
}

QVariant Entity::value(QStringView key) const
{
    return value(columnOfKey(key));
}

bool Entity::contains(int column) const
{
    return std::any_of(m_slots.cbegin(), m_slots.cend(),
                       [column](const Slot &s) { return s.column == column; });
}

bool Entity::contains(QStringView key) const
{
    return contains(columnOfKey(key));
}

template <typename Value>
void Entity::store(int column, Value &&value)
{
    // Columns outside 1..15 are dropped. This includes the 0 that columnOfKey returns for an
    // unknown key, so setting an unknown key does nothing.
    if (column < 1 || column > ColumnCount)
        return;
    // Most entities are built in column order: appending needs no search.
    if (m_slots.isEmpty() || m_slots.constLast().column < column) {
        m_slots.append(Slot{column, std::forward<Value>(value)});
        return;
    }
    // lower_bound finds the first slot at or after the column. A match is overwritten, so each
    // column holds at most one value. Otherwise the new slot is inserted before it: setting 5 into
    // columns 1, 3, 7 gives 1, 3, 5, 7.
    auto it = std::lower_bound(m_slots.begin(), m_slots.end(), column,
                               [](const Slot &s, int c) { return s.column < c; });
    if (it != m_slots.end() && it->column == column)
        it->value = std::forward<Value>(value);
    else
        m_slots.insert(it, Slot{column, std::forward<Value>(value)});
}

void Entity::setValue(int column, const QVariant &value)
{
    store(column, value);
}

void Entity::setValue(int column, QVariant &&value)
{
    store(column, std::move(value));
}

void Entity::setValue(QStringView key, const QVariant &value)
{
    setValue(columnOfKey(key), value);
}

// Removing a column that is absent changes nothing.
void Entity::removeValue(int column)
{
    m_slots.removeIf([column](const Slot &s) { return s.column == column; });
}

QMap<QString, QVariant> Entity::values() const
{
    QMap<QString, QVariant> map;
    // Keys are "dataN" strings, and QMap orders them as text, so "data10" comes before "data2".
    for (const Slot &slot : m_slots)
        map.insert(keyOfColumn(slot.column), slot.value);
    return map;
}

int Entity::columnOfKey(QStringView key)
{
    // Only "data" followed by one or two digits gets this far.
    if (key.size() < 5 || key.size() > 6 || !key.startsWith(u"data"))
        return 0;
    int n = 0;
    for (QChar c : key.mid(4)) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    // This rejects a leading zero, as in "data01". Example: "data12" gives 12, while "data16" and
    // "data0" fail the range check and give 0.
    if (key.size() == 6 && key[4] == u'0')
        return 0;
    return n >= 1 && n <= ColumnCount ? n : 0;
}

const QString &Entity::keyOfColumn(int column)
{
    // Built once. Slot 0 stays an empty string and is returned for any column out of range.
    static const std::array<QString, ColumnCount + 1> keys = [] {
        std::array<QString, ColumnCount + 1> k;
        for (int i = 1; i <= ColumnCount; ++i)
            k[i] = QStringLiteral("data") + QString::number(i);
        return k;
    }();
    return keys[column >= 1 && column <= ColumnCount ? column : 0];
}

QVariant entityValue(const Entity &entity, QStringView key)
{
    return entity.value(key);
}

bool entityIsEmpty(const Entity &entity, const QStringList &keys)
{
    // An absent value converts to an empty string, so it counts as empty here.
    return std::all_of(keys.cbegin(), keys.cend(),
                       [&](const QString &k) { return entity.value(k).toString().isEmpty(); });
}

bool entityEquals(const Entity &a, const Entity &b, const QStringList &keys)
{
    return std::all_of(keys.cbegin(), keys.cend(),
                       [&](const QString &k) { return a.value(k) == b.value(k); });
}
