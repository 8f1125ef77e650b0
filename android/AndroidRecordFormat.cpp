#include "android/AndroidRecordFormat.h"

#include "android/SimpleProtocol.h"
#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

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
    QHash<QString, int> byWord; // "table:word"
};

const WordTables &wordTables()
{
    static const WordTables tables = [] {
        WordTables t;
        for (const WordEntry &entry : kWords) {
            const QString word = QString::fromUtf16(entry.word);
            t.byKey.insert(entry.table * 100 + entry.code, word);
            t.byWord.insert(QString::number(entry.table) + u':' + word, entry.code);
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
    explicit Parts(const QStringList &fields)
        : m_fields(fields)
    {
    }
    [[nodiscard]] bool has(int index) const { return index < m_fields.size(); }
    [[nodiscard]] const QString &raw(int index) const { return m_fields.at(index); }
    [[nodiscard]] QString text(int index) const { return fromBase64Text(m_fields.at(index)); }

private:
    const QStringList &m_fields;
};

// Word, then custom label: a non-empty custom label wins and sets the code to 0.
bool decodeLabel(const Parts &parts, int type, Entity &entity)
{
    if (!parts.has(1))
        return false;
    entity.setValue(2, androidLabelCode(type, parts.raw(1)));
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

QString androidLabelName(int type, int code)
{
    return wordTables().byKey.value(type * 100 + code);
}

int androidLabelCode(int type, const QString &word)
{
    return wordTables().byWord.value(QString::number(type) + u':' + word, 0);
}

QString makeEntityId(int type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
{
    if (!entity.srcId().isEmpty())
        return entity.srcId();
    return QStringLiteral("%1/%2/%3/%4").arg(type).arg(contactKey).arg(contactKey2).arg(-entity.id());
}

bool parseEntityId(const QString &text, int *type, qint64 *contactKey, qint64 *contactKey2, qint64 *entityKey)
{
    static const QRegularExpression pattern(QStringLiteral("^(-?\\d+)/(-?\\d+)/(-?\\d+)/(-?\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    bool ok = true;
    bool all = true;
    const int t = match.capturedView(1).toInt(&ok);
    all = all && ok;
    const qint64 c1 = match.capturedView(2).toLongLong(&ok);
    all = all && ok;
    const qint64 c2 = match.capturedView(3).toLongLong(&ok);
    all = all && ok;
    const qint64 e = match.capturedView(4).toLongLong(&ok);
    all = all && ok;
    // Digits beyond 64 bits would silently read as 0 and file records under the wrong contact.
    if (!all)
        return false;
    if (type)
        *type = t;
    if (contactKey)
        *contactKey = c1;
    if (contactKey2)
        *contactKey2 = c2;
    if (entityKey)
        *entityKey = e;
    return true;
}

QString encodeEntity(int type, qint64 contactKey, qint64 contactKey2, const Entity &entity)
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
        parts << w(type, entity, 2) << b(entity, 3) << b(entity, 1);
        break;
    case pim::ENTITY_EVENT:
        parts << w(type, entity, 2) << b(entity, 3) << eventDate(entity);
        break;
    case pim::ENTITY_GROUP:
        parts << b(entity, 2);
        break;
    case pim::ENTITY_IM:
        parts << w(type, entity, 2) << b(entity, 3) << w(kImProtocolTable, entity, 5) << b(entity, 6) << b(entity, 1);
        break;
    case pim::ENTITY_NOTE:
        parts << b(entity, 1);
        break;
    case pim::ENTITY_ORGANIZATION:
        parts << w(type, entity, 2) << b(entity, 3) << b(entity, 1) << b(entity, 5) << b(entity, 4);
        break;
    case pim::ENTITY_POSTAL:
        parts << w(type, entity, 2) << b(entity, 3) << b(entity, 10) << b(entity, 8) << b(entity, 7) << b(entity, 4)
              << b(entity, 9);
        break;
    default:
        break;
    }
    return parts.join(u',');
}

void decodeEntity(const QStringList &fields, int type, Entity &entity)
{
    const Parts parts(fields);
    switch (type) {
    case pim::ENTITY_NAME:
        decodeTexts(parts, 1, {5, 2, 4, 3, 6}, entity);
        entity.setValue(1, formatFullName(entity));
        break;
    case pim::ENTITY_PHOTO:
        if (parts.has(1))
            entity.setValue(15, QByteArray::fromBase64(parts.raw(1).toLatin1()));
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
            const QDate date = QDate::fromString(parts.raw(3), QStringLiteral("yyyy-MM-dd"));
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
