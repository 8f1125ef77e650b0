/*
 * Implements the shared handle over libplist nodes: each PlistValue points to a Holder, shared by
 * its copies, that frees its node only when it owns it. item, arrayItem and toViewMap give
 * non-owning holders into a parent tree, and keepingTreeOf also pins that tree's owner. setItem
 * and append hand a value's node to a container by clearing the value's owned flag, so only the
 * container's tree frees it. Readers check the node type first and return an empty result
 * otherwise.
 */
#include "ios/PlistValue.h"

#include <cstdlib>
#include <cstring>

struct PlistValue::Holder
{
    plist_t node = nullptr;
    // Cleared once the node has been moved into a container; from then on no copy of the value
    // frees it.
    bool owned = true;
    // The owner of the tree a view lies in, when the view was made to keep it alive.
    std::shared_ptr<Holder> tree;

    Holder(plist_t n, bool o)
        : node(n)
        , owned(o)
    {
    }
    ~Holder()
    {
        if (owned && node)
            plist_free(node);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;
};

PlistValue::PlistValue()
    : PlistValue(nullptr, true)
{
}

// Even a null node gets a holder, so m_holder is never null and the members below dereference it
// without a check.
PlistValue::PlistValue(plist_t node, bool owned)
    : m_holder(std::make_shared<Holder>(node, owned))
{
}

PlistValue PlistValue::null(bool owned)
{
    return PlistValue(nullptr, owned);
}

PlistValue PlistValue::newDict(bool owned)
{
    return PlistValue(plist_new_dict(), owned);
}

PlistValue PlistValue::newArray(bool owned)
{
    return PlistValue(plist_new_array(), owned);
}

PlistValue PlistValue::fromString(const QString &text, bool owned)
{
    return PlistValue(plist_new_string(text.toUtf8().constData()), owned);
}

PlistValue PlistValue::fromUInt(quint64 value, bool owned)
{
    return PlistValue(plist_new_uint(value), owned);
}

bool PlistValue::holdsZeroInText() const
{
    // A null tree has no text to look at. The XML buffer the library returns is freed whether or
    // not a zero was found.
    if (isNull())
        return false;
    char *xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(m_holder->node, &xml, &length);
    const bool zero = xml && std::memchr(xml, 0, length) != nullptr;
    plist_to_xml_free(xml);
    return zero;
}

PlistValue PlistValue::parse(const QByteArray &bytes, bool owned)
{
    // Binary lists begin with these 8 bytes; any other non-empty input is tried as XML, and
    // exactly 8 bytes also go that way since the test needs more than 8. Empty input leaves node
    // null, so the result is null.
    static constexpr char kBinaryMagic[] = "bplist00";
    plist_t node = nullptr;
    if (bytes.size() > 8 && std::memcmp(bytes.constData(), kBinaryMagic, 8) == 0)
        plist_from_bin(bytes.constData(), quint32(bytes.size()), &node);
    else if (!bytes.isEmpty())
        plist_from_xml(bytes.constData(), quint32(bytes.size()), &node);
    PlistValue value(node, owned);
    // Unreadable, as a damaged list is.
    return value.holdsZeroInText() ? null(owned) : value;
}

PlistValue PlistValue::copy(bool owned) const
{
    return PlistValue(isNull() ? nullptr : plist_copy(m_holder->node), owned);
}

// The view never owns its node; it pins the root owner. When `tree` is itself a view that pins an
// owner, that owner is reused, so a view of a view pins the real owner and not a non-owning middle
// holder. For batch = msg.arrayItem(2).keepingTreeOf(msg), batch pins msg's holder.
PlistValue PlistValue::keepingTreeOf(const PlistValue &tree) const
{
    PlistValue view(m_holder->node, false);
    view.m_holder->tree = tree.m_holder->tree ? tree.m_holder->tree : tree.m_holder;
    return view;
}

bool PlistValue::keepsNodeAlive() const
{
    return m_holder->owned || (m_holder->tree && m_holder->tree->owned);
}

bool PlistValue::isNull() const
{
    return m_holder->node == nullptr;
}

bool PlistValue::is(plist_type type) const
{
    return !isNull() && plist_get_node_type(m_holder->node) == type;
}

namespace {

// Read in place: a pull reads hundreds of thousands of strings, a copy each would add up.
QString stringOf(plist_t node)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return {};
    uint64_t length = 0;
    const char *text = plist_get_string_ptr(node, &length);
    // Up to the first zero byte, as the library's own copy would end.
    return text ? QString::fromUtf8(text, qsizetype(qstrnlen(text, size_t(length)))) : QString();
}

} // namespace

