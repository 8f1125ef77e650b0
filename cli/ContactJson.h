#pragma once

#include "core/model/EntityType.h"

#include <QJsonObject>
#include <QString>

class Contact;
class Entity;

// JSON for scripts: entity values under their column keys ("data1" ...), photos as size and
// hash (pictures would swamp the output).
class ContactJson final
{
public:
    // "phone", "email", ...; empty for codes that are not entity types.
    [[nodiscard]] static QString typeName(pim::EntityType type);
    [[nodiscard]] static QJsonObject entity(pim::EntityType type, const Entity &entity);
    // id, srcId, fullName and entities by type name.
    [[nodiscard]] static QJsonObject contact(const Contact &contact);
};
