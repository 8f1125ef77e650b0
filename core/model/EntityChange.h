#pragma once

#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QList>

// What happened to one entity of a contact in an edit.
enum ChangeAction : int {
    ACTION_ADDED = 1,
    ACTION_UPDATED = 2,
    ACTION_DELETED = 3,
};

// One change of one entity; an edit is an ordered list of them. The entity is a copy: for an
// addition as stored (the store writes the new id into it), for an update the new values with
// the stored id and srcId, for a deletion the stored entity as it was.
struct EntityChange
{
    pim::EntityType type = pim::ENTITY_NAME;
    ChangeAction action = ACTION_ADDED;
    Entity entity;
};

using EntityChangeList = QList<EntityChange>;
