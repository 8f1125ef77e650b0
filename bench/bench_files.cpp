// Contact files by hand (Release build): vCard parse speed, import against parse plus a raw
// SQLite insert loop, and export time and peak memory per format.
//
//     build/bench/bench-files [CONTACTS=100000]
//
// Each export runs in a child process of its own, so its peak resident memory is its own.
#include "PeakMemory.h"
#include "RawContactStore.h"
#include "SyntheticAddressBook.h"
#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"
#include "files/export/ContactFileExporter.h"
#include "files/export/ContactSource.h"
#include "files/export/VCardExport.h"
#include "files/import/ContactFileImporter.h"
#include "files/import/VCardImport.h"
#include "files/import/VCardReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long peakRssKb()
{
    return long(procStatusKiB("VmHWM"));
}

// Encodes the UTF-8 bytes of the text. Bytes 0x21 to 0x7E other than '=' pass as they are; every
// other byte, space included, becomes '=' and two upper-case hex digits, so 'é' (C3 A9) becomes
// "=C3=A9". A piece is never split across lines.
QByteArray quotedPrintable(const QString &text)
{
    // Soft breaks every 73 characters, as phones write them, wherever they fall.
    QByteArray out;
    int column = 0;
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        QByteArray piece;
        if (byte >= 0x21 && byte <= 0x7E && byte != '=')
            piece = QByteArray(1, c);
        else
            piece = '=' + QByteArray::number(byte, 16).toUpper().rightJustified(2, '0');
        // A soft break "=\r\n" goes in before a piece that would take the line past 73 characters.
        // For example, at column 72 a three-character piece "=C3" would reach 75, so the break
        // comes first and the piece starts the new line at column 0.
        if (column + piece.size() > 73) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += int(piece.size());
    }
    return out;
}

// Writes one card in the 2.1 layout. N takes the first name entity, or an empty Entity when there
// is none, as Last;First;Middle followed by two empty fields. Phones and e-mails go out as raw
// UTF-8. Names, notes and addresses are quoted-printable. ADR starts with two empty fields before
// the street.
QByteArray vcard21(const Contact &c)
{
    using namespace pim;
    QByteArray card = "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    const QList<Entity> &names = c.entities(ENTITY_NAME);
    const Entity person = names.isEmpty() ? Entity() : names.first();
    card += "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
        + quotedPrintable(person.text(name::Last) + u';' + person.text(name::First) + u';' + person.text(name::Middle)
                          + QStringLiteral(";;"))
        + "\r\n";
    card += "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(c.fullName()) + "\r\n";
    for (const Entity &e : c.entities(ENTITY_PHONE))
        card += "TEL;CELL:" + e.text(phone::Number).toUtf8() + "\r\n";
    for (const Entity &e : c.entities(ENTITY_EMAIL))
        card += "EMAIL;INTERNET:" + e.text(email::Address).toUtf8() + "\r\n";
    for (const Entity &e : c.entities(ENTITY_NOTE))
        card += "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + quotedPrintable(e.text(note::Text)) + "\r\n";
    for (const Entity &adr : c.entities(ENTITY_POSTAL))
        card += "ADR;HOME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:"
            + quotedPrintable(QStringLiteral(";;") + adr.text(postal::Street) + u';' + adr.text(postal::City) + u';'
                              + adr.text(postal::Region) + u';' + adr.text(postal::Postcode) + u';'
                              + adr.text(postal::Country))
            + "\r\n";
    return card + "END:VCARD\r\n";
}

struct ParseFigures
{
    double ms = 0;
    qsizetype cards = 0;
};

// Parses the whole file three times and keeps the fastest run with its card count. Each run's time
// includes building the importer and openData. A card counts only when next() returned a value.
ParseFigures parseBest(const QByteArray &file)
{
    ParseFigures best;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        VCardImport importer;
        importer.openData(file);
        qsizetype cards = 0;
        while (importer.hasNext())
            cards += importer.next().has_value();
        const double ms = elapsedMs(timer);
        // The first run seeds best, since best.ms starts at 0 and no later run could beat it.
        if (run == 0 || ms < best.ms)
            best = {ms, cards};
    }
    return best;
}

void reportParse(const char *what, const QByteArray &file, const ParseFigures &f)
{
    // Sizes are in decimal MB and rates are per second of the best run. For example, 100000 cards
    // in 2000 ms print as 50000 cards/s.
    std::printf("%-34s %8lld cards %8.1f MB %9.1f ms %10.0f cards/s %7.1f MB/s\n", what, qlonglong(f.cards),
                file.size() / 1e6, f.ms, f.cards / (f.ms / 1000), file.size() / 1e6 / (f.ms / 1000));
}

