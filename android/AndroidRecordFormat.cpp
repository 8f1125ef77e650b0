#include "android/AndroidRecordFormat.h"

#include "android/SimpleProtocol.h"
#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLatin1StringView>

#include <algorithm>
#include <charconv>
#include <limits>
#include <span>

namespace androidrecord {

namespace {

using simpleprotocol::fromBase64Text;

struct WordEntry
{
    int table;
    int code;
    const char16_t *word;
};

// Word tables, by the code of the type whose label they name.
constexpr int kPhone = pim::code(pim::ENTITY_PHONE);
constexpr int kEmail = pim::code(pim::ENTITY_EMAIL);
constexpr int kNickname = pim::code(pim::ENTITY_NICKNAME);
constexpr int kEvent = pim::code(pim::ENTITY_EVENT);
constexpr int kIm = pim::code(pim::ENTITY_IM);
constexpr int kOrganization = pim::code(pim::ENTITY_ORGANIZATION);
constexpr int kRelation = pim::code(pim::ENTITY_RELATION);
constexpr int kPostal = pim::code(pim::ENTITY_POSTAL);
constexpr int kWebsite = pim::code(pim::ENTITY_WEBSITE);

// The companion uses the same words, misspelt "parnet" included.
constexpr WordEntry kWords[] = {
    {kPhone, 1, u"home"}, {kPhone, 2, u"mobile"}, {kPhone, 3, u"work"}, {kPhone, 4, u"work fax"},
    {kPhone, 5, u"home fax"}, {kPhone, 6, u"pager"}, {kPhone, 0, u"other"}, {kPhone, 8, u"callback"},
    {kPhone, 9, u"car"}, {kPhone, 10, u"company main"}, {kPhone, 11, u"isdn"}, {kPhone, 12, u"main"},
    {kPhone, 13, u"other fax"}, {kPhone, 14, u"radio"}, {kPhone, 15, u"telex"}, {kPhone, 16, u"ttytdd"},
    {kPhone, 17, u"work mobile"}, {kPhone, 18, u"work pager"}, {kPhone, 19, u"assistant"}, {kPhone, 20, u"mms"},
    {kEmail, 1, u"home"}, {kEmail, 2, u"work"}, {kEmail, 0, u"other"}, {kEmail, 4, u"mobile"},
    {kNickname, 1, u"default"}, {kNickname, 2, u"other"}, {kNickname, 4, u"short"}, {kNickname, 5, u"init"},
    {kEvent, 1, u"anniversary"}, {kEvent, 3, u"birthday"}, {kEvent, 0, u"other"},
    {kIm, 1, u"home"}, {kIm, 2, u"work"}, {kIm, 0, u"other"},
    {kImProtocolTable, 1, u"aim"}, {kImProtocolTable, 2, u"msn"}, {kImProtocolTable, 3, u"yahoo"},
    {kImProtocolTable, 4, u"skype"}, {kImProtocolTable, 5, u"qq"}, {kImProtocolTable, 6, u"googletalk"},
    {kImProtocolTable, 7, u"icq"}, {kImProtocolTable, 8, u"jabber"}, {kImProtocolTable, 9, u"netmeeting"},
    {kOrganization, 1, u"work"}, {kOrganization, 0, u"other"},
    {kRelation, 1, u"assistant"}, {kRelation, 2, u"brother"}, {kRelation, 3, u"child"}, {kRelation, 4, u"dom partner"},
    {kRelation, 5, u"father"}, {kRelation, 6, u"friend"}, {kRelation, 7, u"manager"}, {kRelation, 8, u"mother"},
    {kRelation, 9, u"parnet"}, {kRelation, 10, u"partner"}, {kRelation, 11, u"refby"}, {kRelation, 12, u"relative"},
    {kRelation, 13, u"sister"}, {kRelation, 14, u"spouse"},
    {kPostal, 1, u"home"}, {kPostal, 2, u"work"}, {kPostal, 0, u"other"},
    {kWebsite, 1, u"homepage"}, {kWebsite, 2, u"blog"}, {kWebsite, 3, u"profile"}, {kWebsite, 4, u"home"},
    {kWebsite, 5, u"work"}, {kWebsite, 6, u"ftp"}, {kWebsite, 0, u"other"},
};

// A table and a code as one key; any code, however large, names only its own table.
constexpr qint64 wordKey(int table, int code)
{
    return (qint64(table) << 32) | quint32(code);
}

struct WordTables
{
    QHash<qint64, QString> byKey;
    QHash<qint64, QByteArray> latin1ByKey; // the same words as the bytes a record carries
    QHash<qint64, int> codeAfterTrip;     // the code a word decodes to, by the key of the code sent
};

const WordTables &wordTables()
{
    static const WordTables tables = [] {
        WordTables t;
        for (const WordEntry &entry : kWords) {
            t.byKey.insert(wordKey(entry.table, entry.code), QString::fromUtf16(entry.word));
            t.latin1ByKey.insert(wordKey(entry.table, entry.code), QString::fromUtf16(entry.word).toLatin1());
        }
        for (auto it = t.latin1ByKey.cbegin(); it != t.latin1ByKey.cend(); ++it)
            t.codeAfterTrip.insert(it.key(), androidLabelCode(int(it.key() >> 32), QByteArrayView(it.value())));
        return t;
    }();
    return tables;
}

// Reads a record's parts; reading a missing part is what ends decoding for most types.
class Parts
{
public:
    explicit Parts(const QList<QByteArrayView> &fields)
        : m_fields(fields)
    {
    }
    [[nodiscard]] bool has(int index) const { return index < m_fields.size(); }
    [[nodiscard]] QByteArrayView raw(int index) const { return m_fields.at(index); }
    [[nodiscard]] QString text(int index) const { return fromBase64Text(m_fields.at(index)); }

private:
    const QList<QByteArrayView> &m_fields;
};

// An event's wire date "yyyy-MM-dd" as stored: that date at midnight, or empty text when it is no
// date. A plain, valid date (nearly every one) is its own text; anything else goes through the
// date parser, which is slow but knows every form it accepts.
QString wireDateAsStored(QByteArrayView wire)
{
    const auto digits = [wire](qsizetype from, qsizetype count) {
        int value = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            if (wire.at(i) < '0' || wire.at(i) > '9')
                return -1;
            value = value * 10 + (wire.at(i) - '0');
        }
        return value;
    };
    if (wire.size() == 10 && wire.at(4) == '-' && wire.at(7) == '-') {
        const int year = digits(0, 4);
        const int month = digits(5, 2);
        const int day = digits(8, 2);
        if (year > 0 && month >= 0 && day >= 0 && QDate(year, month, day).isValid())
            return QString::fromLatin1(wire) + QStringLiteral("T00:00:00");
    }
    const QDate date = QDate::fromString(QString::fromLatin1(wire), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00") : QString();
}

// Word, then custom label: a non-empty custom label wins and sets the code to 0.
bool decodeLabel(const Parts &parts, pim::EntityType type, Entity &entity)
{
    if (!parts.has(1))
        return false;
    entity.setValue(pim::labelled::Label, androidLabelCode(pim::code(type), parts.raw(1)));
    if (!parts.has(2))
        return false;
    const QString custom = parts.text(2);
    entity.setValue(pim::labelled::CustomLabel, custom);
    if (!custom.isEmpty())
        entity.setValue(pim::labelled::Label, 0);
    return true;
}

// The free-text fields of a type in wire order; they follow the identifier, or the label word
// and custom label where the type sends them (and, for an event, the date). The IM handle comes
// after the protocol and is not listed.
std::span<const int> textFields(pim::EntityType type)
{
    using namespace pim;
    static constexpr int kName[] = {name::Prefix, name::First, name::Middle, name::Last, name::Suffix};
    static constexpr int kValue[] = {labelled::Value};
    static constexpr int kGroup[] = {group::Name};
    static constexpr int kNote[] = {note::Text};
    static constexpr int kOrganization[] = {organization::Company, organization::Department, organization::Title};
    static constexpr int kPostal[] = {postal::Country, postal::Region, postal::City, postal::Street, postal::Postcode};
    switch (type) {
    case ENTITY_NAME:
        return kName;
    case ENTITY_PHONE:
    case ENTITY_EMAIL:
    case ENTITY_NICKNAME:
    case ENTITY_RELATION:
    case ENTITY_WEBSITE:
        return kValue;
    case ENTITY_GROUP:
        return kGroup;
    case ENTITY_NOTE:
        return kNote;
    case ENTITY_ORGANIZATION:
        return kOrganization;
    case ENTITY_POSTAL:
        return kPostal;
    default:
        return {};
    }
}

void decodeTexts(const Parts &parts, int first, std::span<const int> columns, Entity &entity)
{
    int index = first;
    for (int column : columns) {
        if (!parts.has(index))
            return;
        entity.setValue(column, parts.text(index));
        ++index;
    }
}

} // namespace

QString androidLabelName(int table, int code)
{
    return wordTables().byKey.value(wordKey(table, code));
}

int androidLabelCode(int table, QByteArrayView word)
{
    // A few dozen short words: a scan costs less than building a key to look one up.
    for (const WordEntry &entry : kWords) {
        if (entry.table != table)
            continue;
        const QStringView candidate(entry.word);
        if (candidate.size() == word.size() && QLatin1StringView(word.data(), word.size()) == candidate)
            return entry.code;
    }
    return 0;
}

int androidLabelCode(int table, const QString &word)
{
    const QByteArray latin1 = word.toLatin1();
    // Characters outside Latin-1 would turn into '?' and could match a word by accident.
    return QString::fromLatin1(latin1) == word ? androidLabelCode(table, QByteArrayView(latin1)) : 0;
}

QByteArray newEntityId(pim::EntityType type, qint64 contactKey, qint64 contactKey2, qint64 entityId)
{
    // Written into one buffer: a transfer makes one per record sent, by the ten thousand.
    char buffer[4 * 21];
    char *out = buffer;
    char *const end = buffer + sizeof buffer;
    // Each number followed by its separator; the buffer has room for any four.
    const auto number = [&out, end](qint64 value, char separator) {
        out = std::to_chars(out, end, value).ptr;
        if (separator && out != end)
            *out++ = separator;
    };
    number(pim::code(type), '/');
    number(contactKey, '/');
    number(contactKey2, '/');
    number(-entityId, 0);
    return QByteArray(buffer, out - buffer);
}

QString makeEntityId(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    if (!entity.srcId().isEmpty())
        return entity.srcId();
    return QString::fromLatin1(newEntityId(type, contactKey, contactKey2, entity.id()));
}

namespace {

// Optional minus and 1-19 digits; false on anything else, including values beyond 64 bits
// (which would otherwise read as 0 and file records under the wrong contact).
bool parseNumber(QByteArrayView text, qint64 *out)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text.at(0) == '-';
    if (negative)
        ++i;
    if (i == text.size())
        return false;
    quint64 value = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c < '0' || c > '9')
            return false;
        const quint64 digit = quint64(c - '0');
        // Below 10^17 another digit cannot overflow: the division is left for the longest numbers.
        if (value >= 100000000000000000ULL && value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *out = negative ? qint64(0 - value) : qint64(value);
    return true;
}

} // namespace

