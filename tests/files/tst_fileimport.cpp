// vCard and CSV import against golden fixtures: files as phones, mail programs and web
// address books write them.
#include "core/model/EntityType.h"
#include "files/import/AbsImport.h"
#include "files/import/CSVImport.h"
#include "files/import/CsvReader.h"
#include "files/import/ImportFormat.h"
#include "files/import/VCardImport.h"
#include "tests/files/ContactDump.h"
#include "tests/files/GoldenFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Root folder of all fixtures, taken from the QCP_FILES_DATA macro; every fixture path in this
// test joins a folder below it.
const QString kData = QStringLiteral(QCP_FILES_DATA);

// The bytes of a literal that holds zero bytes.
template <std::size_t N>
QByteArray raw(const char (&text)[N])
{
    // N - 1 drops the literal's own terminating zero but keeps every embedded one. Building the
    // QByteArray from the bare pointer would stop at the first zero byte, so raw("a\0b") gives
    // three bytes where the plain constructor gives one.
    return QByteArray(text, N - 1);
}

// Every record of a file, as the golden files hold it.
QByteArray importDump(const QString &path)
{
    // The format comes from the file itself, so a golden run checks format detection as well as
    // parsing.
    const auto importer = createImporter(importFormatOfFile(path));
    importer->open(path);
    // The record count is written before any record, so a change in how cards or rows are counted
    // shows up in the golden diff even when every contact still reads.
    QString out = QStringLiteral("records %1\n").arg(importer->count());
    while (importer->hasNext()) {
        // An empty optional marks a record the importer could not read. It still takes one line in
        // the dump, so record positions stay visible.
        const std::optional<Contact> contact = importer->next();
        out += contact ? contactdump::dump(*contact) : QStringLiteral("unreadable record\n");
    }
    // Problems come first, then warnings, each in the importer's order; the .expected files depend
    // on this exact sequence.
    for (const QString &problem : importer->problems())
        out += QStringLiteral("problem: %1\n").arg(problem);
    for (const QString &warning : importer->warnings())
        out += QStringLiteral("warning: %1\n").arg(warning);
    // The comparison is made on UTF-8 bytes, so non-ASCII values must match byte for byte.
    return out.toUtf8();
}

// Unlike importDump, records that fail to read are dropped. Index k in the result is therefore the
// k-th readable contact, which is how field_data counts contacts.
QList<Contact> importAll(const QString &path)
{
    const auto importer = createImporter(importFormatOfFile(path));
    importer->open(path);
    QList<Contact> contacts;
    while (importer->hasNext()) {
        // Only readable records are appended; unreadable ones leave no gap in the list.
        if (auto contact = importer->next())
            contacts.append(*contact);
    }
    return contacts;
}

void addFilesOf(const QString &folder, const QString &pattern)
{
    // Each row name is the folder plus the file name, so a failing row names its fixture.
    const QDir dir(kData + u'/' + folder);
    // Sorting by name keeps the rows in a stable order on every file system.
    const QStringList names = dir.entryList({pattern}, QDir::Files, QDir::Name);
    // This fails the data function when the folder is missing or the pattern matches nothing.
    // Without it the test would run zero rows and pass silently.
    QVERIFY2(!names.isEmpty(), qPrintable(dir.path()));
    for (const QString &name : names)
        QTest::newRow(qPrintable(folder + u'/' + name)) << dir.filePath(name);
}

// Reads `card`, which holds Ann Lee's card alone, with `importer` into `contact`; the importer
// keeps the reports for the caller to check.
void readAnnLee(VCardImport &importer, const QByteArray &card, std::optional<Contact> &contact)
{
    // The card is read from memory, with no file involved.
    importer.openData(card);
    // The QVERIFY and QCOMPARE macros here return only from this helper. Each caller must
    // therefore check QTest::currentTestFailed() before it uses `contact`.
    QCOMPARE(importer.count(), 1);
    contact = importer.next();
    QVERIFY(contact);
    QCOMPARE(contact->fullName(), QStringLiteral("Ann Lee"));
}

// An import's problems or warnings: none when `part` is empty, else exactly one, holding `part`.
void checkReports(const QStringList &reports, const QString &part)
{
    // An empty `part` means no report at all is allowed. The joined list goes into the message, so
    // a failure shows every unexpected report.
    if (part.isEmpty()) {
        QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
        return;
    }
    // Exactly one report must be present. A second one fails here even when the first one matches.
    QCOMPARE(reports.size(), 1);
    QVERIFY2(reports.first().contains(part), qPrintable(reports.first()));
}

} // namespace

// Each private slot is one Qt Test case, and a slot with the _data suffix supplies the rows for
// the slot of the same name.
class TestFileImport final : public QObject
{
    Q_OBJECT

private slots:
    // Adds one row per .vcf and .csv fixture below the import folders.
    void goldenImport_data()
    {
        QTest::addColumn<QString>("path");
        // A new fixture in either folder becomes a row without editing this file, but it needs a
        // matching .expected file.
        addFilesOf(QStringLiteral("vcard/import"), QStringLiteral("*.vcf"));
        addFilesOf(QStringLiteral("csv/import"), QStringLiteral("*.csv"));
    }

    // Each fixture's contacts, every value and its type, exactly as reviewed in its .expected file.
    void goldenImport()
    {
        QFETCH(QString, path);
        // The golden file sits beside its fixture, with ".expected" appended to the full name.
        QCP_COMPARE_GOLDEN(importDump(path), path + QStringLiteral(".expected"));
    }

