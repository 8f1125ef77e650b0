// The exporters' exact output for fixture contacts, and the export loop's file handling.
#include "core/model/EntityType.h"
#include "files/export/CSVExport.h"
#include "files/export/ContactFileExporter.h"
#include "files/export/ContactSource.h"
#include "files/export/HtmlExport.h"
#include "files/export/TxtExport.h"
#include "files/export/VCardExport.h"
#include "TestContacts.h"
#include "tests/files/GoldenFile.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

#include <sys/stat.h>

using testing::entity;
using testing::s;

namespace {

// Root folder of the fixtures and golden files, taken from the QCP_FILES_DATA macro.
const QString kData = QStringLiteral(QCP_FILES_DATA);

// Two contacts that between them use every column kind, and two values in one column.
QList<Contact> fixtureContacts()
{
    Contact zoe = testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
    // Id 7 is fixed so that ids written by an exporter stay the same in the golden files.
    zoe.setId(7);
    zoe.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("+49 171 2222")}, {pim::phone::Label, s("2")}})); // a second mobile
    // A group name holding a comma, which each format must quote or escape.
    zoe.addEntity(pim::ENTITY_GROUP, entity({{pim::group::RowId, s("2")}, {pim::group::Name, s("Work, Berlin")}}));
    // Bob's full name has double quotes, his last name a semicolon, and his note HTML characters
    // and a CRLF. Together they test every escaping rule against the golden files.
    Contact bob(12, QString(), s("Bob \"The Builder\" Smith"));
    bob.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, s("Bob")}, {pim::name::Last, s("Smith; Jr")}}));
    bob.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s("555-0100")}, {pim::phone::Label, s("1")}}));
    bob.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, s("<b>bold</b> & \"quoted\"\r\nsecond line")}}));
    return {zoe, bob};
}

// Builds a file's bytes the way an export does: the header is given the whole list as a
// ContactListSource before any contact, then one block per contact, then the footer.
QByteArray exportAll(AbsExport &exporter, const QList<Contact> &contacts)
{
    ContactListSource source(contacts);
    QByteArray out = exporter.header(source);
    for (const Contact &contact : contacts)
        out += exporter.exportContact(contact);
    return out + exporter.footer();
}

// Encodes a solid 8x8 picture in the given format into memory, giving small, valid picture bytes.
QByteArray pictureOf(const QColor &color, const char *format)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray jpegOf(const QColor &color)
{
    return pictureOf(color, "JPEG");
}

} // namespace

class TestFileExport final : public QObject
{
    Q_OBJECT

private slots:
    // Setting a fixed default locale keeps any locale-dependent text in the golden output the same
    // on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void vcardGolden()
    {
        VCardExport exporter;
        QCP_COMPARE_GOLDEN(exportAll(exporter, fixtureContacts()), kData + QStringLiteral("/vcard/export/fixture.vcf"));
    }

    void csvGolden()
    {
        CSVExport exporter;
        QCP_COMPARE_GOLDEN(exportAll(exporter, fixtureContacts()), kData + QStringLiteral("/csv/export/fixture.csv"));
    }

    void txtGolden()
    {
        TxtExport exporter;
        QCP_COMPARE_GOLDEN(exportAll(exporter, fixtureContacts()), kData + QStringLiteral("/csv/export/fixture.txt"));
    }

    void htmlGolden()
    {
        QTemporaryDir dir;
        HtmlExport exporter(dir.path());
        // Picture files are written into dir, while the returned page is compared with the golden
        // file.
        QCP_COMPARE_GOLDEN(exportAll(exporter, fixtureContacts()), kData + QStringLiteral("/html/fixture.html"));
        // The fixture's picture bytes are no picture: both show the placeholder, which is there.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("photos/contact.png"))));
    }