bool parseEntityId(QByteArrayView text, int *type, qint64 *contactKey, qint64 *contactKey2, qint64 *entityKey)
{
    qint64 numbers[4] = {};
    qsizetype start = 0;
    for (int n = 0; n < 4; ++n) {
        qsizetype end = n < 3 ? text.indexOf('/', start) : text.size();
        if (end < 0 || !parseNumber(text.sliced(start, end - start), &numbers[n]))
            return false;
        start = end + 1;
    }
    if (numbers[0] < std::numeric_limits<int>::min() || numbers[0] > std::numeric_limits<int>::max())
        return false;
    if (type)
        *type = int(numbers[0]);
    if (contactKey)
        *contactKey = numbers[1];
    if (contactKey2)
        *contactKey2 = numbers[2];
    if (entityKey)
        *entityKey = numbers[3];
    return true;
}

bool parseEntityId(const QString &text, int *type, qint64 *contactKey, qint64 *contactKey2, qint64 *entityKey)
{
    // Four numbers of at most 20 characters and three slashes; anything longer is no identifier.
    // Read on the stack: a transfer tests an identifier for every record it sends.
    constexpr qsizetype kLongest = 4 * 20 + 3;
    if (text.size() > kLongest)
        return false;
    char bytes[kLongest];
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c > 0x7f)
            return false; // not a digit, a minus or a slash
        bytes[i] = char(c);
    }
    return parseEntityId(QByteArrayView(bytes, text.size()), type, contactKey, contactKey2, entityKey);
}

