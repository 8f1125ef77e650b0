// Printed cards: page layout, the placeholder picture, phone choice, and the PDF file.
#include "core/model/EntityType.h"
#include "files/export/ContactFileExporter.h"
#include "files/export/ContactSource.h"
#include "files/print/ContactCardPainter.h"
#include "files/print/PdfExport.h"
#include "TestContacts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTest>

using testing::entity;
using testing::s;

namespace {

// Contact i gets id i + 1, the name "Person i+1" and one phone "555-i" labelled "2".
QList<Contact> people(int count)
{
    QList<Contact> contacts;
    for (int i = 0; i < count; ++i) {
        Contact c(i + 1, QString(), QStringLiteral("Person %1").arg(i + 1));
        c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, QStringLiteral("555-%1").arg(i)}, {pim::phone::Label, s("2")}}));
        contacts.append(c);
    }
    return contacts;
}

// Counts page objects in the raw PDF. "[^s]" leaves out the "/Type /Pages" tree node, and Latin-1
// keeps one character per byte.
int pagesOf(const QByteArray &pdf)
{
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

// Fraction of pixels in a rectangle that are not white.
double inkIn(const QImage &image, const QRect &rect)
{
    // Both rectangle edges are inclusive, so QRect(10, 10, 100, 100) scans x and y from 10 to 109:
    // 10000 pixels.
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                ++ink;
        }
    }
    return double(ink) / (rect.width() * rect.height());
}

} // namespace

class TestPrintCards final : public QObject
{
    Q_OBJECT

private slots:
    // Eight cards fit a page: 9 contacts need 2 pages, 17 need 3, and zero contacts still give one
    // empty page.
    void pagesByCount_data()
    {
        QTest::addColumn<int>("contacts");
        QTest::addColumn<int>("pages");
        QTest::newRow("none: one empty page") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("eight fill a page") << 8 << 1;
        QTest::newRow("nine need two") << 9 << 2;
        QTest::newRow("seventeen need three") << 17 << 3;
    }

    void pagesByCount()
    {
        QFETCH(int, contacts);
        QFETCH(int, pages);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cards.pdf"));
        ContactListSource source(people(contacts));
        // write returns the number of contacts it wrote, which must equal the input count.
        QCOMPARE(PdfExport::write(source, path), contacts);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray pdf = file.readAll();
        // The file must begin with the PDF header before its pages are counted.
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(pagesOf(pdf), pages);
    }

    // Each row is a printable area in device pixels; cardRect has to fit every one of them.
    void cardsStayOnThePage_data()
    {
        QTest::addColumn<QSize>("area");
        // Printable areas at 96 dpi with 20 point margins.
        QTest::newRow("A4 portrait") << QSize(740, 1070);
        QTest::newRow("Letter portrait") << QSize(763, 1003);
        QTest::newRow("A5 portrait") << QSize(506, 741);
        QTest::newRow("A4 landscape") << QSize(1070, 740);
    }

    // Every card lies wholly inside the printable area, no two overlap, and they fill it in
    // two columns of four rows.
    void cardsStayOnThePage()
    {
        QFETCH(QSize, area);
        const QRect page(QPoint(0, 0), area);
        QList<QRect> cards;
        // Every slot on a page is checked against the page and against all earlier slots.
        for (int slot = 0; slot < ContactCardPainter::kCardsPerPage; ++slot) {
            const QRect card = ContactCardPainter::cardRect(area, slot);
            QVERIFY2(page.contains(card), qPrintable(QStringLiteral("slot %1").arg(slot)));
            // Each card is wider than a third of the area, which rules out three cards side by
            // side.
            QVERIFY(card.width() > area.width() / 3);
            for (const QRect &other : cards)
                QVERIFY(!other.intersects(card));
            cards.append(card);
        }
        // Slots 0 and 1 share a row and slot 2 starts below slot 0, so slots fill rows left to
        // right.
        QCOMPARE(cards.at(1).top(), cards.at(0).top());
        QVERIFY(cards.at(2).top() > cards.at(0).bottom());
    }

