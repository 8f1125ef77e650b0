// bench-merge [--sizes 10000,100000] [--seed S]: how merged saving and listing scale, and what
// LocalDb costs on top of plain SQLite. A program run by hand on a Release build, not a test.
//
// Per size N, on pre-generated contacts (generation is never timed):
//   (a) saveContacts of N contacts into an empty database, one outer transaction;
//   (b) the same N contacts again into that database: every one merges;
//   (c) the same contact and data rows inserted with the SQLite C API alone;
//   search: searchContacts(0, "") over database (a) against the same query stepped raw.

#include "bench/RawContactStore.h"
#include "bench/SyntheticAddressBook.h"
#include "core/localdb/LocalDb.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

namespace {

constexpr int SearchRuns = 3;

struct Measurement
{
    int size = 0;
    double mergedSaveMs = 0; // (a)
    double saveAgainMs = 0; // (b)
    double rawInsertMs = 0; // (c)
    double searchMs = 0;
    double rawSearchMs = 0;
    int mergedInA = 0; // contacts that met a stored name already in (a)
    int mergedInB = 0;
    qint64 rowsWrittenInB = 0;
    qsizetype listed = 0;
    qint64 rawRows = 0;
    long peakRssMb = 0;
};

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

long peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024; // kilobytes on Linux
}

// Saves contacts 0..n-1 with saveContacts in one outer transaction; returns the time taken,
// commit included, and counts merges and written rows.
double saveAll(LocalDb &db, const QList<Contact> &contacts, int n, int &merged, qint64 &rowsWritten)
{
    merged = 0;
    rowsWritten = 0;
    LocalDb::Transaction transaction(db);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < n; ++i) {
        const LocalDb::SaveResult saved = db.saveContacts(contacts.at(i));
        merged += saved.merged ? 1 : 0;
        for (const QList<Entity> &list : saved.written)
            rowsWritten += list.size();
    }
    transaction.commit();
    return elapsedMs(timer);
}

// Best of a few runs: the first run also pays for reading the file into the page cache.
double bestOf(int runs, const std::function<void()> &work)
{
    double best = 0;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double ms = elapsedMs(timer);
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

Measurement measure(int n, const QList<Contact> &contacts, const QDir &dir)
{
    Measurement m;
    m.size = n;

    LocalDb db(dir.filePath(QStringLiteral("merged-%1.db").arg(n)));
    db.create();
    // The memberships carry the ids of groups made in this order on a fresh file.
    db.beginTransaction();
    SyntheticAddressBook::createGroups(db);
    db.endTransaction(true);

    qint64 rowsWrittenInA = 0;
    m.mergedSaveMs = saveAll(db, contacts, n, m.mergedInA, rowsWrittenInA);
    m.saveAgainMs = saveAll(db, contacts, n, m.mergedInB, m.rowsWrittenInB);

    const QString rawPath = dir.filePath(QStringLiteral("raw-%1.db").arg(n));
    {
        // Opening through LocalDb once gives the raw file the same indexes as database (a).
        LocalDb raw(rawPath);
        raw.create();
        raw.ensureOpen();
        raw.close();
    }
    {
        RawContactStore raw(rawPath);
        QElapsedTimer timer;
        timer.start();
        raw.insertAll(contacts, n);
        m.rawInsertMs = elapsedMs(timer);
    }

    m.searchMs = bestOf(SearchRuns, [&] { m.listed = db.searchContacts(0, QString()).size(); });
    db.close();
    RawContactStore scanner(db.path());
    m.rawSearchMs = bestOf(SearchRuns, [&] { m.rawRows = scanner.scanAll().rows; });
    m.peakRssMb = peakRssMb();
    return m;
}

QList<int> parseSizes(const QString &text, bool &ok)
{
    QList<int> sizes;
    ok = true;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts)) {
        bool partOk = false;
        const int n = part.trimmed().toInt(&partOk);
        if (!partOk || n <= 0)
            ok = false;
        sizes.append(n);
    }
    ok = ok && !sizes.isEmpty();
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

