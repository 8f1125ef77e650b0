#include "core/model/ContactFormat.h"

#include "core/model/Entity.h"

#include <QCryptographicHash>

#include <iterator>

QString formatFullName(const Entity &name)
{
    // Every import and phone read calls this per contact: one buffer, no temporaries.
    const QString parts[] = {name.text(5), name.text(2), name.text(4), name.text(3), name.text(6)};
    qsizetype size = 0;
    for (const QString &part : parts)
        size += part.size() + 1;
    QString result;
    result.reserve(size);
    result += parts[0];
    for (qsizetype i = 1; i < qsizetype(std::size(parts)); ++i) {
        if (!parts[i].isEmpty()) {
            result += QLatin1Char(' ');
            result += parts[i];
        }
    }
    return std::move(result).trimmed();
}

QString formatAddress(const Entity &postal)
{
    const QString street = postal.text(4);
    const QString city = postal.text(7);
    const QString region = postal.text(8);
    const QString postcode = postal.text(9);
    const QString country = postal.text(10);

    QString result;
    result.reserve(street.size() + city.size() + region.size() + postcode.size() + country.size() + 5);
    result += street;
    if (!city.isEmpty() || !region.isEmpty()) {
        result += QLatin1Char('\n');
        if (!city.isEmpty()) {
            result += city;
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
    return std::move(result).trimmed();
}

QString photoHash(const QByteArray &pictureBytes)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(pictureBytes, QCryptographicHash::Md5).toBase64());
}

QString photoHash(const Entity &photo)
{
    return photoHash(photo.bytes(15));
}

int phoneSortOrder(const Entity &phone)
{
    switch (phone.value(2).toInt()) {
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
    return phoneSortOrder(a) < phoneSortOrder(b);
}
