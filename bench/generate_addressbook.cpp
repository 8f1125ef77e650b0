// generate-addressbook N OUT.db [--seed S]: writes a contact database of N synthetic contacts,
// for trying the program and the benchmarks on address books of realistic size and content.
// generate-addressbook --portraits DIR: the pictures the simulated phones give their contacts
// (tests/data/portraits).

#include "bench/SyntheticAddressBook.h"
#include "bench/SyntheticPortrait.h"
#include "core/localdb/LocalDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <exception>

// Two modes: with --portraits it writes twelve JPEG files and returns before any positional
// argument is read; otherwise it needs exactly N and OUT.db. It exits with 0 on success, 2 on bad
// usage, and 1 when a folder, file or database step fails or throws.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a contact database of synthetic contacts."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("N"), QStringLiteral("Number of contacts."));
    parser.addPositionalArgument(QStringLiteral("OUT.db"), QStringLiteral("Database to create (replaced if it exists)."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    parser.addOption(seedOption);
    const QCommandLineOption portraitsOption(
        QStringLiteral("portraits"),
        QStringLiteral("Instead: write the simulated phones' contact pictures (JPEG) into DIR."), QStringLiteral("DIR"));
    parser.addOption(portraitsOption);
    parser.process(app);

    if (parser.isSet(portraitsOption)) {
        // A dozen faces are enough for a demo book; the simulators make each copy unique.
        const QDir dir(parser.value(portraitsOption));
        // An existing folder is used as it is; mkpath also makes missing parent folders, and if
        // that fails the program stops with exit code 1.
        if (!dir.exists() && !QDir().mkpath(dir.path())) {
            err << "generate-addressbook: cannot create " << dir.path() << '\n';
            return 1;
        }
        for (int i = 1; i <= 12; ++i) {
            // Names are padded to two digits, portrait-01.jpg through portrait-12.jpg, so they
            // sort in numeric order.
            QFile file(dir.filePath(QStringLiteral("portrait-%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
            const std::uint32_t colour = 0x9E3779B9u * std::uint32_t(i);
            // Both inputs depend only on i and wrap modulo 2^32 as unsigned values. Multiplication
            // binds tighter than ^, so this is (0x85EBCA6Bu * i) XOR (colour >> 7).
            const std::uint32_t shape = 0x85EBCA6Bu * std::uint32_t(i) ^ (colour >> 7);
            // A failed open and a write returning -1 are both reported with the file name.
            if (!file.open(QIODevice::WriteOnly) || file.write(syntheticPortraitJpeg(colour, shape, i)) < 0) {
                err << "generate-addressbook: cannot write " << file.fileName() << '\n';
                return 1;
            }
        }
        out << "Wrote 12 portraits to " << dir.path() << '\n';
        return 0;
    }

    const QStringList args = parser.positionalArguments();
    bool countOk = false;
    bool seedOk = false;
    // A missing N gives an empty string here, so toInt fails and the usage message is printed.
    // Zero is accepted.
    const int count = args.value(0).toInt(&countOk);
    const uint seed = parser.value(seedOption).toUInt(&seedOk);
    if (args.size() != 2 || !countOk || count < 0 || !seedOk) {
        err << "usage: generate-addressbook N OUT.db [--seed S]   (N >= 0, S an unsigned 32-bit number)\n";
        return 2;
    }
    // The path is made absolute, so the summary printed at the end shows the full location.
    const QString path = QFileInfo(args.at(1)).absoluteFilePath();

    try {
        // The reported milliseconds cover making the book, writing every contact and closing the
        // database.
        QElapsedTimer timer;
        timer.start();
        const SyntheticAddressBook book(seed);
        LocalDb db(path);
        const SyntheticAddressBook::WriteSummary written = book.writeDatabase(db, count);
        db.close();
        out << "Wrote " << written.contacts << " contacts (" << written.dataRows << " data rows, "
            << written.photos << " photos) to " << path << " with seed " << seed << " in "
            << timer.elapsed() << " ms\n";
    } catch (const std::exception &e) {
        err << "generate-addressbook: " << QString::fromUtf8(e.what()) << '\n';
        return 1;
    }
    return 0;
}