// The child: one export of one format, then its time and peak memory on stdout.
int exportChild(const QString &format, const QString &dbPath, const QString &outPath)
{
    // The child opens the database the parent wrote, so the peak measured here covers only this
    // export.
    LocalDb db(dbPath);
    LocalDbContactSource source(db, 0);
    const long before = peakRssKb();
    QElapsedTimer timer;
    timer.start();
    const auto result = ContactFileExporter::run(source, *exportFormatFromName(format), outPath);
    // The line holds four fields separated by spaces: cards written, ms, VmHWM before the export
    // and VmHWM after it. The parent splits on spaces and rejects any other count.
    std::printf("%lld %.1f %ld %ld\n", qlonglong(result.written), elapsedMs(timer), before, peakRssKb());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Child mode needs exactly five arguments. It builds a QGuiApplication, with the offscreen
    // platform set beforehand so that no display is needed.
    if (argc == 5 && qstrcmp(argv[1], "--export-child") == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return exportChild(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]));
    }
    QCoreApplication app(argc, argv);
    // Profiling mode: the only argument is the number of cards. It times cutting the text into raw
    // cards apart from turning them into contacts.
    if (argc == 3 && qstrcmp(argv[1], "--parse-only") == 0) {
        // For a profiler: nothing but parsing, many times over.
        const SyntheticAddressBook book(1);
        VCardExport exporter;
        QByteArray v30;
        for (const Contact &c : book.contacts(0, QByteArray(argv[2]).toInt()))
            v30 += exporter.exportContact(c);
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const QList<VCardRawCard> cards = VCardReader::parse(v30);
            const double cutMs = elapsedMs(timer);
            VCardImport importer;
            timer.restart();
            qsizetype converted = 0;
            for (qsizetype i = 0; i < cards.size(); ++i)
                converted += importer.contactOf(cards.at(i), int(i)).entities().size();
            std::printf("cutting into cards %.1f ms, cards to contacts %.1f ms (%lld)\n", cutMs, elapsedMs(timer),
                        qlonglong(converted));
        }
        reportParse("vCard 3.0", v30, parseBest(v30));
        return 0;
    }
    // A non-numeric argument gives 0 from toInt.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    QTemporaryDir dir;
    // Data written under the data home goes to the temporary directory. QProcess children inherit
    // this environment.
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    const SyntheticAddressBook book(1);
    const QList<Contact> contacts = book.contacts(0, count);

    // Files the way they come: vCard 3.0 from the exporter, 2.1 quoted-printable as phones write.
    VCardExport exporter;
    QByteArray v30;
    for (const Contact &c : contacts)
        v30 += exporter.exportContact(c);
    QByteArray v21;
    // The 2.1 file is capped at 10000 cards whatever the count.
    for (int i = 0; i < std::min(count, 10000); ++i)
        v21 += vcard21(contacts.at(i));

    std::printf("Parse (best of 3, cards to contacts):\n");
    const ParseFigures parse30 = parseBest(v30);
    reportParse("vCard 3.0", v30, parse30);
    reportParse("vCard 2.1 quoted-printable", v21, parseBest(v21));

    // Import into an empty database against parse + the raw insert loop of the same rows.
    const QString vcfPath = dir.filePath(QStringLiteral("book.vcf"));
    {
        QFile file(vcfPath);
        file.open(QIODevice::WriteOnly);
        file.write(v30);
    }
    // The import clock includes opening the file and parsing, since ContactFileImporter::run
    // drives the reader.
    LocalDb target(dir.filePath(QStringLiteral("import.db")));
    target.create();
    QElapsedTimer timer;
    timer.start();
    VCardImport importer;
    importer.open(vcfPath);
    const auto imported = ContactFileImporter::run(importer, target);
    const double importMs = elapsedMs(timer);

    LocalDb rawTarget(dir.filePath(QStringLiteral("raw.db")));
    rawTarget.create();
    // The raw database gets its schema from LocalDb and is then closed, so RawContactStore opens
    // the file on its own connection.
    rawTarget.close();
    VCardImport parsedOnce;
    parsedOnce.openData(v30);
    QList<Contact> parsed;
    // Parsing into the list happens before the clock restarts. The floor is the best parse time
    // from parse30 plus this insert loop. For example, import 3000 ms against parse 1200 + raw
    // 1000 gives a ratio of 1.36.
    while (parsedOnce.hasNext())
        parsed.append(*parsedOnce.next());
    timer.restart();
    {
        // The scope closes the store before the clock is read, so its teardown is timed.
        RawContactStore raw(dir.filePath(QStringLiteral("raw.db")));
        raw.insertAll(parsed, parsed.size());
    }
    const double rawMs = elapsedMs(timer);
    std::printf("\nImport of %d cards into an empty database: %.0f ms (%lld new, %lld merged)\n", count, importMs,
                qlonglong(imported.imported), qlonglong(imported.merged));
    std::printf("  parse %.0f ms + raw insert loop %.0f ms = %.0f ms; ratio %.2f\n", parse30.ms, rawMs,
                parse30.ms + rawMs, importMs / (parse30.ms + rawMs));

    // Export time and peak memory per format and size, each in a child of its own.
    std::printf("\nExport (child process per run; peak RSS before the export and at its end):\n");
    std::printf("%8s %6s %10s %12s %12s %10s\n", "contacts", "format", "ms", "RSS before", "RSS peak", "growth");
    // Sizes above the requested count are skipped, so a run with fewer than 10000 contacts exports
    // nothing.
    for (const int size : {10000, 100000}) {
        if (size > count)
            continue;
        const QString dbPath = dir.filePath(QStringLiteral("export-%1.db").arg(size));
        LocalDb source(dbPath);
        (void)book.writeDatabase(source, size);
        source.close();
        // Each format gets a fresh process on the same database and writes a file of its own.
        for (const char *format : {"vcf", "csv", "txt", "html", "pdf"}) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--export-child"), QString::fromLatin1(format), dbPath,
                         dir.filePath(QStringLiteral("out-%1.%2").arg(size).arg(QString::fromLatin1(format)))});
            // -1 waits without a time limit.
            child.waitForFinished(-1);
            // Field 0 (cards written) is read but not printed.
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            // A child that crashed or printed something else is reported with its stderr, and the
            // remaining formats still run.
            if (figures.size() != 4) {
                std::printf("%8d %6s failed: %s\n", size, format, child.readAllStandardError().constData());
                continue;
            }
            const long before = figures.at(2).toLong();
            const long peak = figures.at(3).toLong();
            // Growth is the peak minus VmHWM before the export. Since "before" is itself a
            // high-water mark, it already includes start-up and opening the database.
            std::printf("%8d %6s %10.0f %9ld kB %9ld kB %7ld kB\n", size, format, figures.at(1).toDouble(), before,
                        peak, peak - before);
        }
    }
    return 0;
}
