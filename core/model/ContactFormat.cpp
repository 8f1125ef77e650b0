#include "core/model/ContactFormat.h"

#include "core/model/Entity.h"

#include <QCryptographicHash>

QString formatFullName(const Entity &name)
{
    QString result = name.text(5);
    for (int column : {2, 4, 3, 6}) {
        const QString part = name.text(column);
        if (!part.isEmpty())
            result += QLatin1Char(' ') + part;
    }
    return result.trimmed();
}

QString formatAddress(const Entity &postal)
{
    const QString street = postal.text(4);
    const QString city = postal.text(7);
    const QString region = postal.text(8);
    const QString postcode = postal.text(9);
    const QString country = postal.text(10);

    QString result = street;
    if (!city.isEmpty() || !region.isEmpty()) {
        result += QLatin1Char('\n');
        if (!city.isEmpty()) {
            result += city;
            if (!region.isEmpty() || !postcode.isEmpty())
                result += QLatin1Char(',');
        }
        if (!region.isEmpty())
            result += QLatin1Char(' ') + region;
        if (!postcode.isEmpty())
            result += QLatin1Char(' ') + postcode;
    }
    if (!country.isEmpty())
        result += QLatin1Char('\n') + country;
    return result.trimmed();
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
