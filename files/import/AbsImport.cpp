#include "files/import/AbsImport.h"

#include "core/model/EntityType.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

AbsImport::~AbsImport() = default;

QByteArray readImportFile(const QString &path)
{
    QFile file(path);
    const auto fail = [&] {
        return ImportError(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    // A pipe, a device or a link to one (/dev/zero, /dev/urandom) never ends, or blocks for good:
    // only files are read, and only up to a size no address book reaches.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw ImportError(QStringLiteral("Cannot read %1: it is not a regular file").arg(QDir::toNativeSeparators(path)));
    if (info.size() > kMaxImportFileBytes)
        throw ImportError(QStringLiteral("Cannot read %1: it is larger than %2 GB, which no contacts file is")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(kMaxImportFileBytes >> 30));
    if (!file.open(QIODevice::ReadOnly))
        throw fail();
    // Read no more than the limit even if the file grows meanwhile.
    QByteArray data;
    data.reserve(qsizetype(std::min<qint64>(info.size(), kMaxImportFileBytes)));
    while (data.size() <= kMaxImportFileBytes) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        data += chunk;
    }
    if (file.error() != QFileDevice::NoError)
        throw fail();
    if (data.size() > kMaxImportFileBytes)
        throw ImportError(QStringLiteral("Cannot read %1: it is larger than %2 GB, which no contacts file is")
                              .arg(QDir::toNativeSeparators(path))
                              .arg(kMaxImportFileBytes >> 30));
    return data;
}

void nameUnnamedContact(Contact &contact)
{
    if (!contact.fullName().trimmed().isEmpty())
        return;
    // Phones write a card for a bare number or company; the name is what a user would look for.
    const std::pair<pim::EntityType, int> fallbacks[] = {{pim::ENTITY_NICKNAME, pim::nickname::Name},
                                             {pim::ENTITY_ORGANIZATION, pim::organization::Company},
                                             {pim::ENTITY_EMAIL, pim::email::Address},
                                             {pim::ENTITY_PHONE, pim::phone::Number}};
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

namespace {

// Reads digits digits of text from pos on, ASCII only; -1 when they are not all there.
int asciiNumber(QStringView text, qsizetype &pos, int digits)
{
    if (pos + digits > text.size())
        return -1;
    int n = 0;
    for (int i = 0; i < digits; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        n = n * 10 + (c - u'0');
    }
    pos += digits;
    return n;
}

// "19900228" or "1990-02-28" in plain ASCII digits, the form nearly every file writes, without
// the pattern matching below: the date (maybe invalid), or a null date for any other text.
std::optional<QDate> plainIsoDate(QStringView text)
{
    qsizetype pos = 0;
    const int year = asciiNumber(text, pos, 4);
    if (year < 0)
        return std::nullopt;
    const qsizetype hyphens = text.size() - 8;
    if (hyphens != 0 && hyphens != 2)
        return std::nullopt;
    if (hyphens == 2 && (text[4] != u'-' || text[7] != u'-'))
        return std::nullopt;
    pos += hyphens / 2;
    const int month = asciiNumber(text, pos, 2);
    pos += hyphens / 2;
    const int day = asciiNumber(text, pos, 2);
    if (month < 0 || day < 0)
        return std::nullopt;
    return QDate(year, month, day);
}

} // namespace

QString normalizedDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (const auto date = plainIsoDate(trimmed)) {
        // No other spelling below starts with four digits. A valid date is written back as
        // QDate would write it (four-digit year, hyphens), without formatting it again.
        if (!date->isValid())
            return trimmed;
        if (trimmed.size() == 10)
            return trimmed;
        const QStringView digits(trimmed);
        QString iso;
        iso.reserve(10);
        iso.append(digits.first(4)).append(u'-').append(digits.sliced(4, 2)).append(u'-').append(digits.sliced(6, 2));
        return iso;
    }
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
