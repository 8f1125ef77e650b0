#include "files/import/AbsImport.h"

#include "core/model/EntityType.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

AbsImport::~AbsImport() = default;

QByteArray readImportFile(const QString &path)
{
    QFile file(path);
    const auto fail = [&] {
        return ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::ReadOnly))
        throw fail();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw fail();
    return data;
}

void nameUnnamedContact(Contact &contact)
{
    if (!contact.fullName().trimmed().isEmpty())
        return;
    // Phones write a card for a bare number or company; the name is what a user would look for.
    const std::pair<int, int> fallbacks[] = {{pim::ENTITY_NICKNAME, 1},
                                             {pim::ENTITY_ORGANIZATION, 1},
                                             {pim::ENTITY_EMAIL, 1},
                                             {pim::ENTITY_PHONE, 1}};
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

QString normalizedDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-?(\\d{2})-?(\\d{2})(?:[T ].*)?$"));
    static const QRegularExpression noYear(QStringLiteral("^--(\\d{2})-?(\\d{2})$"));
    static const QRegularExpression us(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})$"));
    if (const auto m = iso.match(trimmed); m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (date.isValid())
            return date.toString(Qt::ISODate);
    }
    if (const auto m = noYear.match(trimmed); m.hasMatch()) {
        if (QDate(2000, m.captured(1).toInt(), m.captured(2).toInt()).isValid())
            return QStringLiteral("--%1-%2").arg(m.captured(1), m.captured(2));
    }
    if (const auto m = us.match(trimmed); m.hasMatch()) {
        if (m.captured(1).toInt() == 0)
            return {}; // "0/0/00": the mail program's way of writing no date
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
        if (date.isValid())
            return date.toString(Qt::ISODate);
    }
    return trimmed;
}
