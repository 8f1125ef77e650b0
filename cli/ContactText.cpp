/*
 * Renders a contact as terminal text in two shapes. listLine gives one tab-separated record (id,
 * full name, primary phone) for line-based scripts. details gives one "Title: value" line per
 * entity, with entityTitle choosing the title and entityValue the text. primaryPhone picks the
 * phone that both the list line and primaryPhoneText use. Labelled values go through withLabel or
 * formatLabelledValue and read as "label:text"; types without a title are left out of details.
 */
#include "cli/ContactText.h"

#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"

#include <QStringList>

namespace {

// Label code that primaryPhone looks for first; each phone's Label value is compared with it as an
// integer.
constexpr int kMobileLabel = 2;

QString withLabel(pim::EntityType type, const Entity &entity, const QString &text)
{
    return QStringLiteral("%1:%2").arg(displayedLabel(type, entity), text);
}

// Turns tabs and both line-break characters into spaces, so a value cannot split a tab-separated
// record: "a\tb\nc" becomes "a b c".
QString oneLine(const QString &text)
{
    QString flat = text;
    flat.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return flat;
}

} // namespace

std::optional<Entity> ContactText::primaryPhone(const Contact &contact)
{
    const QList<Entity> phones = contact.entities(pim::ENTITY_PHONE);
    if (phones.isEmpty())
        return std::nullopt;
    // The first phone in list order whose label equals the mobile code wins; if no phone has it,
    // the first phone is used whatever its label.
    for (const Entity &phone : phones) {
        if (phone.value(pim::phone::Label).toInt() == kMobileLabel)
            return phone;
    }
    return phones.first();
}

QString ContactText::primaryPhoneText(const Contact &contact)
{
    const std::optional<Entity> phone = primaryPhone(contact);
    return phone ? formatLabelledValue(pim::ENTITY_PHONE, *phone) : QString();
}

QString ContactText::listLine(const Contact &contact)
{
    // Tabs and line breaks inside values would split a record for line-based scripts.
    return QStringLiteral("%1\t%2\t%3")
        .arg(QString::number(contact.id()), oneLine(contact.fullName()), oneLine(primaryPhoneText(contact)));
}

QString ContactText::entityTitle(pim::EntityType type)
{
    switch (type) {
    case pim::ENTITY_NAME:
        return QStringLiteral("Name");
    case pim::ENTITY_PHOTO:
        return QStringLiteral("Photo");
    case pim::ENTITY_PHONE:
        return QStringLiteral("Phone");
    case pim::ENTITY_EMAIL:
        return QStringLiteral("E-Mail");
    case pim::ENTITY_NICKNAME:
        return QStringLiteral("Nickname");
    case pim::ENTITY_EVENT:
        return QStringLiteral("Date");
    case pim::ENTITY_GROUP:
        return QStringLiteral("Group");
    case pim::ENTITY_IM:
        return QStringLiteral("IM");
    case pim::ENTITY_NOTE:
        return QStringLiteral("Note");
    case pim::ENTITY_ORGANIZATION:
        return QStringLiteral("Organization");
    case pim::ENTITY_RELATION:
        return QStringLiteral("Relationship");
    case pim::ENTITY_POSTAL:
        return QStringLiteral("Address");
    case pim::ENTITY_WEBSITE:
        return QStringLiteral("Website");
    default:
        return {};
    }
}

QString ContactText::entityValue(pim::EntityType type, const Entity &entity)
{
    switch (type) {
    case pim::ENTITY_NAME: {
        const QString formatted = formatFullName(entity);
        // When formatFullName yields nothing, the stored display-name column stands in.
        return formatted.isEmpty() ? entity.text(pim::name::Display) : formatted;
    }
    case pim::ENTITY_PHOTO: {
        const QByteArray picture = entity.bytes(pim::photo::Bytes);
        return QStringLiteral("%1 bytes, hash %2").arg(QString::number(picture.size()), photoHash(picture));
    }
    case pim::ENTITY_NICKNAME:
        return entity.text(pim::nickname::Name);
    case pim::ENTITY_NOTE:
        return entity.text(pim::note::Text);
    case pim::ENTITY_GROUP:
        return entity.text(pim::group::Name);
    case pim::ENTITY_ORGANIZATION: {
        QStringList parts;
        // Empty parts are dropped, so no stray separators appear: company "ACME" and department
        // "Sales" with no title give "ACME, Sales", then the label is put in front.
        for (int column : {pim::organization::Company, pim::organization::Title, pim::organization::Department}) {
            if (!entity.text(column).isEmpty())
                parts.append(entity.text(column));
        }
        return withLabel(type, entity, parts.join(QStringLiteral(", ")));
    }
    case pim::ENTITY_POSTAL: {
        // The parts are the truth; data1 is only a copy made when the address was stored.
        const QString formatted = formatAddress(entity);
        return withLabel(type, entity, formatted.isEmpty() ? entity.text(pim::postal::Formatted) : formatted);
    }
    // The remaining types, phone and email among them, use the shared "label:value" form.
    default:
        return formatLabelledValue(type, entity);
    }
}

QString ContactText::details(const Contact &contact)
{
    QString text = QStringLiteral("Id: %1\nFull name: %2\n").arg(QString::number(contact.id()), contact.fullName());
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        const QString title = entityTitle(it.key());
        if (title.isEmpty())
            continue;
        // Continuation lines get as many spaces as the title plus ": ", so a multi-line value
        // lines up under its first line; for "Note" the indent is six spaces.
        const QString indent(title.size() + 2, u' ');
        for (const Entity &entity : it.value()) {
            QString value = entityValue(it.key(), entity);
            value.replace(u'\n', u'\n' + indent);
            text += title + QStringLiteral(": ") + value + u'\n';
        }
    }
    return text;
}