void printReport(const QList<Measurement> &results)
{
    std::printf("\n%10s | %21s | %21s | %21s | %11s | %11s | %8s\n", "contacts", "(a) merged save",
                "(b) save again", "(c) raw insert", "search", "raw search", "peak RSS");
    std::printf("%10s | %21s | %21s | %21s | %11s | %11s | %8s\n", "", "ms      us/contact", "ms      us/contact",
                "ms      us/contact", "ms", "ms", "MB");
    for (const Measurement &m : results) {
        auto perContact = [&](double ms) { return ms * 1000.0 / m.size; };
        std::printf("%10d | %10.1f %10.2f | %10.1f %10.2f | %10.1f %10.2f | %11.1f | %11.1f | %8ld\n", m.size,
                    m.mergedSaveMs, perContact(m.mergedSaveMs), m.saveAgainMs, perContact(m.saveAgainMs),
                    m.rawInsertMs, perContact(m.rawInsertMs), m.searchMs, m.rawSearchMs, m.peakRssMb);
    }

    std::printf("\nWhat was stored and read:\n");
    for (const Measurement &m : results) {
        std::printf("  %d: (a) %d contacts met a stored name; (b) %d of %d merged, %lld data rows rewritten; "
                    "search listed %lld contacts, raw query %lld rows\n",
                    m.size, m.mergedInA, m.mergedInB, m.size, static_cast<long long>(m.rowsWrittenInB),
                    static_cast<long long>(m.listed), static_cast<long long>(m.rawRows));
    }

    std::printf("\nScaling (goal: at most 1.2 x the size factor):\n");
    for (qsizetype i = 1; i < results.size(); ++i) {
        const Measurement &small = results.at(i - 1);
        const Measurement &large = results.at(i);
        const double factor = double(large.size) / small.size;
        std::printf("  t(%d)/t(%d), size x%.1f, goal <= %.1f: (a) %.2f  (b) %.2f  search %.2f\n", large.size,
                    small.size, factor, 1.2 * factor, large.mergedSaveMs / small.mergedSaveMs,
                    large.saveAgainMs / small.saveAgainMs, large.searchMs / small.searchMs);
    }

    std::printf("\nLocalDb against raw SQLite (goals: saves <= 2, search <= 1.5):\n");
    for (const Measurement &m : results) {
        std::printf("  %d: (a)/(c) %.2f  (b)/(c) %.2f  search/raw %.2f\n", m.size, m.mergedSaveMs / m.rawInsertMs,
                    m.saveAgainMs / m.rawInsertMs, m.searchMs / m.rawSearchMs);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times merged saving and listing of synthetic address books."));
    parser.addHelpOption();
    const QCommandLineOption sizesOption(QStringLiteral("sizes"), QStringLiteral("Comma-separated book sizes."),
                                         QStringLiteral("N,N"), QStringLiteral("10000,100000"));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                                        QStringLiteral("S"), QStringLiteral("1"));
    parser.addOption(sizesOption);
    parser.addOption(seedOption);
    parser.process(app);

    bool sizesOk = false;
    bool seedOk = false;
    const QList<int> sizes = parseSizes(parser.value(sizesOption), sizesOk);
    const uint seed = parser.value(seedOption).toUInt(&seedOk);
    if (!sizesOk || !seedOk || !parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "usage: bench-merge [--sizes 10000,100000] [--seed S]\n");
        return 2;
    }

    try {
        QTemporaryDir dir;
        if (!dir.isValid()) {
            std::fprintf(stderr, "bench-merge: cannot make a temporary folder\n");
            return 1;
        }
        // One book for every size: the book of N is the first N contacts of the largest.
        QElapsedTimer timer;
        timer.start();
        const QList<Contact> contacts = SyntheticAddressBook(seed).contacts(0, sizes.last());
        std::printf("Generated %d contacts (seed %u) in %.1f s; generation is not part of any timing.\n",
                    sizes.last(), seed, elapsedMs(timer) / 1000.0);
        std::fflush(stdout);

        QList<Measurement> results;
        for (int n : sizes) {
            results.append(measure(n, contacts, QDir(dir.path())));
            std::printf("  size %d done\n", n);
            std::fflush(stdout);
        }
        printReport(results);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench-merge: %s\n", e.what());
        return 1;
    }
    return 0;
}
