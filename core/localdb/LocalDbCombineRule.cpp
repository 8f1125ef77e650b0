#include "core/localdb/LocalDbCombineRule.h"

#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <array>

namespace {

struct KeyRow
{
    QStringList empty;
    QStringList identity;
    QStringList compare;
    QStringList merge;
    bool single = false;
};

QStringList keys(std::initializer_list<int> columns)
{
    QStringList list;
    for (int c : columns)
        list.append(Entity::keyOfColumn(c));
    return list;
}

// Indexed by entity type; rows 0 and 1 (name) stay empty: names are never merged.
const std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> &table()
{
    static const std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> t = [] {
        std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> r;
        using namespace pim;
        // Labelled types: the value identifies, value and label count as an edit and are merged.
        const auto labelledRow = [](int value) {
            const QStringList all = keys({value, labelled::Label, labelled::CustomLabel});
            return KeyRow{keys({value}), keys({value}), all, all, false};
        };
        const QStringList hash = keys({photo::Hash});
        r[code(ENTITY_PHOTO)] = {hash, hash, hash, keys({photo::Hash, photo::Bytes}), true};
        r[code(ENTITY_PHONE)] = labelledRow(phone::Number);
        r[code(ENTITY_EMAIL)] = labelledRow(email::Address);
        // A nickname and an organization are identified by their values, but their label (the
        // phone keeps both) is compared and merged like any other label: otherwise a merge would
        // store them without it and the label would be lost on every copy and transfer.
        const QStringList nick = keys({nickname::Name});
        const QStringList nickAll = keys({nickname::Name, nickname::Label, nickname::CustomLabel});
        r[code(ENTITY_NICKNAME)] = {nick, nick, nickAll, nickAll, true};
        r[code(ENTITY_EVENT)] = labelledRow(event::Date);
        const QStringList groupId = keys({group::RowId});
        r[code(ENTITY_GROUP)] = {groupId, groupId, groupId, keys({group::RowId, group::Name}), true};
        const QStringList imAll = keys({im::Handle, im::Protocol, im::CustomProtocol, im::Label, im::CustomLabel});
        r[code(ENTITY_IM)]
            = {keys({im::Handle}), keys({im::Handle, im::Protocol, im::CustomProtocol}), imAll, imAll, false};
        const QStringList text = keys({note::Text});
        r[code(ENTITY_NOTE)] = {text, text, text, text, false};
        // Columns kept as received are merged too: a merge that left them out would store an
        // organization or an address without them, and every copy of a copy would lose more.
        const QStringList org = keys({organization::Company, organization::Department, organization::Title});
        const QStringList orgAll = org + keys({organization::Label, organization::CustomLabel});
        const QStringList orgMerge
            = orgAll + keys({organization::JobDescription, organization::Symbol, organization::OfficeLocation});
        r[code(ENTITY_ORGANIZATION)] = {org, org, orgAll, orgMerge, true};
        r[code(ENTITY_RELATION)] = labelledRow(relation::Name);
        const QStringList formatted = keys({postal::Formatted});
        const std::initializer_list<int> parts
            = {postal::Country, postal::CountryCode, postal::Region, postal::City,
               postal::Street,  postal::Postcode,    postal::Label,  postal::CustomLabel};
        QStringList postalMerge = formatted;
        postalMerge += keys(parts);
        postalMerge += keys({postal::PoBox, postal::Neighborhood});
        r[code(ENTITY_POSTAL)] = {formatted, formatted, keys(parts), postalMerge, false};
        r[code(ENTITY_WEBSITE)] = labelledRow(website::Url);
        return r;
    }();
    return t;
}

const KeyRow &row(pim::EntityType type)
{
    static const KeyRow none;
    return pim::isEntityType(pim::code(type)) ? table()[pim::code(type)] : none;
}

} // namespace

QStringList LocalDbCombineRule::emptyKeys(pim::EntityType type) const
{
    return row(type).empty;
}

QStringList LocalDbCombineRule::identityKeys(pim::EntityType type) const
{
    return row(type).identity;
}

QStringList LocalDbCombineRule::compareKeys(pim::EntityType type) const
{
    return row(type).compare;
}

QStringList LocalDbCombineRule::mergeKeys(pim::EntityType type, bool &single) const
{
    single = row(type).single;
    return row(type).merge;
}
