#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>

#include <plist/plist.h>

// Shared handle over a libplist node. Copies share one holder; the holder frees the node tree
// when the last copy goes, if it still owns it. Reading never fails: a wrong type or an empty
// value reads as empty text, empty bytes, an invalid date, an empty map or an empty value.
class PlistValue final
{
public:
    PlistValue();
    PlistValue(plist_t node, bool owned);

    [[nodiscard]] static PlistValue null(bool owned);
    [[nodiscard]] static PlistValue newDict(bool owned);
    [[nodiscard]] static PlistValue newArray(bool owned);
    [[nodiscard]] static PlistValue fromString(const QString &text, bool owned);
    [[nodiscard]] static PlistValue fromUInt(quint64 value, bool owned);
    // From the bytes of a binary or XML list; null when they are none, or when it
    // holdsZeroInText().
    [[nodiscard]] static PlistValue parse(const QByteArray &bytes, bool owned);
    // A key or a string holds a zero byte, which binary and XML lists can carry and on which
    // libplist's own readers stop the program with an assertion. (Its XML writer keeps such a
    // byte, so the list is written out once and looked at.)
    [[nodiscard]] bool holdsZeroInText() const;
    [[nodiscard]] PlistValue copy(bool owned) const;
    // This node as a view that keeps the owner of `tree` (the tree this node lies in) alive:
    // a part of a message can then outlive the message's scope without a deep copy.
    [[nodiscard]] PlistValue keepingTreeOf(const PlistValue &tree) const;
    // True when the node is guaranteed to live as long as this value: it owns its node, or
    // it keeps an owning tree alive.
    [[nodiscard]] bool keepsNodeAlive() const;

    [[nodiscard]] bool isNull() const;
    [[nodiscard]] bool isDict() const { return is(PLIST_DICT); }
    [[nodiscard]] bool isArray() const { return is(PLIST_ARRAY); }
    [[nodiscard]] bool isString() const { return is(PLIST_STRING); }
    [[nodiscard]] bool isDate() const { return is(PLIST_DATE); }
    [[nodiscard]] bool isData() const { return is(PLIST_DATA); }
    [[nodiscard]] bool isReal() const { return is(PLIST_REAL); }
    [[nodiscard]] bool isUInt() const { return is(PLIST_UINT); }
    [[nodiscard]] bool isBool() const { return is(PLIST_BOOLEAN); }

    [[nodiscard]] QString toString() const;
    [[nodiscard]] QByteArray toByteArray() const;
    // Local time; invalid when this is not a date.
    [[nodiscard]] QDateTime toDateTime() const;
    // 0 when this is not an unsigned integer.
    [[nodiscard]] quint64 toUInt() const;
    // Independent deep copies, ordered by key text.
    [[nodiscard]] QMap<QString, PlistValue> toMap() const;
    // The same order without copying: views, valid only while this tree lives. For walking a
    // large batch (photos included) without duplicating it.
    [[nodiscard]] QMap<QString, PlistValue> toViewMap() const;

    [[nodiscard]] quint32 dictSize() const;
    // Views into this tree: valid only while the tree lives.
    [[nodiscard]] PlistValue item(const QString &key) const;
    // The same for a UTF-8 key the caller already has: no conversion per look-up.
    [[nodiscard]] PlistValue item(const char *key) const;
    // item(key).toString() and !item(key).isNull(), without making a view: for walking records.
    [[nodiscard]] QString textOf(const char *key) const;
    [[nodiscard]] bool contains(const char *key) const;
    [[nodiscard]] PlistValue arrayItem(quint32 index) const;
    [[nodiscard]] quint32 arraySize() const;
    // Both move the value's node into this container (the container's owner frees it).
    PlistValue &setItem(const QString &key, const PlistValue &value);
    PlistValue &append(const PlistValue &value);

    [[nodiscard]] plist_t node() const;
    // Out-parameter for library calls that return a new tree.
    [[nodiscard]] plist_t *nodeSlot();
    // Whether this value frees its node; shared by all copies.
    [[nodiscard]] bool owned() const;

private:
    struct Holder;
    [[nodiscard]] bool is(plist_type type) const;
    [[nodiscard]] QMap<QString, PlistValue> entries(bool copies) const;

    std::shared_ptr<Holder> m_holder;
};
