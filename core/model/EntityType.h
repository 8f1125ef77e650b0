#pragma once

namespace pim {

// Stored in column `type` of table `data`; the numbers are part of every database file.
enum EntityType : int {
    ENTITY_NAME = 1,
    ENTITY_PHOTO = 2,
    ENTITY_PHONE = 3,
    ENTITY_EMAIL = 4,
    ENTITY_NICKNAME = 5,
    ENTITY_EVENT = 6,
    ENTITY_GROUP = 7,
    ENTITY_IM = 8,
    ENTITY_NOTE = 9,
    ENTITY_ORGANIZATION = 10,
    ENTITY_RELATION = 11,
    ENTITY_POSTAL = 12,
    ENTITY_WEBSITE = 13,
};

constexpr int ENTITY_TYPE_FIRST = ENTITY_NAME;
constexpr int ENTITY_TYPE_LAST = ENTITY_WEBSITE;

[[nodiscard]] constexpr bool isEntityType(int type)
{
    return type >= ENTITY_TYPE_FIRST && type <= ENTITY_TYPE_LAST;
}

} // namespace pim
