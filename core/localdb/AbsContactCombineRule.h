#pragma once

#include "core/model/EntityType.h"

#include <QStringList>

class Entity;

// Per entity type: which keys make an entity empty, identify it, count as an edit, and are
// copied by a merge. Rules are stateless and may be used from any thread.
class AbsContactCombineRule
{
public:
    virtual ~AbsContactCombineRule() = default;

    [[nodiscard]] virtual QStringList emptyKeys(pim::EntityType type) const = 0;
    [[nodiscard]] virtual QStringList identityKeys(pim::EntityType type) const = 0;
    [[nodiscard]] virtual QStringList compareKeys(pim::EntityType type) const = 0;
    // single is set on every call: true when a contact keeps at most one entity of the type.
    [[nodiscard]] virtual QStringList mergeKeys(pim::EntityType type, bool &single) const = 0;
};

// Merges one incoming entity into the stored entities of its type. out arrives default; on
// true it holds what must be written (insert when its id is 0, else update).
[[nodiscard]] bool mergeEntityIntoList(const AbsContactCombineRule &rule, pim::EntityType type,
                                       QList<Entity> &stored, const Entity &incoming, Entity &out);
