/*
 * Writes each contact as a vCard 3.0 block with empty header and footer, so a file is just the
 * cards back to back. exportContact starts with VERSION, FN and N, then turns every entity into
 * properties through addEntity, collecting them in a CardBuilder. serializeCard then frames them
 * with BEGIN and END and folds each line. Text values go through escapeText and parameter values
 * through paramValue. The builder numbers its groups item1, item2 and so on for each card, so a
 * label or country code stays with its property.
 */
#include "files/export/VCardExport.h"

#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/VCardTypes.h"

#include <array>

namespace {

// The longest line allowed, not counting CRLF.
constexpr qsizetype kMaxLineOctets = 75;

// Property groups ("item1.") tie a custom label or a country code to the property it belongs to.
class CardBuilder
{
public:
    QList<VCardProperty> properties;

    // The returned reference points into the list and is good only until the next append, so
    // callers set params on it at once.
    VCardProperty &add(QByteArray name, QByteArray value)
    {
        properties.append(VCardProperty{{}, std::move(name), {}, std::move(value)});
        return properties.last();
    }

    // Adds the property, and an X-ABLabel beside it when the entity has a custom label.
    void addLabelled(VCardProperty property, const Entity &entity)
    {
        const QString custom = entity.text(pim::labelled::CustomLabel);
        if (custom.isEmpty()) {
            properties.append(std::move(property));
            return;
        }
        property.group = nextGroup();
        const QByteArray group = property.group;
        properties.append(std::move(property));
        properties.append(VCardProperty{group, "X-ABLabel", {}, VCardExport::escapeText(custom)});
    }

    // The counter starts at zero, so the first group of each card is "item1".
    QByteArray nextGroup() { return "item" + QByteArray::number(++m_groups); }

private:
    int m_groups = 0;
};

// Each part is escaped before the ';' joins are added, so a ';' inside a part cannot split it.
// Company "A;B" with no department gives "A\;B;".
QByteArray components(std::initializer_list<QString> parts)
{
    QByteArray out;
    bool first = true;
    for (const QString &part : parts) {
        if (!first)
            out += ';';
        first = false;
        out += VCardExport::escapeText(part);
    }
    return out;
}

// A structured value (N, ADR) from the entity's columns, each in its place.
template <std::size_t N>
QByteArray components(const Entity &e, const vcardtypes::Component (&table)[N])
{
    std::array<QString, N> parts;
    for (const auto &[part, column] : table)
        parts[part] = e.text(column);
    QByteArray out;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            out += ';';
        out += VCardExport::escapeText(parts[i]);
    }
    return out;
}

// A parameter value may not hold ":", ";" or ",", unquoted; quotes themselves cannot be written.
QByteArray paramValue(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    utf8.replace('"', "'").replace('\r', ' ').replace('\n', ' ');
    if (utf8.contains(':') || utf8.contains(';') || utf8.contains(','))
        return '"' + utf8 + '"';
    return utf8;
}

// An unrecognised picture format is labelled JPEG.
QByteArray pictureType(const QByteArray &bytes)
{
    const QByteArray format = photoFormat(bytes);
    return format.isEmpty() ? QByteArrayLiteral("JPEG") : format;
}