namespace {

// A record grows field by field, each after a comma; text fields go as Base64 of their UTF-8.
// Made as the bytes that go on the wire: Base64, digits and label words are all Latin-1.
class RecordText
{
public:
    explicit RecordText(QByteArray id)
        : m_text(std::move(id))
    {
        m_text.reserve(m_text.size() + 96);
    }
    RecordText &operator<<(QByteArrayView field)
    {
        m_text += ',';
        m_text += field;
        return *this;
    }
    RecordText &operator<<(const QString &field)
    {
        m_text += ',';
        m_text += field.toLatin1();
        return *this;
    }
    RecordText &base64(QByteArrayView bytes)
    {
        // Encoded in place: a record has several short fields, and a QByteArray made for each
        // would cost more than the encoding.
        static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const qsizetype at = m_text.size();
        m_text.resize(at + 1 + (bytes.size() + 2) / 3 * 4);
        char *out = m_text.data() + at;
        *out++ = ',';
        const auto *in = reinterpret_cast<const unsigned char *>(bytes.data());
        qsizetype left = bytes.size();
        for (; left >= 3; left -= 3, in += 3) {
            const quint32 triple = (quint32(in[0]) << 16) | (quint32(in[1]) << 8) | in[2];
            *out++ = kAlphabet[(triple >> 18) & 63];
            *out++ = kAlphabet[(triple >> 12) & 63];
            *out++ = kAlphabet[(triple >> 6) & 63];
            *out++ = kAlphabet[triple & 63];
        }
        if (left > 0) {
            const quint32 triple = (quint32(in[0]) << 16) | (left == 2 ? quint32(in[1]) << 8 : 0);
            *out++ = kAlphabet[(triple >> 18) & 63];
            *out++ = kAlphabet[(triple >> 12) & 63];
            *out++ = left == 2 ? kAlphabet[(triple >> 6) & 63] : '=';
            *out++ = '=';
        }
        return *this;
    }
    [[nodiscard]] QByteArray take() { return std::move(m_text); }

private:
    QByteArray m_text;
};

// The values of an entity as loaded.
class EntityValues
{
public:
    explicit EntityValues(const Entity &entity)
        : m_entity(entity)
    {
    }
    [[nodiscard]] QByteArray utf8(int column) const { return m_entity.text(column).toUtf8(); }
    [[nodiscard]] QByteArray bytes(int column) const { return m_entity.bytes(column); }
    [[nodiscard]] QString text(int column) const { return m_entity.text(column); }
    [[nodiscard]] int code(int column) const { return m_entity.value(column).toInt(); }

private:
    const Entity &m_entity;
};

// True for UTF-8 as the standard defines it (no overlong forms, surrogates or values past
// U+10FFFF): such bytes are what a trip through QString makes of them.
bool isWellFormedUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int trailing = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            trailing = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            trailing = 2;
            if (c == 0xe0)
                low = 0xa0;
            else if (c == 0xed)
                high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            trailing = 3;
            if (c == 0xf0)
                low = 0x90;
            else if (c == 0xf4)
                high = 0x8f;
        } else {
            return false;
        }
        if (end - p <= trailing || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i <= trailing; ++i) {
            if (p[i] < 0x80 || p[i] > 0xbf)
                return false;
        }
        p += trailing + 1;
    }
    return true;
}

