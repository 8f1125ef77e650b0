/*
 * Draws contacts as business cards onto a paged device, eight per page in two columns of four
 * rows. paint walks the ContactSource one contact at a time, asks cardRect for the slot's
 * rectangle, then has renderCard draw that contact into an image of exactly that size and copies
 * it onto the page. renderCard sizes everything from the card width through metricsFor and stacks
 * text blocks with drawField, whose returned height moves the next block down. Each card image is
 * drawn and dropped before the next contact is read.
 */
#include "files/print/ContactCardPainter.h"

#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/ContactSource.h"
#include "files/export/OrganizationLine.h"

#include <QDate>
#include <QGuiApplication>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

// Pixel sizes for one card, all derived from its width by metricsFor.
struct Metrics
{
    int font;    // base font pixel size
    int gap;     // between text blocks
    int padding; // inside the border
    int border;
};

// Proportions of a card; computed per card width so that any printer gives the same layout.
Metrics metricsFor(int width)
{
    // For a width of 339: font 12, gap 3, padding 8 and border 1. Font and border never go below
    // 1. Gap drops to 0 below a width of 113, and padding below 40.
    return {std::max(1, width * 12 / 339), width / 113, width * 10 / 399, std::max(1, width * 2 / 399)};
}

// Uses the first photo only, and only when photoFormat calls its bytes JPEG or PNG; any other
// photo falls through to the placeholder.
QImage pictureOf(const Contact &contact)
{
    const QList<Entity> &photos = contact.entities(pim::ENTITY_PHOTO);
    QImage image;
    if (!photos.isEmpty()) {
        const QByteArray bytes = photos.first().bytes(pim::photo::Bytes);
        const QByteArray format = photoFormat(bytes);
        if (format == "JPEG" || format == "PNG")
            image.loadFromData(bytes, format.constData());
    }
    // Null here covers no photo, an unsupported format and bytes that failed to decode.
    if (image.isNull()) {
        // Most cards have no photo: decode the placeholder once, not once per card.
        static const QImage placeholder(QStringLiteral(":/files/empty_contact.png"));
        image = placeholder;
    }
    return image;
}

QString shortDate(const QString &iso)
{
    // Only the first ten characters are parsed, so a date-time such as "1980-05-17T08:00" still
    // shows as a date. Text that is not a full ISO date, such as "--05-17", is returned unchanged.
    const QDate date = QDate::fromString(iso.left(10), Qt::ISODate);
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : iso;
}

} // namespace

// The font arrives by value, so bold and italic never reach the caller's copy. With an empty value
// the painter keeps the bold italic font and only the label height is returned.
int ContactCardPainter::drawField(QPainter &painter, QFont font, int x, int y, int width, const QString &label,
                                  const QString &value, bool sameLine)
{
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    const QRect labelRect = painter.boundingRect(QRect(x, y, width, 0), Qt::TextWordWrap, label);
    painter.drawText(labelRect, Qt::TextWordWrap, label);
    if (value.isEmpty())
        return labelRect.height();
    font.setBold(false);
    font.setItalic(false);
    painter.setFont(font);
    if (sameLine) {
        // The value goes to the right of the label, 3 pixels after it, as far as the field's right
        // edge. Only the label's height is returned, whatever the value needs.
        const QRect valueRect(QPoint(labelRect.right() + 3, labelRect.top()), QPoint(labelRect.left() + width - 2, labelRect.bottom()));
        painter.drawText(valueRect, Qt::TextWordWrap, value);
        return labelRect.height();
    }
    // Otherwise the value wraps anywhere in the width left after the label, so long numbers or
    // addresses without spaces still break. The taller of the two blocks is returned.
    const QRect valueRect = painter.boundingRect(QRect(labelRect.right() + 3, y, width - labelRect.width() - 3, 0),
                                                 Qt::TextWrapAnywhere, value);
    painter.drawText(valueRect, Qt::TextWrapAnywhere, value);
    return std::max(labelRect.height(), valueRect.height());
}

