/*
 * Turns batches of iPhone sync records, each a dictionary keyed by record id, into rows of the
 * local contact database. A person record becomes a contact with a name entity and, where present,
 * nickname, organization, birthday, photo and note entities. Every other known kind becomes one
 * labelled entity for each parent it names. An item that names a person not yet seen waits in
 * m_pendingByParent until that person arrives. Both maps persist across calls, so one handler must
 * serve a whole pull.
 */
#include "ios/IOSSyncContactHandler.h"

#include "core/localdb/LocalDb.h"
#include "core/log/LogCategories.h"
#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <algorithm>
#include <iterator>

namespace {

// A record dictionary, looked into where it lies in the batch.
using Record = PlistValue;
using WordCodes = QHash<QString, int>;

// Keys as UTF-8, as the plist library looks them up.
const char *const kKindKey = "com.apple.syncservices.RecordEntityName";
// Records whose kind is neither this nor a key of itemKinds() are skipped by handleRecords.
const QString kPersonKind = QStringLiteral("com.apple.contacts.Contact");

// How one item kind is stored: its entity type, the record key that holds its value (none for
// addresses, whose parts fill several columns), and the type words of the phone with the label
// code stored for each.
struct ItemKind
{
    pim::EntityType type;
    const char *valueKey;
    WordCodes labels;
};

// Keyed by record entity name. Type words are matched exactly, and a word not listed for its kind
// leaves the Label column unset.
const QHash<QString, ItemKind> &itemKinds()
{
    static const QHash<QString, ItemKind> kinds{
        {QStringLiteral("com.apple.contacts.Phone Number"),
         {pim::ENTITY_PHONE, "value",
          {{QStringLiteral("other"), 0}, {QStringLiteral("mobile"), 2}, {QStringLiteral("home fax"), 5},
           {QStringLiteral("work"), 3}, {QStringLiteral("work fax"), 4}, {QStringLiteral("pager"), 6},
           {QStringLiteral("home"), 1}, {QStringLiteral("main"), 12}}}},
        {QStringLiteral("com.apple.contacts.Email Address"),
         {pim::ENTITY_EMAIL, "value",
          {{QStringLiteral("other"), 0}, {QStringLiteral("work"), 2}, {QStringLiteral("home"), 1}}}},
        {QStringLiteral("com.apple.contacts.Street Address"),
         {pim::ENTITY_POSTAL, nullptr,
          {{QStringLiteral("work"), 2}, {QStringLiteral("home"), 1}, {QStringLiteral("other"), 0}}}},
        {QStringLiteral("com.apple.contacts.Date"),
         {pim::ENTITY_EVENT, "value", {{QStringLiteral("anniversary"), 1}, {QStringLiteral("other"), 0}}}},
        {QStringLiteral("com.apple.contacts.IM"),
         {pim::ENTITY_IM, "user",
          {{QStringLiteral("home"), 1}, {QStringLiteral("work"), 2}, {QStringLiteral("other"), 0}}}},
        {QStringLiteral("com.apple.contacts.URL"),
         {pim::ENTITY_WEBSITE, "value",
          {{QStringLiteral("work"), 5}, {QStringLiteral("home"), 4}, {QStringLiteral("home page"), 1},
           {QStringLiteral("other"), 0}}}},
        {QStringLiteral("com.apple.contacts.Related Name"),
         {pim::ENTITY_RELATION, "value",
          {{QStringLiteral("assistant"), 1}, {QStringLiteral("mother"), 8}, {QStringLiteral("father"), 5},
           {QStringLiteral("friend"), 6}, {QStringLiteral("parent"), 9}, {QStringLiteral("partner"), 10},
           {QStringLiteral("child"), 3}, {QStringLiteral("manager"), 7}, {QStringLiteral("brother"), 2},
           {QStringLiteral("sister"), 13}, {QStringLiteral("spouse"), 14}, {QStringLiteral("other"), 0}}}},
    };
    return kinds;
}

// Service names of IM records mapped to the stored protocol code. The QString lookup is
// case-sensitive, so "MSN" matches nothing.
const WordCodes &imProtocols()
{
    static const WordCodes codes{{QStringLiteral("msn"), 2},       {QStringLiteral("yahoo"), 3},
                                 {QStringLiteral("skype"), 4},     {QStringLiteral("aim"), 1},
                                 {QStringLiteral("gadugadu"), 10}, {QStringLiteral("qq"), 5},
                                 {QStringLiteral("facebook"), 11}, {QStringLiteral("jabber"), 8},
                                 {QStringLiteral("googletalk"), 6}, {QStringLiteral("icq"), 7}};
    return codes;
}

PlistValue field(const Record &record, const char *key)
{
    return record.item(key);
}

QString text(const Record &record, const char *key)
{
    return record.textOf(key);
}

// Present whatever its value.
bool has(const Record &record, const char *key)
{
    return record.contains(key);
}

// A record key and the entity column its text goes to.
struct KeyColumn
{
    const char *key;
    int column;
};

// In column order, so that the entity's values are appended rather than inserted.
constexpr KeyColumn kNameFields[] = {
    {"first name", pim::name::First},        {"last name", pim::name::Last},
    {"middle name", pim::name::Middle},      {"title", pim::name::Prefix},
    {"suffix", pim::name::Suffix},           {"first name yomi", pim::name::PhoneticFirst},
    {"last name yomi", pim::name::PhoneticLast}};
constexpr KeyColumn kOrganizationFields[] = {{"company name", pim::organization::Company},
                                             {"job title", pim::organization::Title},
                                             {"department", pim::organization::Department}};
constexpr KeyColumn kAddressFields[] = {{"street", pim::postal::Street},       {"city", pim::postal::City},
                                        {"state", pim::postal::Region},        {"postal code", pim::postal::Postcode},
                                        {"country", pim::postal::Country},     {"country code", pim::postal::CountryCode}};

// Every listed column is set, to empty text for a missing key.
template <std::size_t N>
void setFields(Entity &entity, const Record &record, const KeyColumn (&fields)[N])
{
    for (const auto &[key, column] : fields)
        entity.setValue(column, text(record, key));
}

template <std::size_t N>
bool hasAny(const Record &record, const KeyColumn (&fields)[N])
{
    // True as soon as one key is present, even with an empty value, so a lone empty "department"
    // still writes an organization row.
    return std::any_of(std::begin(fields), std::end(fields),
                       [&record](const KeyColumn &field) { return has(record, field.key); });
}

// ISO 8601 to the second, local time, no zone; empty for a value that is not a date.
QString dateText(const PlistValue &value)
{
    // Anything that does not convert to a valid date gives empty text, which callers treat as no
    // date.
    const QDateTime when = value.toDateTime();
    // left(19) keeps "yyyy-MM-ddTHH:mm:ss", for example "1990-05-17T00:00:00", and cuts off any
    // zone suffix the ISO form appends.
    return when.isValid() ? when.toString(Qt::ISODate).left(19) : QString();
}

} // namespace