void addEntity(CardBuilder &card, pim::EntityType type, const Entity &e)
{
    // The label code chooses the TYPE words. For events, 3 writes BDAY, 1 writes X-EVENT of type
    // anniversary, and any other code writes type other.
    const int code = e.value(pim::labelled::Label).toInt();
    switch (type) {
    case pim::ENTITY_NAME:
        break; // written with FN at the top of the card
    case pim::ENTITY_PHOTO: {
        const QByteArray bytes = e.bytes(pim::photo::Bytes);
        // A photo with no bytes writes nothing; the others go out base64 with ENCODING=b.
        if (bytes.isEmpty())
            break;
        VCardProperty &p = card.add("PHOTO", bytes.toBase64());
        p.params = {{"ENCODING", "b"}, {"TYPE", pictureType(bytes)}};
        break;
    }
    case pim::ENTITY_PHONE: {
        VCardProperty p{{}, "TEL", {}, VCardExport::escapeText(e.text(pim::phone::Number))};
        const QByteArray types = vcardtypes::phoneTypes(code);
        if (!types.isEmpty())
            p.params = {{"TYPE", types}};
        card.addLabelled(std::move(p), e);
        break;
    }
    case pim::ENTITY_EMAIL:
        card.addLabelled(
            {{}, "EMAIL", {{"TYPE", vcardtypes::emailTypes(code)}}, VCardExport::escapeText(e.text(pim::email::Address))}, e);
        break;
    case pim::ENTITY_NICKNAME:
        card.add("NICKNAME", VCardExport::escapeText(e.text(pim::nickname::Name)));
        break;
    case pim::ENTITY_EVENT: {
        // Dates go out as stored, without escapeText.
        VCardProperty p{{}, code == 3 ? "BDAY" : "X-EVENT", {}, e.text(pim::event::Date).toUtf8()};
        if (code != 3)
            p.params = {{"TYPE", code == 1 ? "anniversary" : "other"}};
        card.addLabelled(std::move(p), e);
        break;
    }
    case pim::ENTITY_GROUP:
        card.add("CATEGORIES", VCardExport::escapeText(e.text(pim::group::Name)));
        break;
    case pim::ENTITY_IM: {
        // TYPE joins the protocol word and the kind word with a comma when both exist.
        // X-SERVICE-TYPE names a custom protocol, or else a set protocol that has no TYPE word.
        const int protocol = e.value(pim::im::Protocol).toInt();
        QByteArray types = vcardtypes::imProtocolType(protocol);
        const QByteArray kind = vcardtypes::imTypeWord(code);
        if (!kind.isEmpty())
            types += (types.isEmpty() ? "" : ",") + kind;
        VCardProperty p{{}, "X-IM", {}, VCardExport::escapeText(e.text(pim::im::Handle))};
        if (!types.isEmpty())
            p.params.append({"TYPE", types});
        if (const QString custom = e.text(pim::im::CustomProtocol); !custom.isEmpty())
            p.params.append({"X-SERVICE-TYPE", paramValue(custom)});
        else if (e.contains(pim::im::Protocol) && vcardtypes::imProtocolType(protocol).isEmpty())
            p.params.append({"X-SERVICE-TYPE", paramValue(imProtocolLabels().value(protocol))});
        card.addLabelled(std::move(p), e);
        break;
    }
    case pim::ENTITY_NOTE:
        card.add("NOTE", VCardExport::escapeText(e.text(pim::note::Text)));
        break;
    case pim::ENTITY_ORGANIZATION:
        // TITLE is a property of its own. ORG is written even when company and department are both
        // empty, as "ORG:;".
        if (const QString title = e.text(pim::organization::Title); !title.isEmpty())
            card.add("TITLE", VCardExport::escapeText(title));
        card.add("ORG", components({e.text(pim::organization::Company), e.text(pim::organization::Department)}));
        break;
    case pim::ENTITY_RELATION: {
        VCardProperty p{{}, "X-REL", {}, VCardExport::escapeText(e.text(pim::relation::Name))};
        const QByteArray word = vcardtypes::relationType(code);
        if (!word.isEmpty())
            p.params = {{"TYPE", word}};
        card.addLabelled(std::move(p), e);
        break;
    }
    case pim::ENTITY_POSTAL: {
        VCardProperty p{{}, "ADR", {{"TYPE", vcardtypes::postalType(code)}}, components(e, vcardtypes::kAddressComponents)};
        const QString countryCode = e.text(pim::postal::CountryCode);
        // Without a country code, the address takes the usual labelled path. With one, a group is
        // opened even when there is no custom label, and the label joins that same group instead
        // of a second one from addLabelled.
        if (countryCode.isEmpty()) {
            card.addLabelled(std::move(p), e);
            break;
        }
        // The country code travels as Apple's X-ABADR in the address's own group.
        p.group = card.nextGroup();
        const QByteArray group = p.group;
        card.properties.append(std::move(p));
        card.properties.append({group, "X-ABADR", {}, VCardExport::escapeText(countryCode)});
        if (const QString custom = e.text(pim::postal::CustomLabel); !custom.isEmpty())
            card.properties.append({group, "X-ABLabel", {}, VCardExport::escapeText(custom)});
        break;
    }
    case pim::ENTITY_WEBSITE:
        // Like dates, the URL goes out without escapeText.
        card.addLabelled({{}, "URL", {{"TYPE", vcardtypes::websiteType(code)}}, e.text(pim::website::Url).toUtf8()}, e);
        break;
    default:
        break;
    }
}

} // namespace