QImage ContactCardPainter::renderCard(int w, int h, const Contact &contact)
{
    const Metrics m = metricsFor(w);
    QImage card(w, h, QImage::Format_RGB32);
    card.fill(QColor(255, 255, 255));
    QPainter painter(&card);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(QColor(185, 185, 187), m.border, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Inset by half the pen width so the stroke stays inside the image.
    painter.drawRect(QRect(QPoint(m.border / 2, m.border / 2), QPoint(w - 1 - m.border, h - 1 - m.border)));

    const int pictureSide = w / 3;
    // KeepAspectRatio: a non-square photo fills the square in one dimension only.
    const QImage picture = pictureOf(contact).scaled(pictureSide, pictureSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(m.padding, m.padding, picture);

    // For a width of 339, the picture is 113 wide, x is 8 + 3 + 113 = 124, and the text is 339 - 8
    // - 124 = 207 wide.
    const int x = m.padding + m.gap + pictureSide;
    const int textWidth = w - m.padding - x;
    painter.setPen(Qt::black);
    // Text that does not fit is cut at the card's inner edge rather than spilling over the border.
    painter.setClipRect(QRect(0, 0, w - m.border, h - m.border));
    QFont font = QGuiApplication::font();
    // The name is a seventh larger than the other text: 13 pixels against 12.
    font.setPixelSize(m.font + m.font / 7);
    int y = m.padding;
    y += drawField(painter, font, x, y, textWidth, contact.fullName(), QString(), false) + m.gap;
    font.setPixelSize(m.font);

    const QList<Entity> &organizations = contact.entities(pim::ENTITY_ORGANIZATION);
    if (!organizations.isEmpty()) {
        const QString line = organizationLine(organizations.first());
        if (!line.isEmpty())
            y += drawField(painter, font, x, y, textWidth, line, QString(), false) + m.gap;
    }
    for (const Entity &event : contact.entities(pim::ENTITY_EVENT)) {
        // Only events whose label value is 3 are printed, and each of them gets its own line.
        if (event.value(pim::event::Label).toInt() == 3)
            y += drawField(painter, font, x, y, textWidth, QStringLiteral("Birthday:"), shortDate(event.text(pim::event::Date)),
                           false)
                 + m.gap;
    }
    QList<Entity> phones = contact.entities(pim::ENTITY_PHONE);
    // The stable sort keeps phones that phoneLessThan ranks equal in their stored order; only the
    // first four are drawn.
    std::stable_sort(phones.begin(), phones.end(), phoneLessThan);
    for (qsizetype i = 0; i < std::min<qsizetype>(phones.size(), 4); ++i) {
        const QString label = displayedLabel(pim::ENTITY_PHONE, phones.at(i)) + u':';
        y += drawField(painter, font, x, y, textWidth, label, phones.at(i).text(pim::phone::Number), true) + m.gap;
    }
    const QList<Entity> &emails = contact.entities(pim::ENTITY_EMAIL);
    if (!emails.isEmpty())
        y += drawField(painter, font, x, y, textWidth, QStringLiteral("E-Mail:"), emails.first().text(pim::email::Address),
                       true)
             + m.gap;
    const QList<Entity> &addresses = contact.entities(pim::ENTITY_POSTAL);
    // The address is the last block, so y is not advanced after it.
    if (!addresses.isEmpty())
        drawField(painter, font, x, y, textWidth, QStringLiteral("Address:"), formatAddress(addresses.first()), false);
    return card;
}

QRect ContactCardPainter::cardRect(const QSize &area, int slot)
{
    // Laid out inside the printable area, so all four rows fit on every paper size.
    const int width = area.width();
    const int columnGap = width / 41;
    const int cardWidth = (width - columnGap) / 2;
    const int rowGap = width * 45 / 570 / 2;
    // For a printable area of 740 x 1069: the column gap is 18, cards are 361 wide and the row gap
    // is 29. The height is min(225, (1069 - 87) / 4 = 245) = 225, so the 16:10 shape wins unless
    // the page is too short for four rows.
    const int cardHeight = std::min(cardWidth * 10 / 16, (area.height() - 3 * rowGap) / 4);
    // Even slots go in the left column and slot / 2 gives the row. Slot 5 lands at (379, 508) in
    // the example above.
    return {(slot % 2) * (cardWidth + columnGap), (slot / 2) * (cardHeight + rowGap), cardWidth, cardHeight};
}

int ContactCardPainter::paint(QPagedPaintDevice &device, ContactSource &contacts,
                              const std::function<bool(qsizetype, qsizetype)> &more)
{
    const QSize area = device.pageLayout().paintRectPixels(device.logicalDpiX()).size();
    QPainter painter(&device);
    painter.setFont(QGuiApplication::font());
    const qsizetype total = contacts.count();
    int printed = 0;
    for (qsizetype i = 0; i < total; ++i) {
        // The callback gets the 1-based number of the card about to be drawn; false stops before
        // that card is drawn.
        if (more && !more(i + 1, total))
            break;
        // A new page starts only before a card that would overflow the current one, so no blank
        // page trails. An empty source draws nothing and returns 0.
        if (printed > 0 && printed % kCardsPerPage == 0)
            device.newPage();
        const QRect rect = cardRect(area, printed % kCardsPerPage);
        painter.drawImage(rect.topLeft(), renderCard(rect.width(), rect.height(), contacts.contactAt(i)));
        ++printed;
    }
    // Ends the painter so the device completes its last page before the count is returned.
    painter.end();
    return printed;
}
