#pragma once

#include <array>
#include <optional>

namespace pim {

// Stored in column `type` of table `data`; the numbers are part of every database file.
enum class EntityType : int {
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
using enum EntityType;

// The stored code of a type.
[[nodiscard]] constexpr int code(EntityType type)
{
    return static_cast<int>(type);
}

// Codes of the first and the last type; a table indexed by code has ENTITY_TYPE_LAST + 1 rows.
inline constexpr int ENTITY_TYPE_FIRST = code(ENTITY_NAME);
inline constexpr int ENTITY_TYPE_LAST = code(ENTITY_WEBSITE);

[[nodiscard]] constexpr bool isEntityType(int code)
{
    return code >= ENTITY_TYPE_FIRST && code <= ENTITY_TYPE_LAST;
}

// The type of a code read from outside (a database row, a device record, a file); nothing for
// a code that is not an entity type.
[[nodiscard]] constexpr std::optional<EntityType> entityTypeOf(int code)
{
    if (!isEntityType(code))
        return std::nullopt;
    return static_cast<EntityType>(code);
}

// Every type, by ascending code.
inline constexpr std::array<EntityType, ENTITY_TYPE_LAST> allEntityTypes = {
    ENTITY_NAME,     ENTITY_PHOTO,  ENTITY_PHONE,   ENTITY_EMAIL, ENTITY_NICKNAME,
    ENTITY_EVENT,    ENTITY_GROUP,  ENTITY_IM,      ENTITY_NOTE,  ENTITY_ORGANIZATION,
    ENTITY_RELATION, ENTITY_POSTAL, ENTITY_WEBSITE,
};

} // namespace pim
