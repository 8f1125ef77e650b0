#include "files/import/VCardImport.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/VCardTypes.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <array>

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QByteArray quotedPrintableDecode(const QByteArray &in)
{
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '=' && i + 2 < in.size()) {
            const int high = hexValue(in.at(i + 1));
            const int low = hexValue(in.at(i + 2));
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += c;
    }
    return out;
}

// Backslash escapes of text values: \n \N \, \; \\ (any other escaped character stands for itself).
QString unescape(const QString &text)
{
    if (!text.contains(u'\\'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            const QChar n = text.at(++i);
            out += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
        } else {
            out += c;
        }
    }
    return out;
}

// Splits at separators that are not escaped, then unescapes each part.
QStringList splitUnescaped(const QString &text, QChar separator)
{
    QStringList parts;
    if (!text.contains(u'\\')) {
        // Nothing escaped, the common case: the parts as they stand, in a list sized once.
        parts.reserve(text.count(separator) + 1);
        qsizetype start = 0;
        for (qsizetype end; (end = text.indexOf(separator, start)) >= 0; start = end + 1)
            parts.append(text.sliced(start, end - start));
        parts.append(text.sliced(start));
        return parts;
    }
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\\' && i + 1 < text.size()) {
            current += c;
            current += text.at(++i);
        } else if (c == separator) {
            parts.append(unescape(current));
            current.clear();
        } else {
            current += c;
        }
    }
    parts.append(unescape(current));
    return parts;
}

// A TYPE word in lower case; one already lower shares the bytes of its parameter, which
// outlives the decoded property.
QByteArray lowerWord(QByteArrayView word)
{
    for (const char c : word) {
        if (c >= 'A' && c <= 'Z')
            return word.toByteArray().toLower();
    }
    return QByteArray::fromRawData(word.data(), word.size());
}

struct Decoded
{
    vcardtypes::TypeWords types;
    QByteArray bytes;
    QString text;
    QByteArray serviceType;
};

QByteArray paramValue(const VCardRawProperty &p, QByteArrayView name)
{
    for (const auto &[key, value] : p.params) {
        if (key == name)
            return value;
    }
    return {};
}

// Base64 as nearly every writer sends it, decoded in one pass: the alphabet only, '=' only as
// the last one or two of a multiple of four, blanks skipped when skipBlanks. Anything else is
// left to Qt (nullopt), which also judges what is damaged.
std::optional<QByteArray> decodePlainBase64(QByteArrayView text, bool skipBlanks)
{
    static const auto table = [] {
        std::array<qint8, 256> t;
        t.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            t[static_cast<unsigned char>(alphabet[i])] = qint8(i);
        return t;
    }();
    QByteArray out(text.size() / 4 * 3 + 3, Qt::Uninitialized);
    char *o = out.data();
    quint32 buffer = 0;
    int count = 0; // digits in buffer
    qsizetype digits = 0;
    qsizetype padding = 0;
    for (const char c : text) {
        const int d = table[static_cast<unsigned char>(c)];
        if (d >= 0 && padding == 0) {
            buffer = (buffer << 6) | quint32(d);
            ++digits;
            if (++count == 4) {
                *o++ = char(buffer >> 16);
                *o++ = char(buffer >> 8);
                *o++ = char(buffer);
                count = 0;
                buffer = 0;
            }
        } else if (c == '=') {
            ++padding;
        } else if (!(skipBlanks && (c == ' ' || c == '\t' || c == '\r' || c == '\n'))) {
            return std::nullopt;
        }
    }
    if (padding > 2 || (digits + padding) % 4 != 0 || (padding > 0 && count + padding != 4))
        return std::nullopt;
    if (count == 2) {
        *o++ = char(buffer >> 4);
    } else if (count == 3) {
        *o++ = char(buffer >> 10);
        *o++ = char(buffer >> 2);
    }
    out.truncate(o - out.constData());
    return out;
}

