/*
 * Turns a contact's stored photo bytes into a picture of a given width. bytesOf takes the bytes of
 * the contact's first photo entity, decode reads them as JPEG and then as PNG through decodeAs,
 * and emptyContact supplies the placeholder picture at the same width when no picture can be read.
 */
#include "ui/contacts/ContactPhoto.h"

#include "core/model/Contact.h"
#include "core/model/EntityType.h"

#include <QBuffer>
#include <QImageReader>
#include <QPixmapCache>

#include <algorithm>

namespace contactphoto {

namespace {

QImage decodeAs(const QByteArray &bytes, const char *format, int width)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer, format);
    // Only the two formats phones store; other bytes show the empty picture.
    reader.setAutoDetectImageFormat(false);
    // A look at the header first: PNG bytes handed to the JPEG decoder only produce warnings.
    if (!reader.canRead())
        return {};
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0) {
        // Keeps the aspect ratio and rounds to the nearest pixel, in 64 bits so a large height
        // times the width cannot overflow: a 3000×4000 picture at width 18 gives (72000 + 1500) /
        // 3000 = 24.
        const qint64 height = (qint64(full.height()) * width + full.width() / 2) / full.width();
        reader.setScaledSize(QSize(width, int(std::clamp<qint64>(height, 1, 16384))));
    }
    QImage image = reader.read();
    // Covers a reader that ignored the scaled size or reported no size, so the caller always gets
    // the asked width.
    if (!image.isNull() && image.width() != width)
        image = image.scaledToWidth(width, Qt::FastTransformation);
    return image;
}

} // namespace

QImage decode(const QByteArray &bytes, int width)
{
    if (bytes.isEmpty())
        return {};
    QImage image = decodeAs(bytes, "jpeg", width);
    if (image.isNull())
        image = decodeAs(bytes, "png", width);
    return image;
}

QPixmap emptyContact(int width)
{
    // The width is part of the key, so each width is loaded and scaled only once and different
    // widths do not replace each other.
    const QString key = QStringLiteral("qcp-empty-contact:%1").arg(width);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap.load(QStringLiteral(":/res/empty_contact.png"));
    if (!pixmap.isNull())
        pixmap = pixmap.scaledToWidth(width, Qt::FastTransformation);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QByteArray bytesOf(const Contact &contact)
{
    const QList<Entity> &photos = contact.entities(pim::ENTITY_PHOTO);
    return photos.isEmpty() ? QByteArray() : photos.first().bytes(pim::photo::Bytes);
}

} // namespace contactphoto
