#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>

class Contact;
class ContactSource;
class QFont;
class QPagedPaintDevice;
class QPainter;

// Business cards, eight to a page in two columns: picture, name, organization, birthdays, the
// four most important phones, the first e-mail and the first address. Draws on any paged
// device (a printer, a PDF writer) without widgets.
class ContactCardPainter final
{
public:
    static constexpr int kCardsPerPage = 8;

    // Paints every contact, one at a time; returns the number of cards drawn. `more` is asked
    // before each card and may stop the job (false).
    static int paint(QPagedPaintDevice &device, ContactSource &contacts,
                     const std::function<bool(qsizetype current, qsizetype total)> &more = {});

    // Where card `slot` (0..7) of a page goes inside a printable area of the given size.
    [[nodiscard]] static QRect cardRect(const QSize &area, int slot);

    // One card of w x h pixels.
    [[nodiscard]] static QImage renderCard(int width, int height, const Contact &contact);

    // A bold italic label, then the value on the same line or wrapped after it; the height used.
    static int drawField(QPainter &painter, QFont font, int x, int y, int width, const QString &label,
                         const QString &value, bool sameLine);
};
