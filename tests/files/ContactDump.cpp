/*
 * Turns a contact into text for golden files: a header line with its quoted full name, then one
 * line per entity giving the type code, a type name and each stored column as dataN=value. value
 * prints integers bare, byte arrays as size plus MD5 hex, and anything else quoted, with newline,
 * carriage return, quote and backslash escaped.
 */
#include "tests/files/ContactDump.h"

#include <QCryptographicHash>

namespace contactdump {

namespace {

const char *typeName(int type)
{
    static const char *names[] = {"?",     "name", "photo", "phone", "email",        "nickname", "event",
                                  "group", "im",   "note",  "organization", "relation", "postal", "website"};
    // Codes 1 to 13 index the table. Any other code, 0 included, gives "?".
    return type >= 1 && type <= 13 ? names[type] : "?";
}

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out + u'"';
}

} // namespace

QString value(const QVariant &v)
{
    // Only these three integer types print bare. Doubles, bools and the rest fall to the default
    // and are quoted.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return v.toString();
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return QStringLiteral("<%1 bytes md5 %2>")
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
    }
    default:
        return quoted(v.toString());
    }
}

QString dump(const Contact &contact)
{
    QString out = QStringLiteral("contact %1\n").arg(quoted(contact.fullName()));
    // Entities come grouped by type in the map's iteration order, so the dump's line order follows
    // that map.
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        for (const Entity &entity : it.value()) {
            out += QStringLiteral("  %1 %2:").arg(pim::code(it.key())).arg(QLatin1StringView(typeName(pim::code(it.key()))));
            // Every stored column, whatever its meaning for the type: the dump is the golden files' format.
            for (int column = 1; column <= Entity::ColumnCount; ++column) {
                if (entity.contains(column))
                    out += QStringLiteral(" data%1=%2").arg(column).arg(value(entity.value(column)));
            }
            out += u'\n';
        }
    }
    return out;
}

} // namespace contactdump