IOSSyncContactHandler::IOSSyncContactHandler(LocalDb *db)
    : m_db(db)
{
}

void IOSSyncContactHandler::handleRecords(PlistValue records)
{
    if (!records.isDict())
        return;
    // Views, not copies: a batch may carry many photos, and it lives until this returns.
    const QMap<QString, PlistValue> byId = records.toViewMap();
    // QMap iterates in key order, so records are handled in record-id order and not in the order
    // they were sent. An item can therefore come before its person, and the pending map covers
    // that case.
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        const Record &record = it.value();
        if (!record.isDict())
            continue;
        const QString kind = field(record, kKindKey).toString();
        if (kind == kPersonKind)
            handlePerson(it.key(), record);
        else if (itemKinds().contains(kind))
            handleItem(it.key(), kind, record);
    }
}

void IOSSyncContactHandler::handlePerson(const QString &recordId, const Record &record)
{
    // contact.id() is read only after insertContact below, which supplies it. Every entity keeps
    // the record id.
    Entity name(0, recordId);
    // Seven name columns plus Display make eight.
    name.reserve(8);
    setFields(name, record, kNameFields);
    // Formatted from the seven parts before Display is set. The same text also names the contact
    // row.
    const QString fullName = formatFullName(name);
    name.setValue(pim::name::Display, fullName);

    Contact contact(0, recordId, fullName);
    m_db->insertContact(contact);
    qCDebug(lcIos, "IOS Sync, cid:%lld => %s", static_cast<long long>(contact.id()), qUtf8Printable(contact.fullName()));
    // Recorded before the entities, so later items of this pull that name recordId are stored at
    // once instead of held.
    m_contactIdByRecordId.insert(recordId, contact.id());
    m_db->insertEntity(contact.id(), pim::ENTITY_NAME, name);

    // Presence alone decides: a nickname key with an empty value still stores a row.
    if (has(record, "nickname")) {
        Entity nickname(0, recordId);
        nickname.setValue(pim::nickname::Name, text(record, "nickname"));
        nickname.setValue(pim::nickname::Label, QStringLiteral("1"));
        m_db->insertEntity(contact.id(), pim::ENTITY_NICKNAME, nickname);
    }
    if (hasAny(record, kOrganizationFields)) {
        Entity organization(0, recordId);
        organization.setValue(pim::organization::Label, QStringLiteral("1"));
        setFields(organization, record, kOrganizationFields);
        m_db->insertEntity(contact.id(), pim::ENTITY_ORGANIZATION, organization);
    }
    // A birthday or picture of the wrong type would only store an empty row.
    if (const QString birthday = dateText(record.item("birthday")); !birthday.isEmpty()) {
        Entity event(0, recordId);
        event.setValue(pim::event::Date, birthday);
        event.setValue(pim::event::Label, QStringLiteral("3"));
        m_db->insertEntity(contact.id(), pim::ENTITY_EVENT, event);
    }
    if (const QByteArray picture = record.item("image").toByteArray(); !picture.isEmpty()) {
        Entity photo(0, recordId);
        photo.setValue(pim::photo::Bytes, picture);
        m_db->insertEntity(contact.id(), pim::ENTITY_PHOTO, photo);
    }
    if (has(record, "notes")) {
        Entity note(0, recordId);
        note.setValue(pim::note::Text, text(record, "notes"));
        m_db->insertEntity(contact.id(), pim::ENTITY_NOTE, note);
    }

    // Items that named this person before it arrived.
    const auto pending = m_pendingByParent.take(recordId);
    // take() removes the list, so held items are stored only once. Each stored item lowers
    // m_pendingItemCount by one, which leaves at the end the count of items whose person never
    // came.
    for (const auto &[type, item] : pending) {
        storeItem(contact.id(), type, item);
        --m_pendingItemCount;
    }
}

