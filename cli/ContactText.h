#pragma once

#include "core/model/EntityType.h"

#include <QString>

#include <optional>

class Contact;
class Entity;

// Plain-text forms of a contact for the terminal.
class ContactText final
{
public:
    // The phone the contact list shows: the first Mobile one, else the first phone.
    [[nodiscard]] static std::optional<Entity> primaryPhone(const Contact &contact);
    // "label:number" of primaryPhone, empty without a phone.
    [[nodiscard]] static QString primaryPhoneText(const Contact &contact);
    // One tab-separated line: id, full name, primary phone.
    [[nodiscard]] static QString listLine(const Contact &contact);
    // Every entity, one "Title: value" block each; continuation lines are indented.
    [[nodiscard]] static QString details(const Contact &contact);
    // The title and value text of one entity, e.g. {"Phone", "Mobile:555"}.
    [[nodiscard]] static QString entityTitle(pim::EntityType type);
    [[nodiscard]] static QString entityValue(pim::EntityType type, const Entity &entity);
};
