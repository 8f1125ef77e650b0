/*
 * Builds the JSON objects that scripts read for a contact. contact() walks the contact's entity
 * map, turns each type key into a name with typeName, and emits one array of entity() objects for
 * each named, non-empty type. entity() always carries id and srcId. For a photo it adds only the
 * picture's byte size and its photoHash. For other types it copies every value as a string under
 * its column key, and adds the displayed label when the type has a label table.
 */
#include "cli/ContactJson.h"

#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"

#include <QJsonArray>

QString ContactJson::typeName(pim::EntityType type)
{
    switch (type) {
    case pim::ENTITY_NAME:
        return QStringLiteral("name");
    case pim::ENTITY_PHOTO:
        return QStringLiteral("photo");
    case pim::ENTITY_PHONE:
        return QStringLiteral("phone");
    case pim::ENTITY_EMAIL:
        return QStringLiteral("email");
    case pim::ENTITY_NICKNAME:
        return QStringLiteral("nickname");
    case pim::ENTITY_EVENT:
        return QStringLiteral("event");
    case pim::ENTITY_GROUP:
        return QStringLiteral("group");
    case pim::ENTITY_IM:
        return QStringLiteral("im");
    case pim::ENTITY_NOTE:
        return QStringLiteral("note");
    case pim::ENTITY_ORGANIZATION:
        return QStringLiteral("organization");
    case pim::ENTITY_RELATION:
        return QStringLiteral("relation");
    case pim::ENTITY_POSTAL:
        return QStringLiteral("postal");
    case pim::ENTITY_WEBSITE:
        return QStringLiteral("website");
    // Codes outside the switch get an empty name, which contact() takes as the sign to leave that
    // type out of the output.
    default:
        return {};
    }
}

QJsonObject ContactJson::entity(pim::EntityType type, const Entity &entity)
{
    QJsonObject object{{QStringLiteral("id"), entity.id()}, {QStringLiteral("srcId"), entity.srcId()}};
    if (type == pim::ENTITY_PHOTO) {
        const QByteArray picture = entity.bytes(pim::photo::Bytes);
        object.insert(QStringLiteral("size"), picture.size());
        object.insert(QStringLiteral("hash"), photoHash(picture));
        return object;
    }
    // Every value goes out through QVariant::toString, so a numeric column such as a label code
    // appears as a JSON string ("2"), not as a number.
    const QMap<QString, QVariant> values = entity.values();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value().toString());
    if (!labelTableOf(type).isEmpty())
        object.insert(QStringLiteral("label"), displayedLabel(type, entity));
    return object;
}

QJsonObject ContactJson::contact(const Contact &contact)
{
    QJsonObject entities;
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        const QString name = typeName(it.key());
        // A type whose entity list is empty is skipped as well, so the entities object never holds
        // an empty array.
        if (name.isEmpty() || it.value().isEmpty())
            continue;
        QJsonArray list;
        for (const Entity &e : it.value())
            list.append(entity(it.key(), e));
        entities.insert(name, list);
    }
    return {{QStringLiteral("id"), contact.id()},
            {QStringLiteral("srcId"), contact.srcId()},
            {QStringLiteral("fullName"), contact.fullName()},
            {QStringLiteral("entities"), entities}};
}