    // Each row picks one value out of one fixture. The columns are the file below kData, the index
    // among readable contacts, the entity type, the index among that contact's entities of that
    // type, the value column, and the expected text.
    void field_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("contact");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("entity");
        QTest::addColumn<int>("column");
        // Expected values are compared as text, so numeric labels are written as strings here.
        QTest::addColumn<QString>("expected");
        using namespace pim;
        // Fixture paths are relative to kData, and field() joins them.
        const QString qp = QStringLiteral("vcard/import/v21_quoted_printable.vcf");
        const QString charsets = QStringLiteral("vcard/import/v21_charsets.vcf");
        const QString apple = QStringLiteral("vcard/import/v30_apple_groups.vcf");
        const QString v4 = QStringLiteral("vcard/import/v40_basics.vcf");
        const QString outlook = QStringLiteral("csv/import/outlook_windows1252.csv");
        const QString google = QStringLiteral("csv/import/google_utf8_bom.csv");
        const QString semicolon = QStringLiteral("csv/import/own_columns_semicolon.csv");
        // The entity index and the column are picked separately. For example, index 0 with
        // name::Last reads the family name of the contact's first name entity.
        QTest::newRow("N: family name is component 0") << qp << 0 << int(ENTITY_NAME) << 0 << name::Last << QStringLiteral("Ångström");
        QTest::newRow("N: given name split by a soft break inside ë") << qp << 0 << int(ENTITY_NAME) << 0 << name::First << QStringLiteral("Zoë");
        QTest::newRow("QP note: CRLF, =3D and é across a soft break")
            << qp << 0 << int(ENTITY_NOTE) << 0 << note::Text << QStringLiteral("First line\r\nSecond line with = sign and café");
        // Entity index 1 is the contact's second phone, so the order in which the phones are
        // imported matters to this row.
        QTest::newRow("2.1 bare HOME;FAX is Home Fax") << qp << 0 << int(ENTITY_PHONE) << 1 << phone::Label << QStringLiteral("5");
        QTest::newRow("2.1 bare WORK is Work") << qp << 0 << int(ENTITY_PHONE) << 2 << phone::Label << QStringLiteral("3");
        QTest::newRow("CHARSET=ISO-8859-1") << charsets << 0 << int(ENTITY_NAME) << 0 << name::Last << QStringLiteral("Müller");
        QTest::newRow("CHARSET=Windows-1252 euro and dash") << charsets << 1 << int(ENTITY_NOTE) << 0 << note::Text << QStringLiteral("Costs 5€ – paid");
        QTest::newRow("CHARSET=Shift_JIS") << charsets << 2 << int(ENTITY_NAME) << 0 << name::Last << QStringLiteral("山田");
        QTest::newRow("no CHARSET, not UTF-8: Windows-1252")
            << QStringLiteral("vcard/import/no_charset_windows1252.vcf") << 0 << int(ENTITY_NAME) << 0 << name::First << QStringLiteral("José");
        QTest::newRow("item1.TEL with standard label Mobile") << apple << 0 << int(ENTITY_PHONE) << 0 << phone::Label << QStringLiteral("2");
        QTest::newRow("item2.TEL keeps its custom label") << apple << 0 << int(ENTITY_PHONE) << 2 << phone::CustomLabel << QStringLiteral("Boat");
        QTest::newRow("item3.EMAIL labelled Other") << apple << 0 << int(ENTITY_EMAIL) << 0 << email::Label << QStringLiteral("0");
        QTest::newRow("folded ADR value") << apple << 0 << int(ENTITY_POSTAL) << 0 << postal::Country << QStringLiteral("United States");
        QTest::newRow("X-ABADR country code") << apple << 0 << int(ENTITY_POSTAL) << 0 << postal::CountryCode << QStringLiteral("us");
        // The expected text is one unbroken line. A fold that lost or doubled a byte of the split
        // UTF-8 sequence would change the ö.
        QTest::newRow("fold inside a UTF-8 sequence")
            << apple << 0 << int(ENTITY_NOTE) << 0 << note::Text
            << QStringLiteral("A long note that an iPhone folds at seventy-five octets, and a smörgåsbord whose ö is split between two lines.");
        QTest::newRow("X-ABDATE anniversary") << apple << 0 << int(ENTITY_EVENT) << 1 << event::Label << QStringLiteral("1");
        QTest::newRow("BDAY --MMDD") << apple << 1 << int(ENTITY_EVENT) << 0 << event::Date << QStringLiteral("--07-04");
        QTest::newRow("BDAY --MM-DD") << apple << 2 << int(ENTITY_EVENT) << 0 << event::Date << QStringLiteral("--11-02");
        QTest::newRow("IMPP skype") << apple << 0 << int(ENTITY_IM) << 0 << im::Protocol << QStringLiteral("4");
        QTest::newRow("4.0 TEL tel: URI") << v4 << 0 << int(ENTITY_PHONE) << 0 << phone::Number << QStringLiteral("+86-138-0013-8000");
        QTest::newRow("4.0 BDAY basic format") << v4 << 0 << int(ENTITY_EVENT) << 0 << event::Date << QStringLiteral("1985-04-12");
        QTest::newRow("Outlook: Windows-1252 text") << outlook << 0 << int(ENTITY_NAME) << 0 << name::Last << QStringLiteral("Lefèvre");
        QTest::newRow("Outlook: Home Phone 2 is a phone of its own") << outlook << 0 << int(ENTITY_PHONE) << 1 << phone::Number << QStringLiteral("+33 1 98 76 54 32");
        QTest::newRow("Outlook: quoted note with comma, quote, line break")
            << outlook << 0 << int(ENTITY_NOTE) << 0 << note::Text << QStringLiteral("Met at the \"Salon\", 2019\r\nLikes café, not tea");
        QTest::newRow("Outlook: M/d/yyyy birthday") << outlook << 0 << int(ENTITY_EVENT) << 0 << event::Date << QStringLiteral("1980-01-15");
        QTest::newRow("Google: second value of a ::: cell") << google << 0 << int(ENTITY_PHONE) << 1 << phone::Number << QStringLiteral("+7 916 000-00-02");
        QTest::newRow("Google: custom phone label") << google << 0 << int(ENTITY_PHONE) << 2 << phone::CustomLabel << QStringLiteral("Dacha");
        QTest::newRow("Google: group without system group") << google << 0 << int(ENTITY_GROUP) << 0 << group::Name << QStringLiteral("Друзья");
        QTest::newRow("';' delimiter, quoted ';' in a cell") << semicolon << 0 << int(ENTITY_POSTAL) << 0 << postal::Street << QStringLiteral("Hauptstr. 5; Hinterhaus");
        QTest::newRow("last line without line end") << semicolon << 1 << int(ENTITY_NAME) << 0 << name::Last << QStringLiteral("Çelik");
        // The only row that reads a UTF-16 fixture. It checks a value taken from one column.
        QTest::newRow("UTF-16 file") << QStringLiteral("csv/import/google_utf16le_bom.csv") << 0 << int(ENTITY_IM) << 0 << im::Handle << QStringLiteral("ayse.yilmaz");
    }

    // The points each fixture is there for, one by one, so that a failure names the case.
    void field()
    {
        // The int columns are turned back into pim::EntityType and indexes below.
        QFETCH(QString, file);
        QFETCH(int, contact);
        QFETCH(int, type);
        QFETCH(int, entity);
        QFETCH(int, column);
        QFETCH(QString, expected);
        // Unreadable records are already gone, so `contact` counts only the contacts that were
        // read.
        const QList<Contact> contacts = importAll(kData + u'/' + file);
        // Checked before at(), so a missing contact fails the row instead of tripping QList's
        // bounds check.
        QVERIFY(contact < contacts.size());
        // A reference to the list of entities of one type, in import order.
        const QList<Entity> &entities = contacts.at(contact).entities(pim::EntityType(type));
        // On a miss the whole contact is dumped into the message, so the failure shows what was
        // imported in place of the entity that was expected.
        QVERIFY2(entity < entities.size(), qPrintable(contactdump::dump(contacts.at(contact))));
        // The value is compared as a string, whatever type the column holds.
        QCOMPARE(entities.at(entity).value(column).toString(), expected);
    }

    // Reads a file in which three cards cannot be read and checks that the other cards still
    // arrive in order.
    void brokenCardsAreSkippedAndCounted()
    {
        const QString path = kData + QStringLiteral("/vcard/import/many_cards_broken.vcf");
        const auto importer = createImporter(importFormatOfFile(path));
        importer->open(path);
        QStringList names;
        int unreadable = 0;
        // An empty optional counts as an unreadable card, and a contact adds its name.
        while (importer->hasNext()) {
            if (const auto contact = importer->next())
                names.append(contact->fullName());
            else
                ++unreadable;
        }
        // Only the first and fifth cards are readable. Reading resumes after each broken card
        // instead of stopping at the first one.
        QCOMPARE(names, (QStringList{QStringLiteral("Card One"), QStringLiteral("Card Five")}));
        QCOMPARE(unreadable, 3);
        // Three unreadable cards and the picture of card five, each with its line.
        QCOMPARE(importer->problems().size(), 4);
        // The first problem names the line of the first broken card. Problems are in file order,
        // so at(0) is that card.
        QVERIFY(importer->problems().at(0).contains(u"line 10"));
    }

    // A quote nobody closed costs its own row, never the rows after it; quoted line breaks
    // within reason are values, and every row keeps the line it began on.
    void csvQuotes_data()
    {
        // Each expected row is "line:cells joined by |", or "line:!" for a row the reader
        // rejected.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows");

        QString late = QStringLiteral("Name,Phone\n\"Bob,2\n");
        QStringList lateRows{QStringLiteral("1:Name|Phone"), QStringLiteral("2:!")};
        for (int i = 0; i < 60; ++i) {
            late += QStringLiteral("P%1,%1\n").arg(i);
            // Every one of those rows must still come out as its own row, with its own line.
            lateRows << QStringLiteral("%1:P%2|%2").arg(i + 3).arg(i);
        }
        late += QStringLiteral("Eve\",9\nZed,10\n");
        // Row 63 is rejected too, because its quote has no opening on that line.
        lateRows << QStringLiteral("63:!") << QStringLiteral("64:Zed|10");

        QTest::newRow("never closed") << QStringLiteral("Name,Phone\nAnn,1\n\"Bob,2\nCid,3\n")
                                      << QStringList{QStringLiteral("1:Name|Phone"), QStringLiteral("2:Ann|1"),
                                                     QStringLiteral("3:!"), QStringLiteral("4:Cid|3")};
        // The same case with no line end after the quote. The last row still gets its line number
        // and its error.
        QTest::newRow("never closed, last line") << QStringLiteral("Name,Phone\nAnn,1\n\"Bob,2")
                                                 << QStringList{QStringLiteral("1:Name|Phone"), QStringLiteral("2:Ann|1"),
                                                                QStringLiteral("3:!")};
        QTest::newRow("closed only by a later stray quote") << late << lateRows;
        QTest::newRow("quoted line breaks are a value")
            << QStringLiteral("Name,Note\r\nAnn,\"one\r\ntwo, \"\"three\"\"\"\r\nCid,x\r\n")
            << QStringList{QStringLiteral("1:Name|Note"), QStringLiteral("2:Ann|one\r\ntwo, \"three\""), QStringLiteral("4:Cid|x")};
        // A quote closed by the end of the file, with no line end after it, is an ordinary value.
        QTest::newRow("closed at the end of the file") << QStringLiteral("Name\n\"Ann\"")
                                                       << QStringList{QStringLiteral("1:Name"), QStringLiteral("2:Ann")};
    }

    // Parses text directly with CsvReader, bypassing the importer, with ',' as the delimiter.
    void csvQuotes()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QStringList got;
        // Rows arrive in file order, and each one carries the line it began on.
        for (const CsvReader::Row &row : CsvReader::parse(text, u',')) {
            // A row with an error carries no cells. Half a row is never passed on as if it were
            // whole.
            QVERIFY(row.error.isEmpty() || row.cells.isEmpty());
            // A rejected row is written as "!", so the expected list shows it without depending on
            // the error text.
            got << QStringLiteral("%1:%2").arg(row.line).arg(row.error.isEmpty() ? row.cells.join(u'|') : QStringLiteral("!"));
        }
        QCOMPARE(got, rows);
    }

    // Through the importer: the lost row is reported with its line, the others are contacts.
    void csvStrayQuoteIsReported()
    {
        // A fixture outside the import folder, so goldenImport does not pick it up.
        const QString path = kData + QStringLiteral("/csv/stray_quote.csv");
        const auto importer = createImporter(importFormatOfFile(path));
        importer->open(path);
        QStringList names;
        while (importer->hasNext()) {
            if (const auto contact = importer->next())
                names.append(contact->fullName());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Cid Moss"), QStringLiteral("Dee Ray")}));
        checkReports(importer->problems(), QStringLiteral("line 3"));
    }

    // Each card holds a single PHOTO, with its Base64 value folded in a different way.
    void base64Photo_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QByteArray>("expected");
        // The 2.1 head uses ENCODING=BASE64 and an N property, and the 3.0 head uses ENCODING=b
        // and FN. Both leave the value to be appended.
        const QByteArray head21 = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Lee;Ann\r\nPHOTO;ENCODING=BASE64;TYPE=JPEG:";
        // Every card ends with the same tail, so the last Base64 line is ended by CRLF.
        const QByteArray head30 = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nPHOTO;ENCODING=b;TYPE=JPEG:";
        const QByteArray tail = "\r\nEND:VCARD\r\n";
        // 23 bytes: 17 text characters, four binary bytes including a zero byte, and "ab". The
        // explicit length keeps the zero byte. Since 23 mod 3 = 2, its Base64 form is 32
        // characters with one '='.
        const QByteArray padded("Quillmarten photo\x00\xff\x10\x80" "ab", 23);
        // 24 bytes divide into eight 3-byte groups, so the Base64 form is exactly 32 characters
        // with no padding.
        const QByteArray whole("0123456789abcdefghijklmn", 24);
        // In 2.1 the continuation lines start with two blanks or a tab. These blanks must be
        // dropped from the value before decoding.
        QTest::newRow("2.1 continuation lines keep their blanks, one '='")
            << head21 + "UXVpbGxtYXJ0ZW4g\r\n  cGhvdG8A/xCA\r\n\tYWI=" + tail << padded;
        // The header line ends right after the colon, so the whole value sits on a continuation
        // line.
        QTest::newRow("2.1 value starts on a continuation line") << head21 + "\r\n  UXVpbGxtYXJ0ZW4gcGhvdG8A/xCAYWI=" + tail << padded;
        // The fold falls after 14 characters, and 14 mod 4 = 2, so it splits a 4-character quantum
        // in two.
        QTest::newRow("3.0 folded inside a quantum, no padding")
            << head30 + "MDEyMzQ1Njc4OW\r\n FiY2RlZmdoaWprbG1u" + tail << whole;
        // 16 bytes leave one byte over (16 mod 3 = 1), so the value ends in two '='. The fold puts
        // the second '=' on its own continuation line. The explicit length keeps the zero bytes.
        QTest::newRow("3.0 folded between the two '='")
            << head30 + "iVBORw0KGgoAAAANSUhEUg=\r\n =" + tail << QByteArray("\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR", 16);
    }

    // Photo bytes of a Base64 value however the writer folded and padded it.
    void base64Photo()
    {
        // Uses a VCardImport directly on memory, with no format detection.
        QFETCH(QByteArray, card);
        QFETCH(QByteArray, expected);
        VCardImport importer;
        importer.openData(card);
        // The card must be seen as one record before it is read.
        QVERIFY(importer.hasNext());
        const std::optional<Contact> contact = importer.next();
        QVERIFY(contact);
        // A correctly folded value must not raise a problem. The problems are printed on failure.
        QVERIFY2(importer.problems().isEmpty(), qPrintable(importer.problems().join(u'\n')));
        const QList<Entity> &photos = contact->entities(pim::ENTITY_PHOTO);
        QCOMPARE(photos.size(), 1);
        // The decoded bytes are compared in full, including zero bytes and bytes above 0x7f.
        QCOMPARE(photos.first().bytes(pim::photo::Bytes), expected);
    }

    void unencodedPhotoOutlivesItsFile()
    {
        // A picture given without an encoding is kept as it stands; it must not point into the
        // file's bytes, which go with the importer.
        std::optional<Contact> contact;
        {
            // A 3.0 PHOTO with no ENCODING parameter, so its value is taken as it stands.
            QByteArray data("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nPHOTO:raw-picture-bytes\r\nEND:VCARD\r\n");
            // detach() gives `data` its own buffer, so the importer does not receive a literal's
            // memory that would outlive this scope.
            data.detach();
            VCardImport importer;
            importer.openData(data);
            // Drops the caller's reference before reading, so the importer's copy is the only one
            // left.
            data = QByteArray();
            QVERIFY(importer.hasNext());
            // The importer and its input are destroyed at the end of this block, while `contact`
            // lives on.
            contact = importer.next();
        }
        QVERIFY(contact);
        // Allocated after that memory is freed. If the photo still pointed into it, the bytes
        // compared below could show 'x' instead of the picture.
        const QByteArray filler(80, 'x'); // reuses freed memory of the same size
        const QList<Entity> &photos = contact->entities(pim::ENTITY_PHOTO);
        QCOMPARE(photos.size(), 1);
        QCOMPARE(photos.first().bytes(pim::photo::Bytes), QByteArray("raw-picture-bytes"));
        // Uses `filler` after the comparison, so it stays allocated until the photo has been
        // checked.
        QVERIFY(!filler.isEmpty());
    }

    // Each row is a PHOTO value, plus the vCard version of the card that holds it (2 for 2.1, 3
    // for 3.0).
    void damagedBase64Photo_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("version");
        // Padding in the middle of a value, followed by more data.
        QTest::addRow("'=' inside the value") << QByteArray("MDEy=zQ1Njc4") << 3;
        QTest::addRow("text after the padding") << QByteArray("MDEyMw==MDEy") << 3;
        // Three '=' can never be valid padding, since a quantum has at most two.
        QTest::addRow("three '='") << QByteArray("MDE===") << 3;
        QTest::addRow("a character outside the alphabet") << QByteArray("MDEy*zQ1") << 3;
        // A bare CR not followed by a blank is not a fold, so it stays inside the value as a
        // foreign character.
        QTest::addRow("carriage return without a blank") << QByteArray("MDEy\rMzQ1") << 3;
        // Without the blank this leaves seven characters, not a multiple of four, yet it ends in
        // padding.
        QTest::addRow("2.1 padding with a short length") << QByteArray("MDEyM w=") << 2;
    }

    // A damaged picture is left out with a problem; the rest of the card is read.
    void damagedBase64Photo()
    {
        QFETCH(QByteArray, value);
        QFETCH(int, version);
        VCardImport importer;
        std::optional<Contact> contact;
        readAnnLee(importer,
                   "BEGIN:VCARD\r\nVERSION:" + QByteArray(version == 2 ? "2.1" : "3.0")
                       + "\r\nFN:Ann Lee\r\nPHOTO;ENCODING=b:" + value + "\r\nEND:VCARD\r\n",
                   contact);
        // readAnnLee returns early on failure and leaves `contact` possibly empty, so the test
        // stops here before dereferencing it.
        if (QTest::currentTestFailed())
            return;
        // The damaged picture is left out completely, with no photo entity holding partial bytes.
        QVERIFY(contact->entities(pim::ENTITY_PHOTO).isEmpty());
        // Exactly one problem, naming Base64. The card itself still imports, as readAnnLee already
        // checked.
        checkReports(importer.problems(), QStringLiteral("not valid Base64"));
    }

    // Each row is a card, the note text it must yield, the phone number that must survive, and the
    // one expected warning.
    void textInItsCharacterSet_data()
    {
        QTest::addColumn<QByteArray>("card");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("warning"); // a part of the one warning; empty: none
        // The 3.0 and 4.0 heads differ only in version. Version 4.0 is read as UTF-8 even without
        // a CHARSET.
        const QByteArray v30 = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n";
        const QByteArray v40 = "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Ann Lee\r\n";
        // The same TEL line closes every card, so every row also checks that the property after
        // the bad one still reads.
        const QByteArray tel = "TEL;TYPE=cell:+49 30 1234\r\nEND:VCARD\r\n";
        QTest::newRow("declared UTF-8, valid") << v30 + "NOTE;CHARSET=UTF-8:caf\xc3\xa9\r\n" + tel
                                               << QStringLiteral("café") << QStringLiteral("+49 30 1234") << QString();
        // The byte 0xe9 is not valid UTF-8 here, so it becomes U+FFFD in place. The warning names
        // the card and its line.
        QTest::newRow("declared UTF-8, a Windows-1252 byte")
            << v30 + "NOTE;CHARSET=UTF-8:caf\xe9 ok\r\n" + tel << QStringLiteral("caf\uFFFD ok")
            << QStringLiteral("+49 30 1234") << QStringLiteral("card 1 (line 1): the text of NOTE is not valid UTF-8");
        // A 4.0 card does not fall back to Windows-1252. It warns exactly as a card that declares
        // UTF-8 does.
        QTest::newRow("4.0 is UTF-8 without saying so")
            << v40 + "NOTE:caf\xe9\r\n" + tel << QStringLiteral("caf\uFFFD") << QStringLiteral("+49 30 1234")
            << QStringLiteral("NOTE is not valid UTF-8");
        // The invalid byte in the middle becomes one U+FFFD, and the characters on either side of
        // it are kept.
        QTest::newRow("declared Shift_JIS, a byte it has no character for")
            << v30 + "NOTE;CHARSET=Shift_JIS:\x8e\x52\xff\x93\x63\r\n" + tel << QStringLiteral("山\uFFFD田")
            << QStringLiteral("+49 30 1234") << QStringLiteral("not valid Shift_JIS");
        QTest::newRow("declared Shift_JIS, cut in a character")
            << v30 + "NOTE;CHARSET=Shift_JIS:\x8e\x52\x93\r\n" + tel << QStringLiteral("山\uFFFD")
            << QStringLiteral("+49 30 1234") << QStringLiteral("not valid Shift_JIS");
        // Only a card that declares no character set and is not UTF-8 is read as Windows-1252. The
        // warning says that this happened.
        QTest::newRow("undeclared, not UTF-8: Windows-1252, and said so")
            << v30 + "NOTE:caf\xe9\r\n" + tel << QStringLiteral("café") << QStringLiteral("+49 30 1234")
            << QStringLiteral("NOTE is not UTF-8 and the card names no character set; it was read as Windows-1252");
        // raw() keeps the zero bytes in the card. They are dropped from both the note and the
        // number, and no warning is raised.
        QTest::newRow("NUL bytes dropped from text")
            << v30 + raw("NOTE:a\0b\0\r\nTEL:+49\0 30 1234\r\nEND:VCARD\r\n") << QStringLiteral("ab")
            << QStringLiteral("+49 30 1234") << QString();
        // In UTF-16BE, "\0a" and "\0b" are the letters, and "\0\0" between them is a NUL
        // character, which is dropped, leaving "ab".
        QTest::newRow("NUL in a declared UTF-16 value")
            << v30 + raw("NOTE;CHARSET=UTF-16BE:\0a\0\0\0b\r\n") + tel << QStringLiteral("ab")
            << QStringLiteral("+49 30 1234") << QString();
    }

    // Text is never silently garbled: what is not valid in the character set the card declares
    // keeps its place as U+FFFD and the card is named in a warning; the rest of it is read.
    void textInItsCharacterSet()
    {
        QFETCH(QByteArray, card);
        QFETCH(QString, note);
        QFETCH(QString, number);
        QFETCH(QString, warning);
        VCardImport importer;
        std::optional<Contact> contact;
        readAnnLee(importer, card, contact);
        if (QTest::currentTestFailed())
            return;
        // value(0) rather than at(0), so that a missing note fails the comparison instead of
        // QList's bounds check.
        QCOMPARE(contact->entities(pim::ENTITY_NOTE).value(0).text(pim::note::Text), note);
        QCOMPARE(contact->entities(pim::ENTITY_PHONE).value(0).text(pim::phone::Number), number);
        // None of these cases is a problem. Bad text is only ever a warning.
        checkReports(importer.problems(), QString());
        // An empty `warning` column means that no warning may appear.
        checkReports(importer.warnings(), warning);
    }

    // A UTF-16 file cut inside its last character keeps the cut's place as U+FFFD; the rest is read.
    void utf16FileCutInACharacter()
    {
        // Nine bytes: a little-endian BOM, three 2-byte units, and a single 'C' byte. The odd byte
        // at the end becomes U+FFFD.
        const QByteArray le = QByteArray("\xFF\xFE" "A\0,\0B\0" "C", 9);
        QCOMPARE(CsvReader::decode(le), QStringLiteral("A,B\uFFFD"));
        // Seven bytes: a big-endian BOM, "\0A\0B", and one lone zero byte. The result is "AB"
        // followed by U+FFFD.
        const QByteArray be = QByteArray("\xFE\xFF\0A\0B\0", 7);
        QCOMPARE(CsvReader::decode(be), QStringLiteral("AB\uFFFD"));

        QByteArray card;
        const QString text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nNOTE:Zoë\r\nEND:VCARD\r\n");
        // The bytes FF FE are the UTF-16 little-endian BOM.
        card.append("\xFF\xFE", 2);
        // Copies the QString's 16-bit units in host byte order, two bytes per unit.
        card.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        // One byte more leaves an odd length, so the last unit is cut in half.
        card.append('X'); // half a character
        VCardImport importer;
        std::optional<Contact> contact;
        readAnnLee(importer, card, contact);
        if (QTest::currentTestFailed())
            return;
        const QList<Entity> notes = contact->entities(pim::ENTITY_NOTE);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.constFirst().text(pim::note::Text), QStringLiteral("Zoë"));
    }

    // Each row gives the property placed between FN and TEL, the note characters and photo bytes
    // that must remain, and the one expected problem.
    void oversizedValues_data()
    {
        QTest::addColumn<QByteArray>("property"); // the line between FN and TEL
        QTest::addColumn<int>("note");            // characters of the note kept
        QTest::addColumn<int>("photo");           // bytes of the photo kept
        QTest::addColumn<QString>("problem");     // a part of the one problem; empty: none
        // The importer's own limits, so each row sits exactly on a limit or just past it.
        const qsizetype text = kMaxTextValueBytes;
        const qsizetype picture = kMaxPictureBytes;
        // Base64 of `bytes` 'x' bytes, so the decoded picture is exactly `bytes` long.
        const auto base64Photo = [](qsizetype bytes) {
            return "PHOTO;ENCODING=b;TYPE=JPEG:" + QByteArray(bytes, 'x').toBase64();
        };
        QTest::newRow("a note of the largest size") << "NOTE:" + QByteArray(text, 'n') << int(text) << 0 << QString();
        // One byte over the limit leaves the note out completely (0 characters kept). The problem
        // names card 1 and its line.
        QTest::newRow("a note one byte larger")
            << "NOTE:" + QByteArray(text + 1, 'n') << 0 << 0 << QStringLiteral("card 1 (line 1): its NOTE is larger than 1 MB and was left out");
        // The letter 'n' contains no '=', so quoted-printable decoding leaves it unchanged and the
        // decoded note is one byte over the limit.
        QTest::newRow("a quoted-printable note that decodes too large")
            << "NOTE;ENCODING=QUOTED-PRINTABLE:" + QByteArray(text + 1, 'n') << 0 << 0
            << QStringLiteral("its NOTE is larger than 1 MB");
        // A picture of exactly the limit is kept whole.
        QTest::newRow("a picture of the largest size") << base64Photo(picture) << 0 << int(picture) << QString();
        QTest::newRow("a picture one byte larger")
            << base64Photo(picture + 1) << 0 << 0 << QStringLiteral("its PHOTO is larger than 16 MB and was left out");
        // A quarter over the limit, which is well past it, is refused with the same problem text.
        QTest::newRow("a picture far larger")
            << base64Photo(picture * 5 / 4) << 0 << 0 << QStringLiteral("its PHOTO is larger than 16 MB");
    }

    // A value no person's card holds is left out and reported with the card's number; the
    // card's other values are imported.
    void oversizedValues()
    {
        QFETCH(QByteArray, property);
        QFETCH(int, note);
        QFETCH(int, photo);
        QFETCH(QString, problem);
        VCardImport importer;
        std::optional<Contact> contact;
        // FN and TEL surround the tested property, so the test shows that the properties before
        // and after an oversized value are still read.
        readAnnLee(importer, "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\n" + property + "\r\nTEL;TYPE=cell:+49 30 1234\r\nEND:VCARD\r\n",
                   contact);
        if (QTest::currentTestFailed())
            return;
        // The TEL after the oversized line must still be read.
        QCOMPARE(contact->entities(pim::ENTITY_PHONE).value(0).text(pim::phone::Number), QStringLiteral("+49 30 1234"));
        // value(0) gives a default Entity when the note was left out, so the expected 0 needs no
        // separate empty check.
        QCOMPARE(contact->entities(pim::ENTITY_NOTE).value(0).text(pim::note::Text).size(), note);
        // The same for the photo. Only the "largest size" row expects bytes here.
        QCOMPARE(contact->entities(pim::ENTITY_PHOTO).value(0).bytes(pim::photo::Bytes).size(), photo);
        checkReports(importer.problems(), problem);
    }

    // CSV has no pictures: a cell over the text limit is left out with its row and line, the
    // rest of the row and the rows after it are read.
    void oversizedCsvCell()
    {
        // CSVImport reads from memory. The file name is given separately.
        CSVImport importer;
        // The Notes cell of Ann's row is one byte over the text limit. Cid's row follows it.
        importer.openData("First Name,Last Name,Mobile Phone,Notes\r\nAnn,Lee,+49 30 1234,"
                              + QByteArray(kMaxTextValueBytes + 1, 'n') + "\r\nCid,Moss,+1 555 0100,short\r\n",
                          QStringLiteral("test.csv"));
        // Both data rows count as records. The header row is not one.
        QCOMPARE(importer.count(), 2);
        const std::optional<Contact> ann = importer.next();
        QVERIFY(ann);
        QCOMPARE(ann->fullName(), QStringLiteral("Ann Lee"));
        QCOMPARE(ann->entities(pim::ENTITY_PHONE).value(0).text(pim::phone::Number), QStringLiteral("+49 30 1234"));
        // Only the oversized cell is dropped. Ann's name and phone come from the same row.
        QVERIFY(ann->entities(pim::ENTITY_NOTE).isEmpty());
        const std::optional<Contact> cid = importer.next();
        QVERIFY(cid);
        QCOMPARE(cid->entities(pim::ENTITY_NOTE).value(0).text(pim::note::Text), QStringLiteral("short"));
        QCOMPARE(importer.problems(),
                 QStringList{QStringLiteral("row 1 (line 2): its column 'Notes' is larger than 1 MB and was left out")});
    }

    // A card larger than any person's is skipped whole, named by its number and line, without
    // being cut into properties; the cards around it are read.
    void oversizedCardIsSkipped()
    {
        QByteArray data = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Huge\r\n";
        // Each filler line is 1011 bytes including its CRLF.
        const QByteArray line = "X-FILLER:" + QByteArray(1000, 'f') + "\r\n";
        // Fills until the data is more than 2000 bytes past the card limit. That guarantees the
        // huge card alone exceeds it, since the lines before it are far shorter than 2000 bytes.
        while (data.size() <= kMaxCardBytes + 2000)
            data += line;
        data += "END:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nFN:Cid Moss\r\nEND:VCARD\r\n";
        VCardImport importer;
        importer.openData(data);
        // The skipped card still counts, so there are three records.
        QCOMPARE(importer.count(), 3);
        QStringList names;
        while (importer.hasNext()) {
            if (const auto contact = importer.next())
                names.append(contact->fullName());
        }
        QCOMPARE(names, (QStringList{QStringLiteral("Ann Lee"), QStringLiteral("Cid Moss")}));
        QCOMPARE(importer.problems().size(), 1);
        // The problem names card 2 by its number and by its first line. startsWith allows the
        // message to go on after that.
        QVERIFY2(importer.problems().first().startsWith(QStringLiteral("card 2 (line 5): it is larger than 32 MB")),
                 qPrintable(importer.problems().first()));
    }

    // Each row is a date as a file writes it and the text normalizedDate must return.
    void dates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("basic format") << QStringLiteral("19900228") << QStringLiteral("1990-02-28");
        QTest::newRow("extended format") << QStringLiteral("1990-02-28") << QStringLiteral("1990-02-28");
        QTest::newRow("blanks around") << QStringLiteral(" 19900228\t") << QStringLiteral("1990-02-28");
        // A date with only one of its two hyphens is still read.
        QTest::newRow("one hyphen of two") << QStringLiteral("1990-0228") << QStringLiteral("1990-02-28");
        QTest::newRow("with a time") << QStringLiteral("1990-02-28T10:00:00Z") << QStringLiteral("1990-02-28");
        QTest::newRow("early year") << QStringLiteral("00450315") << QStringLiteral("0045-03-15");
        // Digits that form no real calendar day are formatted anyway, as long as the month fits.
        QTest::newRow("no such day, as written") << QStringLiteral("1990-02-30") << QStringLiteral("1990-02-30");
        // Month 13 cannot be formatted, so the input comes back exactly as written.
        QTest::newRow("no such month, as written") << QStringLiteral("19901301") << QStringLiteral("19901301");
        QTest::newRow("year zero, as written") << QStringLiteral("0000-01-01") << QStringLiteral("0000-01-01");
        QTest::newRow("nine digits, as written") << QStringLiteral("199002281") << QStringLiteral("199002281");
        QTest::newRow("no year") << QStringLiteral("--0228") << QStringLiteral("--02-28");
        QTest::newRow("M/d/yyyy") << QStringLiteral("2/28/1990") << QStringLiteral("1990-02-28");
        // 0/0/00 is no date, so the result is an empty string.
        QTest::newRow("0/0/00 is no date") << QStringLiteral("0/0/00") << QString();
    }

    // Dates as files spell them, written the one way the program stores them.
    void dates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // A pure function of the text, so it needs no file.
        QCOMPARE(normalizedDate(text), expected);
    }

    // Endless or blocking input is refused before it is opened: a pipe without a writer would
    // hang, /dev/zero would fill the memory.
    void notARegularFile_data()
    {
        // Each row is the file name to create. Its prefix selects the kind of path to build, and
        // its suffix makes format detection choose an importer.
        QTest::addColumn<QString>("kind");
        QTest::newRow("pipe") << QStringLiteral("pipe.vcf");
        QTest::newRow("link to /dev/zero") << QStringLiteral("zero.csv");
        QTest::newRow("link to /dev/urandom") << QStringLiteral("random.vcf");
        QTest::newRow("folder") << QStringLiteral("folder.vcf");
    }

    void notARegularFile()
    {
        QFETCH(QString, kind);
        // Everything created here is removed with the temporary folder at the end of the test.
        QTemporaryDir dir;
        const QString path = dir.filePath(kind);
        // A FIFO with no writer. Opening it for reading would block.
        if (kind.startsWith(u"pipe"))
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind.startsWith(u"zero"))
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        else if (kind.startsWith(u"random"))
            QVERIFY(QFile::link(QStringLiteral("/dev/urandom"), path));
        else
            QVERIFY(QDir().mkpath(path));
        // The refusal may come from format detection or from open(), so both calls are inside the
        // try.
        try {
            const auto importer = createImporter(importFormatOfFile(path));
            importer->open(path);
            // Reached only if neither call refused the path.
            QFAIL("the file was accepted");
        } catch (const ImportError &e) {
            // The message must say why the path was refused.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("not a regular file")), e.what());
            // The message must name the path itself, so the user sees which file was refused.
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }

    // Every file in the refused folders is a row, whatever its suffix.
    void refused_data()
    {
        QTest::addColumn<QString>("path");
        // Pattern "*" includes any file. A file in these folders that the importer accepts fails
        // its row.
        addFilesOf(QStringLiteral("vcard/refused"), QStringLiteral("*"));
        addFilesOf(QStringLiteral("csv/refused"), QStringLiteral("*"));
    }

    // A file that is no address book is refused with a message that names it.
    void refused()
    {
        QFETCH(QString, path);
        try {
            // As in notARegularFile, the refusal may come from format detection or from open().
            const auto importer = createImporter(importFormatOfFile(path));
            importer->open(path);
            QFAIL("the file was accepted");
        } catch (const ImportError &e) {
            const QString message = QString::fromUtf8(e.what());
            // The path is compared in native form, so the message must show it as the platform
            // writes paths.
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
            QVERIFY2(message.contains(u"not a"), qPrintable(message));
        }
    }

    void unknownSuffixIsRefusedUnlessItIsAVCard()
    {
        // Both files are created in a temporary folder that is removed at the end of the test.
        QTemporaryDir dir;
        const QString text = dir.filePath(QStringLiteral("notes.txt"));
        QFile file(text);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("First Name,Last Name\nAnn,Lee\n");
        file.close();
        // CSV-looking content is not enough for a .txt file, and format detection throws.
        QVERIFY_THROWS_EXCEPTION(ImportError, (void)importFormatOfFile(text));

        // An unknown suffix with vCard content is accepted as a vCard.
        const QString card = dir.filePath(QStringLiteral("card.dat"));
        QFile cardFile(card);
        QVERIFY(cardFile.open(QIODevice::WriteOnly));
        cardFile.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n");
        cardFile.close();
        // The format is taken from the BEGIN:VCARD content, since the .dat suffix names no format.
        QCOMPARE(importFormatOfFile(card), ImportFormat::VCard);
    }

    void missingFileNamesTheFile()
    {
        // A folder that does not exist, so open() cannot find the file.
        const QString path = QStringLiteral("/nonexistent/contacts.vcf");
        // The format is passed directly, so any error can only come from open().
        const auto importer = createImporter(ImportFormat::VCard);
        try {
            importer->open(path);
            QFAIL("opened a missing file");
        } catch (const ImportError &e) {
            // The message must contain the path that was passed in.
            QVERIFY(QString::fromUtf8(e.what()).contains(path));
        }
    }
};

// Runs the tests without a GUI application. The moc include that follows is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFileImport)
#include "tst_fileimport.moc"