int imProtocolOfName(QByteArrayView name)
{
    if (!name.startsWith("X-"))
        return -1; // every name below is one; most properties are not
    // A handful of short names: comparing views (length first) beats hashing the name.
    static const std::pair<QByteArrayView, int> names[] = {
        {"X-AIM", 1},          {"X-MSN", 2},   {"X-YAHOO", 3}, {"X-SKYPE", 4},  {"X-SKYPE-USERNAME", 4}, {"X-QQ", 5},
        {"X-GOOGLE-TALK", 6}, {"X-GTALK", 6}, {"X-ICQ", 7},   {"X-JABBER", 8}, {"X-GADUGADU", 10}};
    for (const auto &[known, protocol] : names) {
        if (known == name)
            return protocol;
    }
    return -1;
}

// The label or country of an Apple property group; a card has a few groups, so a list will do.
using GroupTexts = QList<std::pair<QByteArray, QString>>;

QString groupText(const GroupTexts &texts, const QByteArray &group)
{
    for (const auto &[key, text] : texts) {
        if (key == group)
            return text;
    }
    return {};
}

void setGroupText(GroupTexts &texts, const QByteArray &group, const QString &text)
{
    for (auto &[key, old] : texts) {
        if (key == group) {
            old = text;
            return;
        }
    }
    texts.append({group, text});
}

// The properties contactOf turns into fields; others are only checked for damaged Base64.
bool isConverted(const QByteArray &name)
{
    static const QByteArrayView names[] = {
        "N",   "FN",     "X-PHONETIC-FIRST-NAME", "X-PHONETIC-LAST-NAME", "PHOTO", "TEL", "EMAIL", "NICKNAME",
        "BDAY", "X-EVENT", "X-ABDATE", "ANNIVERSARY", "CATEGORIES", "X-IM", "IMPP", "NOTE", "ORG", "TITLE",
        "X-REL", "X-ABRELATEDNAMES", "RELATED", "ADR", "URL"};
    for (const QByteArrayView known : names) {
        if (known == name)
            return true;
    }
    return imProtocolOfName(name) >= 0;
}

int imProtocolOfScheme(const QString &scheme)
{
    static const QHash<QString, int> schemes{{QStringLiteral("aim"), 1},   {QStringLiteral("msnim"), 2},
                                             {QStringLiteral("ymsgr"), 3}, {QStringLiteral("skype"), 4},
                                             {QStringLiteral("qq"), 5},    {QStringLiteral("gtalk"), 6},
                                             {QStringLiteral("icq"), 7},   {QStringLiteral("xmpp"), 8},
                                             {QStringLiteral("facebook"), 11}};
    return schemes.value(scheme.toLower(), -1);
}

int imProtocolOfWord(const QString &word)
{
    QString squeezed = word.toLower();
    squeezed.remove(u' ');
    const LabelTable &table = imProtocolLabels();
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        QString known = it.value().toLower();
        known.remove(u' ');
        if (known == squeezed)
            return it.key();
    }
    return -1;
}

Entity &singleton(Contact &contact, pim::EntityType type)
{
    QList<Entity> &list = contact.entities()[type];
    if (list.isEmpty())
        list.append(Entity());
    return list.first();
}

} // namespace

void VCardImport::open(const QString &path)
{
    const QByteArray data = readImportFile(path);
    if (!data.trimmed().isEmpty() && !VCardReader::looksLikeVCard(data))
        throw ImportError(QStringLiteral("%1 is not a vCard file: it holds no BEGIN:VCARD line.")
                              .arg(QDir::toNativeSeparators(path)));
    openData(data);
}

void VCardImport::openData(const QByteArray &data)
{
    m_cards = VCardReader::parse(data);
    m_cursor = 0;
}

std::optional<Contact> VCardImport::next()
{
    const qsizetype index = m_cursor++;
    const VCardRawCard &card = m_cards.at(index);
    if (!card.error.isEmpty()) {
        addProblem(QStringLiteral("card %1 (line %2): %3").arg(index + 1).arg(card.firstLine).arg(card.error));
        return std::nullopt;
    }
    return contactOf(card, int(index + 1));
}

