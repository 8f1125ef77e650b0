/*
 * Turns an entity's stored columns into text: a full name from the name parts, a postal address
 * from its parts, a content hash and format tag for picture bytes, and a sort rank for phones.
 * nameUnnamedContact fills in a missing full name from the first non-blank nickname, company,
 * e-mail or phone. The functions keep no state. phoneLessThan builds on phoneSortOrder, and the
 * entity overload of photoHash builds on the byte overload.
 */
#include "core/model/ContactFormat.h"

#include "core/model/Contact.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QCryptographicHash>

#include <iterator>

QString formatFullName(const Entity &name)
{
    // Every import and phone read calls this per contact: one buffer, no temporaries.
    const QString parts[] = {name.text(pim::name::Prefix), name.text(pim::name::First), name.text(pim::name::Middle),
                             name.text(pim::name::Last), name.text(pim::name::Suffix)};
    // Each part counts one extra character for its separator, so the reserve covers the longest
    // possible result. For example "Dr", "Ann", "", "Lee", "" reserves 12 and yields the 10
    // characters "Dr Ann Lee".
    qsizetype size = 0;
    for (const QString &part : parts)
        size += part.size() + 1;
    QString result;
    result.reserve(size);
    // The prefix is appended even when empty, so a name without one starts with a space, as in "
    // Ann Lee"; the final trimmed() removes it.
    result += parts[0];
    for (qsizetype i = 1; i < qsizetype(std::size(parts)); ++i) {
        if (!parts[i].isEmpty()) {
            result += QLatin1Char(' ');
            result += parts[i];
        }
    }
    return std::move(result).trimmed();
}

void nameUnnamedContact(Contact &contact)
{
    // A name made only of blanks counts as missing.
    if (!contact.fullName().trimmed().isEmpty())
        return;
    // Phones write a card for a bare number or company; the name is what a user would look for.
    const std::pair<pim::EntityType, int> fallbacks[] = {{pim::ENTITY_NICKNAME, pim::nickname::Name},
                                             {pim::ENTITY_ORGANIZATION, pim::organization::Company},
                                             {pim::ENTITY_EMAIL, pim::email::Address},
                                             {pim::ENTITY_PHONE, pim::phone::Number}};
    // The table's order is the order of preference, and every entity of one type is tried before
    // the next type. So a second nickname wins over any company. The first non-blank value ends
    // the search; when none is found, the name is left unchanged.
    for (const auto &[type, column] : fallbacks) {
        for (const Entity &entity : contact.entities(type)) {
            const QString text = entity.text(column).trimmed();
            if (!text.isEmpty()) {
                contact.setFullName(text);
                return;
            }
        }
    }
}

QString formatAddress(const Entity &postal)
{
    const QString street = postal.text(pim::postal::Street);
    const QString city = postal.text(pim::postal::City);
    const QString region = postal.text(pim::postal::Region);
    const QString postcode = postal.text(pim::postal::Postcode);
    const QString country = postal.text(pim::postal::Country);

    QString result;
    // The extra 5 covers the most separators the code can add: two newlines, one comma and two
    // spaces.
    result.reserve(street.size() + city.size() + region.size() + postcode.size() + country.size() + 5);
    result += street;
    // The middle line is written only when there is a city or region, so a postcode appears only
    // on such a line. Example: "1 Main St", "Springfield", "IL", "62701", "USA" gives "1 Main
    // St\nSpringfield, IL 62701\nUSA".
    if (!city.isEmpty() || !region.isEmpty()) {
        result += QLatin1Char('\n');
        if (!city.isEmpty()) {
            result += city;
            // The comma goes after the city only when a region or postcode follows it.
            if (!region.isEmpty() || !postcode.isEmpty())
                result += QLatin1Char(',');
        }
        if (!region.isEmpty()) {
            result += QLatin1Char(' ');
            result += region;
        }
        if (!postcode.isEmpty()) {
            result += QLatin1Char(' ');
            result += postcode;
        }
    }
    if (!country.isEmpty()) {
        result += QLatin1Char('\n');
        result += country;
    }
    // Trimming removes the leading newline left when the street is empty.
    return std::move(result).trimmed();
}

QString photoHash(const QByteArray &pictureBytes)
{
    // MD5 gives 16 bytes, which base64 turns into 24 characters. Equal bytes always give equal
    // strings.
    return QString::fromLatin1(
        QCryptographicHash::hash(pictureBytes, QCryptographicHash::Md5).toBase64());
}

QByteArray photoFormat(const QByteArray &pictureBytes)
{
    // Each test compares the leading bytes with one format's signature. Empty or shorter input
    // matches none and gets the empty result.
    if (pictureBytes.startsWith("\xFF\xD8\xFF"))
        return QByteArrayLiteral("JPEG");
    if (pictureBytes.startsWith("\x89PNG\r\n\x1A\n"))
        return QByteArrayLiteral("PNG");
    if (pictureBytes.startsWith("GIF8"))
        return QByteArrayLiteral("GIF");
    return {};
}

QString photoHash(const Entity &photo)
{
    return photoHash(photo.bytes(pim::photo::Bytes));
}

int phoneSortOrder(const Entity &phone)
{
    // An absent label reads as 0 and lands in the default. In phoneLabels, codes 2, 12, 1 and 3
    // are Mobile, Main, Home and Work. Every other code ties at 100.
    switch (phone.value(pim::phone::Label).toInt()) {
    case 2:
        return 10;
    case 12:
        return 20;
    case 1:
        return 30;
    case 3:
        return 40;
    default:
        return 100;
    }
}

bool phoneLessThan(const Entity &a, const Entity &b)
{
    // Equal ranks compare false both ways, so only a stable sort keeps tied phones in their list
    // order.
    return phoneSortOrder(a) < phoneSortOrder(b);
}
