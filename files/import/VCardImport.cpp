#include "files/import/VCardImport.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/VCardTypes.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <array>
#include <cctype>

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
    TextDecoding::Quality quality = TextDecoding::Quality::Clean;
};

// Properties whose value is a file's bytes rather than text.
bool isBinaryProperty(QByteArrayView name)
{
    return name == QByteArrayView("PHOTO") || name == QByteArrayView("LOGO") || name == QByteArrayView("SOUND")
           || name == QByteArrayView("KEY");
}

QString megabytes(qsizetype bytes)
{
    return QStringLiteral("%1 MB").arg(bytes >> 20);
}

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

// wantText false: the property is not converted, so only what can fail (Base64) is decoded.
// defaultCharset: what the card's version declares for values that name none (4.0: UTF-8).
bool decodeProperty(TextDecoding &decoding, const VCardRawProperty &p, Decoded &d, QString &problem, bool wantText,
                    const QByteArray &defaultCharset = {})
{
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
    // A value no person's card holds is left out before it is decoded, so that it never costs
    // more memory than the limit: the raw text first (no encoding shrinks more than that),
    // then the decoded bytes.
    const qsizetype limit = isBinaryProperty(p.name) ? kMaxPictureBytes : kMaxTextValueBytes;
    const qsizetype rawLimit = encoding == "quoted-printable" ? limit * 3
                               : encoding == "b" || encoding == "base64" ? limit / 3 * 4 + limit / 8
                                                                         : limit;
    // False (left out, with the problem) for a property that is converted; one that is not
    // is only not checked further.
    const auto tooLarge = [&] {
        if (!wantText)
            return true;
        problem = QStringLiteral("its %1 is larger than %2 and was left out").arg(QString::fromLatin1(p.name), megabytes(limit));
        return false;
    };
    if (value.size() > rawLimit)
        return tooLarge();
    if (encoding == "quoted-printable") {
        d.bytes = quotedPrintableDecode(value);
    } else if (encoding == "b" || encoding == "base64") {
        // Folded 3.0 lines come joined already; 2.1 keeps the blanks of its continuation lines.
        const bool blanks = value.contains(' ') || value.contains('\t');
        if (auto plain = decodePlainBase64(value, blanks)) {
            d.bytes = std::move(*plain);
            return d.bytes.size() <= limit || tooLarge();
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
        return d.bytes.size() <= limit || tooLarge();
    } else {
        d.bytes = value;
    }
    if (d.bytes.size() > limit)
        return tooLarge();
    QByteArray charset = paramValue(p, "CHARSET");
    if (charset.isEmpty())
        charset = defaultCharset;
    d.text = decoding.decode(d.bytes, charset, &d.quality);
    return true;
}

// The card being converted: what the property handlers fill, and the texts of Apple's
// property groups ("item1.TEL" with "item1.X-ABLabel" and "item1.X-ABADR") they look up.
struct CardBuild
{
    Contact contact;
    QString formattedName;
    bool nameProperty = false;
    GroupTexts groupLabels;
    GroupTexts groupCountries;
};

// The X-ABLabel of the property's group: a standard label's code, or a label of its own.
void applyGroupLabel(const CardBuild &card, pim::EntityType type, const VCardRawProperty &p, Entity &e)
{
    if (p.group.isEmpty())
        return;
    const QString label = groupText(card.groupLabels, p.group);
    if (label.isEmpty())
        return;
    const int code = vcardtypes::standardLabelCode(type, label);
    if (code >= 0) {
        e.setValue(pim::labelled::Label, code);
    } else if (label.startsWith(u"_$!<") && label.endsWith(u">!$_")) {
        e.setValue(pim::labelled::Label, 0);
        e.setValue(pim::labelled::CustomLabel, label.mid(4, label.size() - 8));
    } else {
        e.setValue(pim::labelled::CustomLabel, label);
    }
}

// A value with a label code from its TYPE words, maybe relabelled by its group: one entity each.
void addLabelled(CardBuild &card, pim::EntityType type, const VCardRawProperty &p, QString value, int labelCode)
{
    Entity e;
    e.reserve(3); // value, label code, maybe a label of its own
    e.setValue(pim::labelled::Value, std::move(value));
    e.setValue(pim::labelled::Label, labelCode);
    applyGroupLabel(card, type, p, e);
    card.contact.addEntity(type, std::move(e));
}

// One handler per property name; the table below says which.
using PropertyHandler = void (*)(CardBuild &, const VCardRawProperty &, const Decoded &);

void readName(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    const QStringList parts = splitUnescaped(d.text, u';');
    Entity &e = singleton(card.contact, pim::ENTITY_NAME);
    if (!e.hasValues())
        e.reserve(6); // the parts and the full name made of them
    // In column order, which keeps the entity's slots appended rather than inserted.
    for (const auto &[part, column] : vcardtypes::kNameComponents) {
        if (part < parts.size())
            e.setValue(column, parts.at(part).trimmed());
    }
    card.nameProperty = true;
}

void readFormattedName(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    card.formattedName = unescape(d.text).trimmed();
}

template <int Column>
void readNameColumn(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    singleton(card.contact, pim::ENTITY_NAME).setValue(Column, unescape(d.text));
}

void readPhoto(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    if (d.bytes.isEmpty() || p.value.startsWith("http"))
        return;
    // Bytes given without an encoding still lie in the file's buffer: the contact gets its
    // own copy, as it outlives the importer.
    QByteArray picture = d.bytes;
    picture.detach();
    singleton(card.contact, pim::ENTITY_PHOTO).setValue(pim::photo::Bytes, std::move(picture));
}

void readPhone(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    QString number = unescape(d.text).trimmed();
    if (number.startsWith(u"tel:", Qt::CaseInsensitive))
        number = number.mid(4);
    addLabelled(card, pim::ENTITY_PHONE, p, std::move(number), vcardtypes::phoneCode(d.types));
}

void readEmail(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    addLabelled(card, pim::ENTITY_EMAIL, p, unescape(d.text).trimmed(), vcardtypes::emailCode(d.types));
}

void readNickname(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    singleton(card.contact, pim::ENTITY_NICKNAME).setValue(pim::nickname::Name, unescape(d.text));
}

// Code: the event label the property name gives; kEventByType: Anniversary when its TYPE
// words say so, else Other.
constexpr int kEventByType = -1;

template <int Code>
void readEvent(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    Entity e;
    e.setValue(pim::event::Date, normalizedDate(unescape(d.text)));
    const int code = Code != kEventByType ? Code : d.types.contains("anniversary") ? 1 : 0;
    e.setValue(pim::event::Label, code);
    applyGroupLabel(card, pim::ENTITY_EVENT, p, e);
    card.contact.addEntity(pim::ENTITY_EVENT, std::move(e));
}

void readCategories(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    for (const QString &group : splitUnescaped(d.text, u',')) {
        if (group.trimmed().isEmpty())
            continue;
        Entity e;
        e.setValue(pim::group::Name, group.trimmed());
        card.contact.addEntity(pim::ENTITY_GROUP, std::move(e));
    }
}

// protocol: from the property name or the IMPP scheme; -1 when they name none.
void addIm(CardBuild &card, const VCardRawProperty &p, const Decoded &d, QString handle, int protocol)
{
    if (protocol < 0)
        protocol = vcardtypes::imProtocolCode(d.types);
    Entity e;
    e.setValue(pim::im::Handle, std::move(handle));
    e.setValue(pim::im::Label, vcardtypes::imTypeCode(d.types));
    const QString service = QString::fromUtf8(d.serviceType);
    if (!service.isEmpty()) {
        const int known = imProtocolOfWord(service);
        if (known >= 0 && protocol < 0) {
            protocol = known;
        } else if (known < 0) {
            e.setValue(pim::im::CustomProtocol, service);
            if (protocol < 0)
                protocol = 0; // a protocol of its own name: "Other"
        }
    }
    if (protocol >= 0)
        e.setValue(pim::im::Protocol, protocol);
    applyGroupLabel(card, pim::ENTITY_IM, p, e);
    card.contact.addEntity(pim::ENTITY_IM, std::move(e));
}

// X-IM (Protocol -1: from the TYPE words) and the X-AIM family, whose name is the protocol.
template <int Protocol>
void readIm(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    addIm(card, p, d, unescape(d.text).trimmed(), Protocol);
}

void readImpp(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    QString handle = unescape(d.text).trimmed();
    int protocol = -1;
    const qsizetype colon = handle.indexOf(u':');
    if (colon > 0) {
        protocol = imProtocolOfScheme(handle.left(colon));
        handle = handle.mid(colon + 1);
    }
    addIm(card, p, d, std::move(handle), protocol);
}

void readNote(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    Entity &e = singleton(card.contact, pim::ENTITY_NOTE);
    const QString note = unescape(d.text);
    // A second NOTE adds to the first rather than replacing it.
    const QString old = e.text(pim::note::Text);
    e.setValue(pim::note::Text, old.isEmpty() ? note : old + u'\n' + note);
}

// ORG and TITLE fill the last organization, or start one when it has the value already.
Entity &organizationWithout(CardBuild &card, int column)
{
    QList<Entity> &orgs = card.contact.entities()[pim::ENTITY_ORGANIZATION];
    // A TITLE written before its ORG already started the entity.
    if (orgs.isEmpty() || orgs.last().contains(column))
        orgs.append(Entity());
    return orgs.last();
}

void readOrganization(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    const QStringList parts = splitUnescaped(d.text, u';');
    Entity &org = organizationWithout(card, pim::organization::Company);
    // ORG is "company;unit;unit…": the first component is the company, the rest the department.
    const QString company = parts.isEmpty() ? QString() : parts.constFirst();
    org.setValue(pim::organization::Company, company.trimmed());
    if (parts.size() > 1)
        org.setValue(pim::organization::Department, parts.mid(1).join(u' ').trimmed());
}

void readTitle(CardBuild &card, const VCardRawProperty &, const Decoded &d)
{
    organizationWithout(card, pim::organization::Title).setValue(pim::organization::Title, unescape(d.text).trimmed());
}

void readRelation(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    Entity e;
    e.setValue(pim::relation::Name, unescape(d.text).trimmed());
    e.setValue(pim::relation::Label, vcardtypes::relationCode(d.types));
    applyGroupLabel(card, pim::ENTITY_RELATION, p, e);
    card.contact.addEntity(pim::ENTITY_RELATION, std::move(e));
}

void readAddress(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    const QStringList parts = splitUnescaped(d.text, u';');
    Entity e;
    e.reserve(11);
    // Columns in ascending order, so that slots are appended; the address made of the others
    // keeps its place until it is known.
    e.setValue(pim::postal::Formatted, QString());
    e.setValue(pim::postal::Label, vcardtypes::postalCode(d.types));
    applyGroupLabel(card, pim::ENTITY_POSTAL, p, e);
    for (const auto &[part, column] : vcardtypes::kAddressComponents) {
        if (part < parts.size() && !parts.at(part).isEmpty())
            e.setValue(column, parts.at(part));
    }
    if (!p.group.isEmpty()) {
        const QString country = groupText(card.groupCountries, p.group);
        if (!country.isEmpty())
            e.setValue(pim::postal::CountryCode, country);
    }
    e.setValue(pim::postal::Formatted, formatAddress(e));
    card.contact.addEntity(pim::ENTITY_POSTAL, std::move(e));
}

void readWebsite(CardBuild &card, const VCardRawProperty &p, const Decoded &d)
{
    Entity e;
    e.setValue(pim::website::Url, unescape(d.text).trimmed());
    e.setValue(pim::website::Label, vcardtypes::websiteCode(d.types));
    applyGroupLabel(card, pim::ENTITY_WEBSITE, p, e);
    card.contact.addEntity(pim::ENTITY_WEBSITE, std::move(e));
}

// The properties contactOf turns into fields; others are only checked for damaged Base64.
// A few dozen short names, the common ones first: comparing views (length first) beats
// hashing the name.
constexpr std::pair<QByteArrayView, PropertyHandler> kHandlers[] = {
    {"N", readName},
    {"FN", readFormattedName},
    {"TEL", readPhone},
    {"EMAIL", readEmail},
    {"ADR", readAddress},
    {"ORG", readOrganization},
    {"TITLE", readTitle},
    {"NOTE", readNote},
    {"BDAY", readEvent<3>},
    {"URL", readWebsite},
    {"PHOTO", readPhoto},
    {"NICKNAME", readNickname},
    {"CATEGORIES", readCategories},
    {"X-PHONETIC-FIRST-NAME", readNameColumn<pim::name::PhoneticFirst>},
    {"X-PHONETIC-LAST-NAME", readNameColumn<pim::name::PhoneticLast>},
    {"X-EVENT", readEvent<kEventByType>},
    {"X-ABDATE", readEvent<kEventByType>},
    {"ANNIVERSARY", readEvent<1>},
    {"X-IM", readIm<-1>},
    {"IMPP", readImpp},
    {"X-AIM", readIm<1>},
    {"X-MSN", readIm<2>},
    {"X-YAHOO", readIm<3>},
    {"X-SKYPE", readIm<4>},
    {"X-SKYPE-USERNAME", readIm<4>},
    {"X-QQ", readIm<5>},
    {"X-GOOGLE-TALK", readIm<6>},
    {"X-GTALK", readIm<6>},
    {"X-ICQ", readIm<7>},
    {"X-JABBER", readIm<8>},
    {"X-GADUGADU", readIm<10>},
    {"X-REL", readRelation},
    {"X-ABRELATEDNAMES", readRelation},
    {"RELATED", readRelation},
};

PropertyHandler handlerOf(QByteArrayView name)
{
    for (const auto &[known, handler] : kHandlers) {
        if (known == name)
            return handler;
    }
    return nullptr;
}

} // namespace