// The values of a stored row, read in place. Each reads as the same value loaded into an entity
// would: text the way QString keeps it, a label code the way QVariant converts it.
class RowValues
{
public:
    explicit RowValues(const LocalDb::EntityRow &row)
        : m_row(row)
    {
    }
    [[nodiscard]] QByteArray utf8(int column) const
    {
        const QByteArrayView stored = m_row.value(column);
        if (isWellFormedUtf8(stored))
            return QByteArray::fromRawData(stored.data(), stored.size());
        return QString::fromUtf8(stored).toUtf8();
    }
    [[nodiscard]] QByteArray bytes(int column) const
    {
        const QByteArrayView stored = m_row.value(column);
        return QByteArray::fromRawData(stored.data(), stored.size());
    }
    [[nodiscard]] QString text(int column) const { return QString::fromUtf8(m_row.value(column)); }
    [[nodiscard]] int code(int column) const
    {
        // Label codes are small numbers written by this program; anything else converts the slow way.
        const QByteArrayView stored = m_row.value(column);
        if (!stored.isEmpty() && stored.size() <= 9
            && std::all_of(stored.begin(), stored.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            int value = 0;
            for (const char c : stored)
                value = value * 10 + (c - '0');
            return value;
        }
        return QVariant(QString::fromUtf8(stored)).toInt();
    }

private:
    const LocalDb::EntityRow &m_row;
};

template <typename Values>
QString word(int table, const Values &values, int column)
{
    return androidLabelName(table, values.code(column));
}

// The same word as the bytes of a record.
template <typename Values>
QByteArrayView wordBytes(int table, const Values &values, int column)
{
    const QHash<qint64, QByteArray> &words = wordTables().latin1ByKey;
    const auto found = words.constFind(wordKey(table, values.code(column)));
    return found == words.cend() ? QByteArrayView() : QByteArrayView(*found);
}

template <typename Values>
QString eventDateOf(const Values &values)
{
    const QString text = values.text(pim::event::Date);
    // Nearly every date is stored as "yyyy-MM-dd" or that at midnight, and is its own answer;
    // anything else goes through the date parsers, which are slow but know every form.
    if ((text.size() == 10 || (text.size() == 19 && QStringView(text).sliced(10) == u"T00:00:00")) && text.at(4) == u'-'
        && text.at(7) == u'-') {
        const auto number = [&text](qsizetype from, qsizetype count) {
            int value = 0;
            for (qsizetype i = from; i < from + count; ++i) {
                const char16_t c = text.at(i).unicode();
                if (c < u'0' || c > u'9')
                    return -1;
                value = value * 10 + (c - u'0');
            }
            return value;
        };
        const int year = number(0, 4);
        if (year >= 1000 && QDate(year, number(5, 2), number(8, 2)).isValid())
            return text.first(10);
    }
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

template <typename Values>
QByteArray encodeRecord(pim::EntityType type, QByteArray id, const Values &values)
{
    using namespace pim;
    RecordText record(std::move(id));
    switch (type) {
    case ENTITY_PHOTO:
        record.base64(values.bytes(photo::Bytes));
        break;
    case ENTITY_PHONE:
    case ENTITY_EMAIL:
    case ENTITY_NICKNAME:
    case ENTITY_RELATION:
    case ENTITY_WEBSITE:
    case ENTITY_ORGANIZATION:
    case ENTITY_POSTAL:
        record << wordBytes(code(type), values, labelled::Label);
        record.base64(values.utf8(labelled::CustomLabel));
        break;
    case ENTITY_EVENT:
        record << wordBytes(code(type), values, event::Label);
        record.base64(values.utf8(event::CustomLabel));
        record << eventDateOf(values);
        break;
    case ENTITY_IM:
        record << wordBytes(code(type), values, im::Label);
        record.base64(values.utf8(im::CustomLabel));
        record << wordBytes(kImProtocolTable, values, im::Protocol);
        record.base64(values.utf8(im::CustomProtocol));
        record.base64(values.utf8(im::Handle));
        break;
    default:
        break;
    }
    for (int column : textFields(type))
        record.base64(values.utf8(column));
    return record.take();
}

} // namespace

QString encodeEntity(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    return QString::fromLatin1(encodeEntityBytes(type, contactKey, contactKey2, entity));
}

QByteArray encodeEntityBytes(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    return encodeRecord(type,
                        entity.srcId().isEmpty() ? newEntityId(type, contactKey, contactKey2, entity.id())
                                                 : entity.srcId().toLatin1(),
                        EntityValues(entity));
}

QByteArray encodeStoredEntity(pim::EntityType type, QByteArrayView id, const LocalDb::EntityRow &row)
{
    return encodeRecord(type, id.toByteArray(), RowValues(row));
}

void splitFields(QByteArrayView record, QList<QByteArrayView> &fields)
{
    fields.clear();
    qsizetype start = 0;
    for (;;) {
        const qsizetype comma = record.indexOf(',', start);
        if (comma < 0) {
            fields.append(record.sliced(start));
            return;
        }
        fields.append(record.sliced(start, comma - start));
        start = comma + 1;
    }
}

void decodeEntity(const QStringList &fields, pim::EntityType type, Entity &entity)
{
    QList<QByteArray> latin1;
    latin1.reserve(fields.size());
    QList<QByteArrayView> views;
    views.reserve(fields.size());
    for (const QString &field : fields)
        views.append(latin1.emplace_back(field.toLatin1()));
    decodeEntity(views, type, entity);
}

void decodeEntity(const QList<QByteArrayView> &fields, pim::EntityType type, Entity &entity)
{
    using namespace pim;
    const Parts parts(fields);
    switch (type) {
    case ENTITY_NAME:
        decodeTexts(parts, 1, textFields(type), entity);
        entity.setValue(name::Display, formatFullName(entity));
        break;
    case ENTITY_PHOTO:
        if (parts.has(1))
            entity.setValue(photo::Bytes,
                            QByteArray::fromBase64(QByteArray::fromRawData(parts.raw(1).data(), parts.raw(1).size())));
        break;
    case ENTITY_PHONE:
    case ENTITY_EMAIL:
    case ENTITY_RELATION:
    case ENTITY_WEBSITE:
    case ENTITY_ORGANIZATION:
        if (decodeLabel(parts, type, entity))
            decodeTexts(parts, 3, textFields(type), entity);
        break;
    case ENTITY_NICKNAME:
        entity.setValue(nickname::Label, 1);
        decodeTexts(parts, 3, textFields(type), entity);
        break;
    case ENTITY_EVENT:
        if (decodeLabel(parts, type, entity) && parts.has(3))
            entity.setValue(event::Date, wireDateAsStored(parts.raw(3)));
        break;
    case ENTITY_GROUP:
    case ENTITY_NOTE:
        decodeTexts(parts, 1, textFields(type), entity);
        break;
    case ENTITY_IM:
        if (decodeLabel(parts, type, entity) && parts.has(3)) {
            entity.setValue(im::Protocol, androidLabelCode(kImProtocolTable, parts.raw(3)));
            if (parts.has(4)) {
                const QString custom = parts.text(4);
                entity.setValue(im::CustomProtocol, custom);
                if (!custom.isEmpty())
                    entity.setValue(im::Protocol, 0);
                if (parts.has(5))
                    entity.setValue(im::Handle, parts.text(5));
            }
        }
        break;
    case ENTITY_POSTAL:
        if (decodeLabel(parts, type, entity))
            decodeTexts(parts, 3, textFields(type), entity);
        entity.setValue(postal::Formatted, formatAddress(entity));
        break;
    default:
        break;
    }
}

namespace {

// Text as it comes back from Base64 of its UTF-8: cut at the first zero, unpaired surrogates
// replaced. Nearly every text has neither and is its own result.
QString asDecodedText(const QString &text)
{
    const bool plain = std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.isNull() || c.isSurrogate(); });
    if (plain)
        return text;
    QByteArray bytes = text.toUtf8();
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes);
}