    void vcardLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("semicolon") << s("a;b") << QByteArray("a\\;b");
        QTest::newRow("comma") << s("a,b") << QByteArray("a\\,b");
        QTest::newRow("backslash") << s("a\\b") << QByteArray("a\\\\b");
        // CR LF together become a single \n escape, not two.
        QTest::newRow("CRLF is one break") << s("a\r\nb") << QByteArray("a\\nb");
        QTest::newRow("LF") << s("a\nb") << QByteArray("a\\nb");
        QTest::newRow("non-Latin unchanged") << s("李 Зоя") << s("李 Зоя").toUtf8();
    }

    // A value can never end its line early or split into components.
    void vcardLine()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        QCOMPARE(VCardExport::escapeText(text), escaped);
    }

    void foldingKeepsUtf8Sequences()
    {
        // The line is "NOTE:" plus 60 two-byte characters: 5 + 120 = 125 bytes. That is over the
        // 75-byte limit, so it must fold, and every break must fall between whole UTF-8 sequences.
        const QByteArray line = "NOTE:" + QString(60, QChar(u'é')).toUtf8();
        const QByteArray folded = VCardExport::foldLine(line);
        // chopped(2) drops the last two bytes, the final line break; the rest is split at each LF.
        const QList<QByteArray> lines = folded.chopped(2).split('\n');
        QVERIFY(lines.size() > 1);
        QByteArray joined;
        for (QByteArray physical : lines) {
            if (physical.endsWith('\r'))
                physical.chop(1);
            // The limit counts the leading space of a continuation line.
            QVERIFY2(physical.size() <= 75, physical.constData());
            if (!joined.isEmpty()) {
                // Each continuation line starts with one space, which is removed before joining.
                // Joining the pieces must give back the exact original line.
                QVERIFY(physical.startsWith(' '));
                physical = physical.mid(1);
            }
            // Each physical line is valid UTF-8 on its own.
            QCOMPARE(QString::fromUtf8(physical).toUtf8(), physical);
            joined += physical;
        }
        QCOMPARE(joined, line);
    }

    void csvField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << s("abc") << s("abc");
        QTest::newRow("comma") << s("a,b") << s("\"a,b\"");
        // A quote inside a field is doubled, and the whole field is quoted.
        QTest::newRow("quote doubled") << s("a\"b") << s("\"a\"\"b\"");
        QTest::newRow("line feed") << s("a\nb") << s("\"a\nb\"");
        // A lone CR also forces quotes, just as LF does.
        QTest::newRow("lone carriage return") << s("a\rb") << s("\"a\rb\"");
    }

    void csvField()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(CSVExport::csvField(text), field);
    }

    void htmlPicturesStayInTheirFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("out"));
        HtmlExport exporter(folder);
        // Two contacts without a stored id, and one whose id another already used.
        Contact a(0, QString(), s("../../evil"));
        a.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, jpegOf(Qt::red)}}));
        Contact b(0, QString(), s("/etc/passwd"));
        b.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, jpegOf(Qt::green)}}));
        Contact c(5, QString(), s("c"));
        c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, jpegOf(Qt::blue)}}));
        const QByteArray page = exportAll(exporter, {a, b, c, c});
        const QStringList pictures = QDir(folder + QStringLiteral("/photos")).entryList({QStringLiteral("*.jpg")});
        QCOMPARE(pictures.size(), 4); // nothing overwritten
        // Only "out" appears in dir, so no picture escaped into or above it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("out")});
        for (const QString &picture : pictures)
            QVERIFY(page.contains("src=\"photos/" + picture.toUtf8() + '"'));
        QVERIFY(page.contains("../../evil")); // the name as text, not as a path
    }

    // Each picture goes to the decoder of its own format: a PNG, or bytes of no picture at all,
    // never reach the JPEG decoder, which would warn once per contact on a large export.
    void htmlPicturesDecodeWithoutWarnings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ownPicture");
        QTest::newRow("jpeg") << jpegOf(Qt::red) << true;
        QTest::newRow("png") << pictureOf(Qt::green, "PNG") << true;
        // A PNG signature followed by junk counts as no picture of its own, and the placeholder is
        // used.
        QTest::newRow("png signature, broken body") << QByteArrayLiteral("\x89PNG\r\n\x1A\nbroken") << false;
        QTest::newRow("not a picture") << QByteArrayLiteral("not a picture at all") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }

    void htmlPicturesDecodeWithoutWarnings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ownPicture);
        // The pattern "." matches any message, so any warning at all fails the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QTemporaryDir dir;
        HtmlExport exporter(dir.filePath(QStringLiteral("out")));
        Contact c(3, QString(), s("Pictured"));
        c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, bytes}}));
        const QByteArray page = exportAll(exporter, {c});
        // The contact's own picture is named after its id with .jpg, even for the PNG row.
        QCOMPARE(page.contains("src=\"photos/3.jpg\""), ownPicture);
        QCOMPARE(page.contains("src=\"photos/contact.png\""), !ownPicture);
    }

    void exportLoop_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("written");
        QTest::newRow("vcf") << int(ExportFormat::VCard) << s("book.vcf") << s("book.vcf");
        QTest::newRow("csv") << int(ExportFormat::Csv) << s("book.csv") << s("book.csv");
        QTest::newRow("txt") << int(ExportFormat::Text) << s("book.txt") << s("book.txt");
        QTest::newRow("html in its own folder") << int(ExportFormat::Html) << s("book.html") << s("book.html/book.html");
        QTest::newRow("doc in its own folder") << int(ExportFormat::Word) << s("book.doc") << s("book.doc/book.doc");
    }

    void exportLoop()
    {
        QFETCH(int, format);
        QFETCH(QString, fileName);
        QFETCH(QString, written);
        QTemporaryDir dir;
        ContactListSource source(fixtureContacts());
        QList<qsizetype> reported;
        // The callback gets the number of contacts done and the total. With two contacts it is
        // called with 1 and 2, reported as 1*100/2 = 50 and 2*100/2 = 100. Returning true lets the
        // export go on.
        const auto result = ContactFileExporter::run(source, ExportFormat(format), dir.filePath(fileName),
                                                     [&reported](qsizetype current, qsizetype total) {
                                                         reported.append(current * 100 / total);
                                                         return true;
                                                     });
        QCOMPARE(result.written, 2);
        QVERIFY(!result.canceled);
        QCOMPARE(result.path, dir.filePath(written));
        QCOMPARE(reported, (QList<qsizetype>{50, 100}));
        QFile file(result.path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("Bob"));
    }

    void canceledExportKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("book.vcf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("precious");
        old.close();
        ContactListSource source(fixtureContacts());
        const auto result = ContactFileExporter::run(source, ExportFormat::VCard, path,
                                                     [](qsizetype current, qsizetype) { return current < 2; });
        QVERIFY(result.canceled);
        QCOMPARE(result.written, 1);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("precious"));
        // Only the old book.vcf remains: no partial or side file is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("book.vcf")});
    }

    // A path that cannot be written throws std::runtime_error, and the message includes that path.
    void unwritablePathFailsWithItsName()
    {
        ContactListSource source(fixtureContacts());
        const QString path = QStringLiteral("/nonexistent-folder/book.csv");
        try {
            (void)ContactFileExporter::run(source, ExportFormat::Csv, path);
            QFAIL("reported success");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(path), e.what());
        }
    }

    // The export replaces only files. A pipe or a folder (also behind a link) is refused and
    // left as it is; a link to a file is followed and stays a link.
    void onlyRegularFilesAreReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("format");
        QTest::newRow("pipe") << s("fifo") << int(ExportFormat::VCard);
        QTest::newRow("link to a pipe") << s("link-to-fifo") << int(ExportFormat::Csv);
        QTest::newRow("link to a pipe, PDF") << s("link-to-fifo") << int(ExportFormat::Pdf);
        QTest::newRow("folder") << s("folder") << int(ExportFormat::Text);
        QTest::newRow("link to a file") << s("link-to-file") << int(ExportFormat::VCard);
    }

    void onlyRegularFilesAreReplaced()
    {
        QFETCH(QString, kind);
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        // The pipe is made in every row, including rows that never target it, so it can be checked
        // afterwards to still be a pipe.
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const QString file = dir.filePath(QStringLiteral("old.vcf"));
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        QString target = dir.filePath(QStringLiteral("target"));
        if (kind == u"fifo")
            target = fifo;
        else if (kind == u"folder")
            QVERIFY(QDir().mkpath(target));
        else
            QVERIFY(QFile::link(kind == u"link-to-file" ? file : fifo, target));

        ContactListSource source(fixtureContacts());
        // Through a link to a file, the export writes into old.vcf. target stays a symbolic link,
        // and old.vcf now holds Bob.
        if (kind == u"link-to-file") {
            const auto result = ContactFileExporter::run(source, ExportFormat(format), target);
            QCOMPARE(result.written, 2);
            QVERIFY(QFileInfo(target).isSymLink());
            QVERIFY(old.open(QIODevice::ReadOnly));
            QVERIFY(old.readAll().contains("Bob"));
            return;
        }
        try {
            (void)ContactFileExporter::run(source, ExportFormat(format), target);
            QFAIL("reported success");
        } catch (const std::runtime_error &e) {
            // Each refused kind throws, and the message says the target is not a regular file.
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("not a regular file")), e.what());
        }
        struct stat st {};
        // The pipe itself is checked with stat to make sure it was not replaced by a regular file.
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        if (kind == u"folder")
            QVERIFY(QFileInfo(target).isDir());
        if (kind.startsWith(u"link"))
            QVERIFY(QFileInfo(target).isSymLink());
    }

    // A page export that fails or is canceled half-way takes back the pictures it wrote; the
    // pictures and the page of an earlier export stay as they were.
    void failedPageExportLeavesNoPictures_data()
    {
        QTest::addColumn<bool>("earlierExport");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("new folder, read error") << false << false;
        QTest::newRow("new folder, canceled") << false << true;
        QTest::newRow("earlier export, read error") << true << false;
        QTest::newRow("earlier export, canceled") << true << true;
    }

    void failedPageExportLeavesNoPictures()
    {
        QFETCH(bool, earlierExport);
        QFETCH(bool, cancel);

        // The database fails to give the sixth contact.
        class FailingSource final : public ContactSource
        {
        public:
            explicit FailingSource(QList<Contact> contacts) : m_contacts(std::move(contacts)) {}
            [[nodiscard]] qsizetype count() const override { return m_contacts.size(); }
            // Any index other than 5 returns the stored contact.
            [[nodiscard]] Contact contactAt(qsizetype index) override
            {
                // Index 5 is the sixth contact. Reading it throws, as a database read error would.
                if (index == 5)
                    throw std::runtime_error("disk I/O error");
                return m_contacts.at(index);
            }

        private:
            QList<Contact> m_contacts;
        };
        QList<Contact> contacts;
        for (int i = 1; i <= 10; ++i) {
            Contact c(i, QString(), QStringLiteral("Person %1").arg(i));
            // Each contact gets a JPEG in its own hue, i * 30, so the picture bytes differ between
            // contacts.
            c.addEntity(pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, jpegOf(QColor::fromHsv(i * 30, 200, 200))}}));
            contacts.append(c);
        }

        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("book.html"));
        const QString photos = chosen + QStringLiteral("/photos");
        QStringList before;
        QByteArray oldPage;
        if (earlierExport) {
            // The earlier export of the first two contacts gives the pictures and page that must
            // survive the failed run.
            ContactListSource first(contacts.mid(0, 2));
            (void)ContactFileExporter::run(first, ExportFormat::Html, chosen);
            before = QDir(photos).entryList(QDir::Files, QDir::Name);
            QFile page(chosen + QStringLiteral("/book.html"));
            QVERIFY(page.open(QIODevice::ReadOnly));
            oldPage = page.readAll();
            QVERIFY(before.size() >= 2);
        }

        FailingSource source(contacts);
        if (cancel) {
            const auto result = ContactFileExporter::run(source, ExportFormat::Html, chosen,
                                                         [](qsizetype current, qsizetype) { return current <= 5; });
            QVERIFY(result.canceled);
        } else {
            // Without cancel, the run reaches index 5 and the exception from contactAt passes out
            // of run().
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)ContactFileExporter::run(source, ExportFormat::Html, chosen));
        }

        if (!earlierExport) {
            // With no earlier export, nothing is left behind, not even the chosen folder. On
            // failure, the message lists any photos that remain.
            QVERIFY2(!QFileInfo::exists(chosen), qPrintable(QDir(photos).entryList().join(u' ')));
            QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
            return;
        }
        // The earlier pictures and page must be unchanged byte for byte: a failed run neither adds
        // to them nor removes them.
        QCOMPARE(QDir(photos).entryList(QDir::Files, QDir::Name), before);
        QFile page(chosen + QStringLiteral("/book.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        QCOMPARE(page.readAll(), oldPage);
    }

    void emptyListGivesEmptyVCardFile()
    {
        QTemporaryDir dir;
        ContactListSource source({});
        // With no contacts, the vCard file is still created, but it is empty, since the export
        // writes no header or footer bytes.
        const auto result = ContactFileExporter::run(source, ExportFormat::VCard, dir.filePath(QStringLiteral("e.vcf")));
        QCOMPARE(result.written, 0);
        QCOMPARE(QFileInfo(result.path).size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFileExport)
#include "tst_fileexport.moc"