bool VCardImport::isImportable(const QByteArray &data)
{
    // Not data.trimmed(): that would copy the whole file to look at its first bytes.
    const bool blank = std::all_of(data.cbegin(), data.cend(), [](char c) { return std::isspace(uchar(c)) != 0; });
    return blank || VCardReader::looksLikeVCard(data);
}

void VCardImport::open(const QString &path)
{
    const QByteArray data = readImportFile(path);
    if (!isImportable(data))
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
    CardBuild build;
    VCardReader::load(card, m_properties);
    const QList<VCardRawProperty> &properties = m_properties;
    // 4.0 knows no other character set; earlier versions leave it to the writer.
    const QByteArray defaultCharset = card.version.trimmed() == "4.0" ? QByteArray("UTF-8") : QByteArray();
    // The properties whose text is not what the card says, or says nothing about.
    QStringList replaced;
    QByteArray replacedCharset;
    QStringList guessed;
    const auto noteQuality = [&](const VCardRawProperty &p, const Decoded &d) {
        const QString name = QString::fromLatin1(p.name);
        if (d.quality == TextDecoding::Quality::Replaced && !replaced.contains(name)) {
            replaced.append(name);
            if (replacedCharset.isEmpty()) {
                replacedCharset = paramValue(p, "CHARSET");
                if (replacedCharset.isEmpty())
                    replacedCharset = defaultCharset;
            }
        } else if (d.quality == TextDecoding::Quality::Guessed && !guessed.contains(name)) {
            guessed.append(name);
        }
    };

    for (const VCardRawProperty &p : properties) {
        if (p.group.isEmpty())
            continue;
        const QByteArrayView name = p.name;
        if (name == QByteArrayView("X-ABLABEL") || name == QByteArrayView("X-ABADR")) {
            Decoded d;
            QString problem;
            if (decodeProperty(m_decoding, p, d, problem, true, defaultCharset))
                setGroupText(name == QByteArrayView("X-ABLABEL") ? build.groupLabels : build.groupCountries, p.group,
                             unescape(d.text));
        }
    }

    for (const VCardRawProperty &p : properties) {
        const PropertyHandler handler = handlerOf(p.name);
        Decoded d;
        QString problem;
        if (!decodeProperty(m_decoding, p, d, problem, handler != nullptr, defaultCharset)) {
            addProblem(QStringLiteral("card %1 (line %2): %3").arg(cardNumber).arg(card.firstLine).arg(problem));
            continue;
        }
        if (handler) {
            handler(build, p, d);
            noteQuality(p, d);
        }
    }
    if (!replaced.isEmpty()) {
        addWarning(QStringLiteral("card %1 (line %2): the text of %3 is not valid %4 as the card says; "
                                  "what could not be read shows as \uFFFD")
                       .arg(cardNumber)
                       .arg(card.firstLine)
                       .arg(replaced.join(QStringLiteral(", ")), QString::fromLatin1(replacedCharset)));
    }
    if (!guessed.isEmpty()) {
        addWarning(QStringLiteral("card %1 (line %2): the text of %3 is not UTF-8 and the card names no character "
                                  "set; it was read as Windows-1252")
                       .arg(cardNumber)
                       .arg(card.firstLine)
                       .arg(guessed.join(QStringLiteral(", "))));
    }

    Contact &contact = build.contact;
    QString structured;
    if (contact.entities().contains(pim::ENTITY_NAME)) {
        Entity &name = contact.entities()[pim::ENTITY_NAME].first();
        structured = formatFullName(name);
        if (structured.isEmpty() && name.text(pim::name::PhoneticFirst).isEmpty()
            && name.text(pim::name::PhoneticLast).isEmpty())
            contact.entities().remove(pim::ENTITY_NAME); // "N:;;;;" says nothing
        else
            name.setValue(pim::name::Display, structured);
    } else if (!build.formattedName.isEmpty() && !build.nameProperty) {
        // A card without N (FN only): the name it shows is all there is to store.
        Entity name;
        name.setValue(pim::name::Display, build.formattedName);
        name.setValue(pim::name::First, build.formattedName);
        contact.addEntity(pim::ENTITY_NAME, std::move(name));
    }
    // The name the writing program showed is FN; the parts only rebuild it when it is missing.
    contact.setFullName(!build.formattedName.isEmpty() ? build.formattedName : structured);
    nameUnnamedContact(contact);
    return std::move(build.contact);
}