// A label code after its trip as a word: itself when the table has a word for it, else 0.
int asDecodedCode(int table, const Entity &entity, int column)
{
    return wordTables().codeAfterTrip.value(wordKey(table, entity.value(column).toInt()), 0);
}

void copyText(const Entity &from, int column, Entity &to)
{
    to.setValue(column, asDecodedText(from.text(column)));
}

// Label code and custom label, as decodeLabel leaves them.
void copyLabel(pim::EntityType type, const Entity &from, Entity &to)
{
    to.setValue(pim::labelled::Label, asDecodedCode(pim::code(type), from, pim::labelled::Label));
    copyText(from, pim::labelled::CustomLabel, to);
    if (!to.text(pim::labelled::CustomLabel).isEmpty())
        to.setValue(pim::labelled::Label, 0);
}

} // namespace

Entity phoneForm(pim::EntityType type, const Entity &entity)
{
    using namespace pim;
    if (type == ENTITY_PHOTO)
        return entity;
    Entity result(entity.id(), entity.srcId());
    result.reserve(12);
    switch (type) {
    case ENTITY_PHONE:
    case ENTITY_EMAIL:
    case ENTITY_RELATION:
    case ENTITY_WEBSITE:
    case ENTITY_ORGANIZATION:
    case ENTITY_POSTAL:
        copyLabel(type, entity, result);
        break;
    case ENTITY_NICKNAME:
        result.setValue(nickname::Label, 1); // the companion keeps no nickname label
        break;
    case ENTITY_EVENT:
        copyLabel(type, entity, result);
        result.setValue(event::Date, wireDateAsStored(QByteArrayView(eventDateOf(EntityValues(entity)).toLatin1())));
        break;
    case ENTITY_IM:
        copyLabel(type, entity, result);
        result.setValue(im::Protocol, asDecodedCode(kImProtocolTable, entity, im::Protocol));
        copyText(entity, im::CustomProtocol, result);
        if (!result.text(im::CustomProtocol).isEmpty())
            result.setValue(im::Protocol, 0);
        copyText(entity, im::Handle, result);
        break;
    default:
        break;
    }
    for (int column : textFields(type))
        copyText(entity, column, result);
    if (type == ENTITY_NAME)
        result.setValue(name::Display, formatFullName(result));
    else if (type == ENTITY_POSTAL)
        result.setValue(postal::Formatted, formatAddress(result));
    return result;
}

} // namespace androidrecord
