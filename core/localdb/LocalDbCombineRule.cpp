#include "core/localdb/LocalDbCombineRule.h"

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
        list.append(QStringLiteral("data%1").arg(c));
    return list;
}

// Indexed by entity type; rows 0 and 1 (name) stay empty: names are never merged.
const std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> &table()
{
    static const std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> t = [] {
        std::array<KeyRow, pim::ENTITY_TYPE_LAST + 1> r;
        const QStringList d1 = keys({1});
        const QStringList labelled = keys({1, 2, 3});
        r[pim::code(pim::ENTITY_PHOTO)] = {keys({4}), keys({4}), keys({4}), keys({4, 15}), true};
        r[pim::code(pim::ENTITY_PHONE)] = {d1, d1, labelled, labelled, false};
        r[pim::code(pim::ENTITY_EMAIL)] = {d1, d1, labelled, labelled, false};
        r[pim::code(pim::ENTITY_NICKNAME)] = {d1, d1, d1, d1, true};
        r[pim::code(pim::ENTITY_EVENT)] = {d1, d1, labelled, labelled, false};
        r[pim::code(pim::ENTITY_GROUP)] = {d1, d1, d1, keys({1, 2}), true};
        r[pim::code(pim::ENTITY_IM)] = {d1, keys({1, 5, 6}), keys({1, 5, 6, 2, 3}), keys({1, 5, 6, 2, 3}), false};
        r[pim::code(pim::ENTITY_NOTE)] = {d1, d1, d1, d1, false};
        const QStringList org = keys({1, 5, 4});
        r[pim::code(pim::ENTITY_ORGANIZATION)] = {org, org, org, org, true};
        r[pim::code(pim::ENTITY_RELATION)] = {d1, d1, labelled, labelled, false};
        r[pim::code(pim::ENTITY_POSTAL)] = {d1, d1, keys({10, 11, 8, 7, 4, 9, 2, 3}),
                                 keys({1, 10, 11, 8, 7, 4, 9, 2, 3}), false};
        r[pim::code(pim::ENTITY_WEBSITE)] = {d1, d1, labelled, labelled, false};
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