QString PlistValue::toString() const
{
    return stringOf(m_holder->node);
}

QString PlistValue::textOf(const char *key) const
{
    return isDict() ? stringOf(plist_dict_get_item(m_holder->node, key)) : QString();
}

bool PlistValue::contains(const char *key) const
{
    return isDict() && plist_dict_get_item(m_holder->node, key) != nullptr;
}

QByteArray PlistValue::toByteArray() const
{
    if (!isData())
        return {};
    uint64_t length = 0;
    const char *bytes = plist_get_data_ptr(m_holder->node, &length);
    return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
}

QDateTime PlistValue::toDateTime() const
{
    if (!isDate())
        return {};
    int32_t seconds = 0;
    int32_t microseconds = 0;
    plist_get_date_val(m_holder->node, &seconds, &microseconds);
    // Property-list dates count from 2001-01-01 00:00:00 UTC.
    static constexpr qint64 kEpoch2001Ms = 978307200000LL;
    // Seconds 1 and microseconds 500000 give 1500 ms, that is 978307201500 ms since 1970;
    // sub-millisecond parts are dropped by the integer division.
    const qint64 offsetMs = qint64(seconds) * 1000 + microseconds / 1000;
    return QDateTime::fromMSecsSinceEpoch(kEpoch2001Ms + offsetMs).toLocalTime();
}

quint64 PlistValue::toUInt() const
{
    if (!isUInt())
        return 0;
    uint64_t value = 0;
    plist_get_uint_val(m_holder->node, &value);
    return value;
}

QMap<QString, PlistValue> PlistValue::toMap() const
{
    return entries(true);
}

QMap<QString, PlistValue> PlistValue::toViewMap() const
{
    return entries(false);
}

// Walks the dictionary with the library's iterator. Each key and the iterator itself are allocated
// by the library and freed here with std::free. copies chooses owning deep copies or non-owning
// views.
QMap<QString, PlistValue> PlistValue::entries(bool copies) const
{
    QMap<QString, PlistValue> map;
    if (!isDict())
        return map;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(m_holder->node, &it);
    for (;;) {
        char *key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(m_holder->node, it, &key, &value);
        // A null key marks the end of the entries.
        if (!key)
            break;
        map.insert(QString::fromUtf8(key), copies ? PlistValue(plist_copy(value), true) : PlistValue(value, false));
        std::free(key);
    }
    std::free(it);
    return map;
}

quint32 PlistValue::dictSize() const
{
    return isDict() ? plist_dict_get_size(m_holder->node) : 0;
}

PlistValue PlistValue::item(const QString &key) const
{
    if (!isDict())
        return null(false);
    // A missing key yields a null non-owning view, which reads as empty.
    return PlistValue(plist_dict_get_item(m_holder->node, key.toUtf8().constData()), false);
}

PlistValue PlistValue::item(const char *key) const
{
    if (!isDict())
        return null(false);
    return PlistValue(plist_dict_get_item(m_holder->node, key), false);
}

PlistValue PlistValue::arrayItem(quint32 index) const
{
    // An out-of-range index returns a null view without calling the library.
    if (!isArray() || index >= arraySize())
        return null(false);
    return PlistValue(plist_array_get_item(m_holder->node, index), false);
}

quint32 PlistValue::arraySize() const
{
    return isArray() ? plist_array_get_size(m_holder->node) : 0;
}

PlistValue &PlistValue::setItem(const QString &key, const PlistValue &value)
{
    // A node can live in one tree only: refuse one that a tree already holds (or none).
    if (!isDict() || value.isNull() || !value.m_holder->owned || value.m_holder == m_holder)
        return *this;
    // Cleared first so that neither this value nor any copy of it frees the node, now that the
    // container's tree does.
    value.m_holder->owned = false;
    // Replaces (and frees) an entry already under the key.
    plist_dict_set_item(m_holder->node, key.toUtf8().constData(), value.m_holder->node);
    return *this;
}

PlistValue &PlistValue::append(const PlistValue &value)
{
    // The same rules as setItem, including refusing to append a value to itself.
    if (!isArray() || value.isNull() || !value.m_holder->owned || value.m_holder == m_holder)
        return *this;
    value.m_holder->owned = false;
    plist_array_append_item(m_holder->node, value.m_holder->node);
    return *this;
}

plist_t PlistValue::node() const
{
    return m_holder->node;
}

plist_t *PlistValue::nodeSlot()
{
    // The library writes the new root into the shared holder, so every copy sees it and it is
    // freed according to the holder's owned flag.
    return &m_holder->node;
}

bool PlistValue::owned() const
{
    return m_holder->owned;
}