QByteArray VCardExport::header(ContactSource &)
{
    return {};
}

QByteArray VCardExport::footer()
{
    return {};
}

// A contact with no name entity still gets N, with every part empty. The loop also walks the name
// entities, which addEntity skips because FN and N are already written.
QByteArray VCardExport::exportContact(const Contact &contact)
{
    CardBuilder card;
    card.add("VERSION", "3.0");
    card.add("FN", escapeText(contact.fullName()));
    const QList<Entity> &names = contact.entities(pim::ENTITY_NAME);
    const Entity name = names.isEmpty() ? Entity() : names.first();
    // N is required in 3.0 and lists the family name first.
    card.add("N", components(name, vcardtypes::kNameComponents));
    if (const QString phonetic = name.text(pim::name::PhoneticFirst); !phonetic.isEmpty())
        card.add("X-PHONETIC-FIRST-NAME", escapeText(phonetic));
    if (const QString phonetic = name.text(pim::name::PhoneticLast); !phonetic.isEmpty())
        card.add("X-PHONETIC-LAST-NAME", escapeText(phonetic));
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        for (const Entity &entity : it.value())
            addEntity(card, it.key(), entity);
    }
    return serializeCard(card.properties);
}

// Each line reads "group.NAME;PARAM=value:value". Parameter values are inserted as given, so they
// must already be quoted where needed.
QByteArray VCardExport::serializeCard(const QList<VCardProperty> &properties)
{
    QByteArray out = "BEGIN:VCARD\r\n";
    for (const VCardProperty &p : properties) {
        QByteArray line;
        if (!p.group.isEmpty())
            line += p.group + '.';
        line += p.name;
        for (const auto &[name, value] : p.params)
            line += ';' + name + '=' + value;
        line += ':' + p.value;
        out += foldLine(line);
    }
    out += "END:VCARD\r\n";
    return out;
}

// Works byte by byte on UTF-8. Multibyte sequences have the high bit set and never match the ASCII
// cases. A CRLF pair becomes a single "\n", and so does a lone CR.
QByteArray VCardExport::escapeText(const QString &text)
{
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ';':
            out += "\\;";
            break;
        case ',':
            out += "\\,";
            break;
        case '\r':
            if (i + 1 < utf8.size() && utf8.at(i + 1) == '\n')
                ++i;
            out += "\\n";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A 200-octet line becomes 75 octets, then a space plus 74, then a space plus the last 51.
QByteArray VCardExport::foldLine(const QByteArray &line)
{
    if (line.size() <= kMaxLineOctets)
        return line + "\r\n";
    QByteArray out;
    out.reserve(line.size() + line.size() / 40 + 4);
    qsizetype start = 0;
    // Continuation lines begin with a space, which takes one of their 75 octets.
    qsizetype room = kMaxLineOctets;
    while (line.size() - start > room) {
        qsizetype end = start + room;
        // Steps back while the byte at the cut is a UTF-8 continuation byte (10xxxxxx). Stopping
        // at start+1 makes sure each pass moves forward.
        while (end > start + 1 && (static_cast<unsigned char>(line.at(end)) & 0xC0) == 0x80)
            --end; // never cut a UTF-8 sequence
        out += line.mid(start, end - start);
        out += "\r\n ";
        start = end;
        room = kMaxLineOctets - 1;
    }
    out += line.mid(start);
    out += "\r\n";
    return out;
}