Contact VCardImport::contactOf(const VCardRawCard &card, int cardNumber)
{
    // Apple's property groups: "item1.TEL" with "item1.X-ABLabel" and "item1.X-ABADR".
    GroupTexts groupLabels;
    GroupTexts groupCountries;
    VCardReader::load(card, m_properties);
    const QList<VCardRawProperty> &properties = m_properties;

    // wantText false: the property is not converted, so only what can fail (Base64) is decoded.
    const auto decode = [this](const VCardRawProperty &p, Decoded &d, QString &problem, bool wantText = true) {
        QByteArray encoding;
        for (const auto &[key, value] : p.params) {
            if (key == "TYPE") {
                qsizetype start = 0;
                while (start <= value.size()) {
                    qsizetype comma = value.indexOf(',', start);
                    if (comma < 0)
                        comma = value.size();
                    d.types.append(lowerWord(QByteArrayView(value).sliced(start, comma - start).trimmed()));
                    start = comma + 1;
                }
            } else if (key == "ENCODING") {
                encoding = value.toLower();
            } else if (key.isEmpty()) {
                const QByteArray lower = lowerWord(value);
                if (lower == "quoted-printable" || lower == "base64" || lower == "b" || lower == "8bit")
                    encoding = lower;
                else
                    d.types.append(lower);
            }
        }
        d.serviceType = paramValue(p, "X-SERVICE-TYPE");
        QByteArray value = p.value;
        if (value.startsWith("data:") && value.contains(";base64,")) {
            value = value.mid(value.indexOf(";base64,") + 8); // a 4.0 data: URI
            encoding = "b";
        }
        if (!wantText && encoding != "b" && encoding != "base64")
            return true;
        if (encoding == "quoted-printable") {
            d.bytes = quotedPrintableDecode(value);
        } else if (encoding == "b" || encoding == "base64") {
            // Folded 3.0 lines come joined already; 2.1 keeps the blanks of its continuation lines.
            const bool blanks = value.contains(' ') || value.contains('\t');
            if (auto plain = decodePlainBase64(value, blanks)) {
                d.bytes = std::move(*plain);
                return true;
            }
            QByteArray compact = value;
            if (blanks) {
                compact.clear();
                compact.reserve(value.size());
                for (const char c : value) {
                    if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
                        compact += c;
                }
            }
            auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
            if (!result) {
                problem = QStringLiteral("its %1 is not valid Base64 and was left out").arg(QString::fromLatin1(p.name));
                return false;
            }
            d.bytes = std::move(*result);
            return true;
        } else {
            d.bytes = value;
        }
        d.text = m_decoding.decode(d.bytes, paramValue(p, "CHARSET"));
        return true;
    };

    for (const VCardRawProperty &p : properties) {
        if (p.group.isEmpty())
            continue;
        const QByteArrayView name = p.name;
        if (name == QByteArrayView("X-ABLABEL") || name == QByteArrayView("X-ABADR")) {
            Decoded d;
            QString problem;
            if (decode(p, d, problem))
                setGroupText(name == QByteArrayView("X-ABLABEL") ? groupLabels : groupCountries, p.group, unescape(d.text));
        }
    }

    Contact contact;
    QString formattedName;
    bool nameProperty = false;
    const auto applyLabel = [&groupLabels](pim::EntityType type, const VCardRawProperty &p, Entity &e) {
        if (p.group.isEmpty())
            return;
        const QString label = groupText(groupLabels, p.group);
        if (label.isEmpty())
            return;
        const int code = vcardtypes::standardLabelCode(type, label);
        if (code >= 0) {
            e.setValue(2, code);
        } else if (label.startsWith(u"_$!<") && label.endsWith(u">!$_")) {
            e.setValue(2, 0);
            e.setValue(3, label.mid(4, label.size() - 8));
        } else {
            e.setValue(3, label);
        }
    };

    for (const VCardRawProperty &p : properties) {
        Decoded d;
        QString problem;
        if (!decode(p, d, problem, isConverted(p.name))) {
            addProblem(QStringLiteral("card %1 (line %2): %3").arg(cardNumber).arg(card.firstLine).arg(problem));
            continue;
        }
        // A view compares its length first, where a char pointer is measured on every compare.
        const QByteArrayView name = p.name;
        if (name == "N") {
            const QStringList parts = splitUnescaped(d.text, u';');
            Entity &e = singleton(contact, pim::ENTITY_NAME);
            if (!e.hasValues())
                e.reserve(6); // the parts and the full name made of them
            // Family name first, as every writer of vCards does. Set in column order (2 to 6),
            // which keeps the entity's slots appended rather than inserted.
            const int partOfColumn[] = {1, 0, 2, 3, 4};
            for (int k = 0; k < 5; ++k) {
                if (partOfColumn[k] < parts.size())
                    e.setValue(2 + k, parts.at(partOfColumn[k]).trimmed());
            }
            nameProperty = true;
        } else if (name == "FN") {
            formattedName = unescape(d.text).trimmed();
        } else if (name == "X-PHONETIC-FIRST-NAME") {
            singleton(contact, pim::ENTITY_NAME).setValue(7, unescape(d.text));
        } else if (name == "X-PHONETIC-LAST-NAME") {
            singleton(contact, pim::ENTITY_NAME).setValue(8, unescape(d.text));
        } else if (name == "PHOTO") {
            if (!d.bytes.isEmpty() && !p.value.startsWith("http")) {
                // Bytes given without an encoding still lie in the file's buffer: the
                // contact gets its own copy, as it outlives the importer.
                QByteArray picture = d.bytes;
                picture.detach();
                singleton(contact, pim::ENTITY_PHOTO).setValue(15, std::move(picture));
            }
        } else if (name == "TEL") {
            QString number = unescape(d.text).trimmed();
            if (number.startsWith(u"tel:", Qt::CaseInsensitive))
                number = number.mid(4);
            Entity e;
            e.reserve(3); // number, label code, maybe a label of its own
            e.setValue(1, number);
            e.setValue(2, vcardtypes::phoneCode(d.types));
            applyLabel(pim::ENTITY_PHONE, p, e);
            contact.addEntity(pim::ENTITY_PHONE, std::move(e));
        } else if (name == "EMAIL") {
            Entity e;
            e.reserve(3);
            e.setValue(1, unescape(d.text).trimmed());
            e.setValue(2, vcardtypes::emailCode(d.types));
            applyLabel(pim::ENTITY_EMAIL, p, e);
            contact.addEntity(pim::ENTITY_EMAIL, std::move(e));
        } else if (name == "NICKNAME") {
            singleton(contact, pim::ENTITY_NICKNAME).setValue(1, unescape(d.text));
        } else if (name == "BDAY" || name == "X-EVENT" || name == "X-ABDATE" || name == "ANNIVERSARY") {
            Entity e;
            e.setValue(1, normalizedDate(unescape(d.text)));
            int code = 0;
            if (name == "BDAY")
                code = 3;
            else if (name == "ANNIVERSARY" || d.types.contains("anniversary"))
                code = 1;
            e.setValue(2, code);
            applyLabel(pim::ENTITY_EVENT, p, e);
            contact.addEntity(pim::ENTITY_EVENT, std::move(e));
        } else if (name == "CATEGORIES") {
            for (const QString &group : splitUnescaped(d.text, u',')) {
                if (group.trimmed().isEmpty())
                    continue;
                Entity e;
                e.setValue(2, group.trimmed());
                contact.addEntity(pim::ENTITY_GROUP, std::move(e));
            }
        } else if (name == "X-IM" || name == "IMPP" || imProtocolOfName(p.name) >= 0) {
            QString handle = unescape(d.text).trimmed();
            int protocol = imProtocolOfName(p.name);
            if (name == "IMPP") {
                const qsizetype colon = handle.indexOf(u':');
                if (colon > 0) {
                    protocol = imProtocolOfScheme(handle.left(colon));
                    handle = handle.mid(colon + 1);
                }
            }
            if (protocol < 0)
                protocol = vcardtypes::imProtocolCode(d.types);
            Entity e;
            e.setValue(1, handle);
            e.setValue(2, vcardtypes::imTypeCode(d.types));
            const QString service = QString::fromUtf8(d.serviceType);
            if (!service.isEmpty()) {
                const int known = imProtocolOfWord(service);
                if (known >= 0 && protocol < 0) {
                    protocol = known;
                } else if (known < 0) {
                    e.setValue(6, service);
                    if (protocol < 0)
                        protocol = 0; // a protocol of its own name: "Other"
                }
            }
            if (protocol >= 0)
                e.setValue(5, protocol);
            applyLabel(pim::ENTITY_IM, p, e);
            contact.addEntity(pim::ENTITY_IM, std::move(e));
        } else if (name == "NOTE") {
            Entity &e = singleton(contact, pim::ENTITY_NOTE);
            const QString note = unescape(d.text);
            // A second NOTE adds to the first rather than replacing it.
            e.setValue(1, e.text(1).isEmpty() ? note : e.text(1) + u'\n' + note);
        } else if (name == "ORG") {
            const QStringList parts = splitUnescaped(d.text, u';');
            QList<Entity> &orgs = contact.entities()[pim::ENTITY_ORGANIZATION];
            // A TITLE written before its ORG already started the entity.
            if (orgs.isEmpty() || orgs.last().contains(1))
                orgs.append(Entity());
            orgs.last().setValue(1, parts.value(0).trimmed());
            if (parts.size() > 1)
                orgs.last().setValue(5, parts.mid(1).join(u' ').trimmed());
        } else if (name == "TITLE") {
            QList<Entity> &orgs = contact.entities()[pim::ENTITY_ORGANIZATION];
            if (orgs.isEmpty() || orgs.last().contains(4))
                orgs.append(Entity());
            orgs.last().setValue(4, unescape(d.text).trimmed());
        } else if (name == "X-REL" || name == "X-ABRELATEDNAMES" || name == "RELATED") {
            Entity e;
            e.setValue(1, unescape(d.text).trimmed());
            e.setValue(2, vcardtypes::relationCode(d.types));
            applyLabel(pim::ENTITY_RELATION, p, e);
            contact.addEntity(pim::ENTITY_RELATION, std::move(e));
        } else if (name == "ADR") {
            const QStringList parts = splitUnescaped(d.text, u';');
            Entity e;
            e.reserve(11);
            // Columns in ascending order, so that slots are appended; column 1, the address
            // made of the others, keeps its place until it is known.
            e.setValue(1, QString());
            e.setValue(2, vcardtypes::postalCode(d.types));
            applyLabel(pim::ENTITY_POSTAL, p, e);
            const int partOfColumn[] = {2, 0, 1, 3, 4, 5, 6}; // columns 4 to 10
            for (int k = 0; k < 7; ++k) {
                const int part = partOfColumn[k];
                if (part < parts.size() && !parts.at(part).isEmpty())
                    e.setValue(4 + k, parts.at(part));
            }
            if (!p.group.isEmpty()) {
                const QString country = groupText(groupCountries, p.group);
                if (!country.isEmpty())
                    e.setValue(11, country);
            }
            e.setValue(1, formatAddress(e));
            contact.addEntity(pim::ENTITY_POSTAL, std::move(e));
        } else if (name == "URL") {
            Entity e;
            e.setValue(1, unescape(d.text).trimmed());
            e.setValue(2, vcardtypes::websiteCode(d.types));
            applyLabel(pim::ENTITY_WEBSITE, p, e);
            contact.addEntity(pim::ENTITY_WEBSITE, std::move(e));
        }
    }

    QString structured;
    if (contact.entities().contains(pim::ENTITY_NAME)) {
        Entity &name = contact.entities()[pim::ENTITY_NAME].first();
        structured = formatFullName(name);
        if (structured.isEmpty() && name.text(7).isEmpty() && name.text(8).isEmpty())
            contact.entities().remove(pim::ENTITY_NAME); // "N:;;;;" says nothing
        else
            name.setValue(1, structured);
    } else if (!formattedName.isEmpty() && !nameProperty) {
        // A card without N (FN only): the name it shows is all there is to store.
        Entity name;
        name.setValue(1, formattedName);
        name.setValue(2, formattedName);
        contact.addEntity(pim::ENTITY_NAME, std::move(name));
    }
    // The name the writing program showed is FN; the parts only rebuild it when it is missing.
    contact.setFullName(!formattedName.isEmpty() ? formattedName : structured);
    nameUnnamedContact(contact);
    return contact;
}