void IOSSyncContactHandler::handleItem(const QString &recordId, const QString &kind, const Record &record)
{
    // handleRecords has checked that kind is a key, so this lookup always finds an entry.
    const ItemKind &info = itemKinds()[kind];
    Entity item(0, recordId);
    // The six address parts are set first, then CustomLabel, and then Formatted is built from the
    // parts already in the entity.
    if (info.type == pim::ENTITY_POSTAL) {
        setFields(item, record, kAddressFields);
        item.setValue(pim::postal::CustomLabel, text(record, "label"));
        item.setValue(pim::postal::Formatted, formatAddress(item));
    } else {
        const PlistValue value = field(record, info.valueKey);
        // Event dates go through dateText. Every other kind stores the value as text, for example
        // the number of a phone record or the "user" field of an IM record.
        item.setValue(pim::labelled::Value, info.type == pim::ENTITY_EVENT ? dateText(value) : value.toString());
        item.setValue(pim::labelled::CustomLabel, text(record, "label"));
    }
    // A type word outside the kind's table, such as "car" for a phone number, leaves Label unset.
    // CustomLabel still holds the record's "label" text.
    if (const auto word = info.labels.constFind(text(record, "type")); word != info.labels.cend())
        item.setValue(pim::labelled::Label, QString::number(*word));
    if (info.type == pim::ENTITY_IM) {
        if (const auto service = imProtocols().constFind(text(record, "service")); service != imProtocols().cend())
            item.setValue(pim::im::Protocol, QString::number(*service));
    }

    const PlistValue parents = record.item("contact");
    // One item may name several people and is stored once for each parent id: a "contact" array of
    // two ids gives two rows. Empty ids are skipped.
    for (quint32 i = 0; i < parents.arraySize(); ++i) {
        const QString parent = parents.arrayItem(i).toString();
        if (parent.isEmpty())
            continue;
        // value() returns 0 for a parent not yet mapped, and such an item is held under that
        // parent's id with its entity already built.
        if (const qint64 contactId = m_contactIdByRecordId.value(parent, 0); contactId != 0) {
            storeItem(contactId, info.type, item);
        } else {
            // The phone numbers its records freely: the person may still come later in this pull.
            m_pendingByParent[parent].append({info.type, item});
            ++m_pendingItemCount;
        }
    }
}

void IOSSyncContactHandler::storeItem(qint64 contactId, pim::EntityType type, const Entity &item)
{
    // A copy is passed, so whatever insertEntity does to its argument leaves the shared item
    // unchanged for its other parents and the pending list.
    Entity row = item;
    m_db->insertEntity(contactId, type, row);
}