    void placeholderPictureWithoutPhoto()
    {
        Contact none(1, QString(), s("No Photo"));
        // renderCard draws one card of the given width and height into an image.
        const QImage card = ContactCardPainter::renderCard(360, 225, none);
        // The placeholder is drawn where the picture goes (top left, a third of the width).
        QVERIFY(inkIn(card, QRect(10, 10, 100, 100)) > 0.2);
        Contact broken = none;
        broken.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, QByteArray("not a picture")}}));
        // Photo bytes that cannot be decoded give exactly the same image as having no photo at
        // all.
        QCOMPARE(ContactCardPainter::renderCard(360, 225, broken), card);
    }

    // A PNG photo is drawn as it is, without the JPEG decoder's complaints about its bytes.
    void pngPhotoIsDrawnWithoutWarnings()
    {
        // The pattern matches any text, so any warning during this test fails it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        // A plain dark blue 40 by 40 picture, stored as PNG bytes in memory.
        QImage picture(40, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkBlue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(picture.save(&buffer, "PNG"));
        Contact none(1, QString(), s("Photo"));
        const QImage placeholder = ContactCardPainter::renderCard(360, 225, none);
        Contact withPhoto = none;
        withPhoto.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, png}}));
        const QImage card = ContactCardPainter::renderCard(360, 225, withPhoto);
        // The card with the photo has to differ from the placeholder card.
        QVERIFY(card != placeholder);
        // Counts exact dark-blue pixels in the 100 by 100 picture area; more than 400 of its 10000
        // means the photo itself was drawn there.
        int blue = 0;
        for (int y = 10; y < 110; ++y) {
            for (int x = 10; x < 110; ++x)
                blue += card.pixel(x, y) == QColor(Qt::darkBlue).rgb() ? 1 : 0;
        }
        QVERIFY2(blue > 400, qPrintable(QString::number(blue)));
    }

    void bestFourPhonesAreShown()
    {
        // Six phones stored worst first: the card shows mobile, main, home and work.
        Contact c(1, QString(), s("Six Phones"));
        for (const auto &[code, number] : {std::pair{4, "fax"}, std::pair{6, "pager"}, std::pair{3, "work"},
                                           std::pair{1, "home"}, std::pair{12, "main"}, std::pair{2, "mobile"}})
            c.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s(number)}, {pim::phone::Label, QString::number(code)}}));
        Contact best(1, QString(), s("Six Phones"));
        for (const auto &[code, number] : {std::pair{2, "mobile"}, std::pair{12, "main"}, std::pair{1, "home"},
                                           std::pair{3, "work"}})
            best.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s(number)}, {pim::phone::Label, QString::number(code)}}));
        // Six phones in worst-first order must render the same as only the best four in order, so
        // the painter chooses and orders phones by label, not by storage order.
        QCOMPARE(ContactCardPainter::renderCard(360, 225, c), ContactCardPainter::renderCard(360, 225, best));
    }

    void unwritablePdfIsAnError()
    {
        ContactListSource source(people(1));
        // A path in a folder that does not exist makes the PDF write throw runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)PdfExport::write(source, QStringLiteral("/nonexistent/a.pdf")));
    }

    void canceledPdfLeavesNoFile()
    {
        QTemporaryDir dir;
        ContactListSource source(people(20));
        // The progress callback returns false at record 10, which cancels the export of 20 cards.
        const auto result = ContactFileExporter::run(source, ExportFormat::Pdf, dir.filePath(QStringLiteral("a.pdf")),
                                                     [](qsizetype current, qsizetype) { return current < 10; });
        QVERIFY(result.canceled);
        // A canceled PDF export leaves no file in the folder.
        QVERIFY(QDir(dir.path()).isEmpty());
    }
};

QTEST_MAIN(TestPrintCards)
#include "tst_printcards.moc"
