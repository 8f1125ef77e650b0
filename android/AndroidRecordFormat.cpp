#include "android/AndroidRecordFormat.h"

#include "android/SimpleProtocol.h"
#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QLatin1StringView>

#include <limits>

namespace androidrecord {

namespace {

using simpleprotocol::fromBase64Text;
using simpleprotocol::toBase64Text;

struct WordEntry
{
    int table;
    int code;
    const char16_t *word;
};

// The companion uses the same words, misspelt "parnet" included.
constexpr WordEntry kWords[] = {
    {3, 1, u"home"}, {3, 2, u"mobile"}, {3, 3, u"work"}, {3, 4, u"work fax"}, {3, 5, u"home fax"},
    {3, 6, u"pager"}, {3, 0, u"other"}, {3, 8, u"callback"}, {3, 9, u"car"}, {3, 10, u"company main"},
    {3, 11, u"isdn"}, {3, 12, u"main"}, {3, 13, u"other fax"}, {3, 14, u"radio"}, {3, 15, u"telex"},
    {3, 16, u"ttytdd"}, {3, 17, u"work mobile"}, {3, 18, u"work pager"}, {3, 19, u"assistant"}, {3, 20, u"mms"},
    {4, 1, u"home"}, {4, 2, u"work"}, {4, 0, u"other"}, {4, 4, u"mobile"},
    {5, 1, u"default"}, {5, 2, u"other"}, {5, 4, u"short"}, {5, 5, u"init"},
    {6, 1, u"anniversary"}, {6, 3, u"birthday"}, {6, 0, u"other"},
    {8, 1, u"home"}, {8, 2, u"work"}, {8, 0, u"other"},
    {99, 1, u"aim"}, {99, 2, u"msn"}, {99, 3, u"yahoo"}, {99, 4, u"skype"}, {99, 5, u"qq"},
    {99, 6, u"googletalk"}, {99, 7, u"icq"}, {99, 8, u"jabber"}, {99, 9, u"netmeeting"},
    {10, 1, u"work"}, {10, 0, u"other"},
    {11, 1, u"assistant"}, {11, 2, u"brother"}, {11, 3, u"child"}, {11, 4, u"dom partner"}, {11, 5, u"father"},
    {11, 6, u"friend"}, {11, 7, u"manager"}, {11, 8, u"mother"}, {11, 9, u"parnet"}, {11, 10, u"partner"},
    {11, 11, u"refby"}, {11, 12, u"relative"}, {11, 13, u"sister"}, {11, 14, u"spouse"},
    {12, 1, u"home"}, {12, 2, u"work"}, {12, 0, u"other"},
    {13, 1, u"homepage"}, {13, 2, u"blog"}, {13, 3, u"profile"}, {13, 4, u"home"}, {13, 5, u"work"},
    {13, 6, u"ftp"}, {13, 0, u"other"},
};

struct WordTables
{
    QHash<int, QString> byKey;
};

const WordTables &wordTables()
{
    static const WordTables tables = [] {
        WordTables t;
        for (const WordEntry &entry : kWords) {
            t.byKey.insert(entry.table * 100 + entry.code, QString::fromUtf16(entry.word));
        }
        return t;
    }();
    return tables;
}

QString b(const Entity &entity, int column)
{
    return toBase64Text(entity.text(column));
}

QString w(int table, const Entity &entity, int column)
{
    return androidLabelName(table, entity.value(column).toInt());
}

QString eventDate(const Entity &entity)
{
    const QString text = entity.text(1);
    QDate date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(text, Qt::ISODate).date();
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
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

// Word, then custom label: a non-empty custom label wins and sets the code to 0.
bool decodeLabel(const Parts &parts, pim::EntityType type, Entity &entity)
{
    if (!parts.has(1))
        return false;
    entity.setValue(2, androidLabelCode(pim::code(type), parts.raw(1)));
    if (!parts.has(2))
        return false;
    const QString custom = parts.text(2);
    entity.setValue(3, custom);
    if (!custom.isEmpty())
        entity.setValue(2, 0);
    return true;
}

void decodeTexts(const Parts &parts, int first, std::initializer_list<int> columns, Entity &entity)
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
    return wordTables().byKey.value(table * 100 + code);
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

QString makeEntityId(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    if (!entity.srcId().isEmpty())
        return entity.srcId();
    return QStringLiteral("%1/%2/%3/%4").arg(pim::code(type)).arg(contactKey).arg(contactKey2).arg(-entity.id());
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
        if (value > (limit - digit) / 10)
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
    const QByteArray latin1 = text.toLatin1();
    return QString::fromLatin1(latin1) == text && parseEntityId(QByteArrayView(latin1), type, contactKey, contactKey2, entityKey);
}

QString encodeEntity(pim::EntityType type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    QStringList parts{makeEntityId(type, contactKey, contactKey2, entity)};
    switch (type) {
    case pim::ENTITY_NAME:
        parts << b(entity, 5) << b(entity, 2) << b(entity, 4) << b(entity, 3) << b(entity, 6);
        break;
    case pim::ENTITY_PHOTO:
        parts << QString::fromLatin1(entity.bytes(15).toBase64());
        break;
    case pim::ENTITY_PHONE:
    case pim::ENTITY_EMAIL:
    case pim::ENTITY_NICKNAME:
    case pim::ENTITY_RELATION:
    case pim::ENTITY_WEBSITE:
        parts << w(pim::code(type), entity, 2) << b(entity, 3) << b(entity, 1);
        break;
    case pim::ENTITY_EVENT:
        parts << w(pim::code(type), entity, 2) << b(entity, 3) << eventDate(entity);
        break;
    case pim::ENTITY_GROUP:
        parts << b(entity, 2);
        break;
    case pim::ENTITY_IM:
        parts << w(pim::code(type), entity, 2) << b(entity, 3) << w(kImProtocolTable, entity, 5) << b(entity, 6) << b(entity, 1);
        break;
    case pim::ENTITY_NOTE:
        parts << b(entity, 1);
        break;
    case pim::ENTITY_ORGANIZATION:
        parts << w(pim::code(type), entity, 2) << b(entity, 3) << b(entity, 1) << b(entity, 5) << b(entity, 4);
        break;
    case pim::ENTITY_POSTAL:
        parts << w(pim::code(type), entity, 2) << b(entity, 3) << b(entity, 10) << b(entity, 8) << b(entity, 7) << b(entity, 4)
              << b(entity, 9);
        break;
    default:
        break;
    }
    return parts.join(u',');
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
    const Parts parts(fields);
    switch (type) {
    case pim::ENTITY_NAME:
        decodeTexts(parts, 1, {5, 2, 4, 3, 6}, entity);
        entity.setValue(1, formatFullName(entity));
        break;
    case pim::ENTITY_PHOTO:
        if (parts.has(1))
            entity.setValue(15, QByteArray::fromBase64(QByteArray::fromRawData(parts.raw(1).data(), parts.raw(1).size())));
        break;
    case pim::ENTITY_PHONE:
    case pim::ENTITY_EMAIL:
    case pim::ENTITY_RELATION:
    case pim::ENTITY_WEBSITE:
        if (decodeLabel(parts, type, entity))
            decodeTexts(parts, 3, {1}, entity);
        break;
    case pim::ENTITY_NICKNAME:
        entity.setValue(2, 1);
        if (parts.has(3))
            entity.setValue(1, parts.text(3));
        break;
    case pim::ENTITY_EVENT:
        if (decodeLabel(parts, type, entity) && parts.has(3)) {
            const QDate date = QDate::fromString(QString::fromLatin1(parts.raw(3)), QStringLiteral("yyyy-MM-dd"));
            entity.setValue(1, date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00") : QString());
        }
        break;
    case pim::ENTITY_GROUP:
        decodeTexts(parts, 1, {2}, entity);
        break;
    case pim::ENTITY_IM:
        if (decodeLabel(parts, type, entity) && parts.has(3)) {
            entity.setValue(5, androidLabelCode(kImProtocolTable, parts.raw(3)));
            if (parts.has(4)) {
                const QString custom = parts.text(4);
                entity.setValue(6, custom);
                if (!custom.isEmpty())
                    entity.setValue(5, 0);
                decodeTexts(parts, 5, {1}, entity);
            }
        }
        break;
    case pim::ENTITY_NOTE:
        decodeTexts(parts, 1, {1}, entity);
        break;
    case pim::ENTITY_ORGANIZATION:
        if (decodeLabel(parts, type, entity))
            decodeTexts(parts, 3, {1, 5, 4}, entity);
        break;
    case pim::ENTITY_POSTAL:
        if (decodeLabel(parts, type, entity))
            decodeTexts(parts, 3, {10, 8, 7, 4, 9}, entity);
        entity.setValue(1, formatAddress(entity));
        break;
    default:
        break;
    }
}

} // namespace androidrecord
