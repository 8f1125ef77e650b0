// Importing iPhone backups of growing size (Release build):
//     bench-itunes [1000,10000,50000]
// Time must grow linearly with the book (t(50k)/t(10k) <= 6) and stay within twice the floor:
// plain SQLite C loops reading the same rows plus a raw insert of the same contacts. Peak memory
// is set against the book's text size: the bytes of every value stored in the address book's
// person, multi-value and entry tables, written as text (UTF-8; numbers as their decimal
// digits), what a reader that kept the whole book would have to hold. It must not grow with the
// book: past SQLite's caches and sort buffers (fixed, a few MB each) it stays flat, so a large
// book stays under twice its text size. Each import runs in a child process of its own, so its
// peak resident memory is its own.
#include "CpuTime.h"
#include "PeakMemory.h"
#include "RawContactStore.h"

#include "core/localdb/LocalDb.h"
#include "itunes/ItunesContactImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kSchema =
    "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, Middle TEXT,"
    " Organization TEXT, Department TEXT, Note TEXT, Birthday TEXT, JobTitle TEXT, Nickname TEXT, Prefix TEXT,"
    " Suffix TEXT);"
    "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER, identifier INTEGER,"
    " label INTEGER, value TEXT, guid TEXT);"
    "CREATE TABLE ABMultiValueLabel (value TEXT);"
    "CREATE TABLE ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT);"
    "CREATE TABLE ABMultiValueEntryKey (value TEXT);"
    "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_'), (3, '_$!<Work>!$_');"
    "INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City'), (3, 'ZIP'), (4, 'Country');";

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
}

const char *const kImagesPath = "/cd/cd6702cea29fe89cf280a76794405adb17f9a0ee";
constexpr int kPictureEvery = 10; // people with a picture
constexpr int kPictureBytes = 8192;

// Pictures of every tenth person, stored from the last person to the first.
void generatePictures(const QString &folder, int people)
{
    QDir().mkpath(folder + QStringLiteral("/cd"));
    const QByteArray path = (folder + QLatin1String(kImagesPath)).toUtf8();
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.constData(), &db), db);
    check(sqlite3_exec(db,
                       "CREATE TABLE ABFullSizeImage (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER,"
                       " crop_x INTEGER, crop_y INTEGER, crop_width INTEGER, crop_height INTEGER, data BLOB);"
                       "BEGIN",
                       nullptr, nullptr, nullptr),
          db);
    sqlite3_stmt *picture = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ABFullSizeImage (record_id, data) VALUES (?,?)", -1, &picture, nullptr);
    QByteArray bytes(kPictureBytes, Qt::Uninitialized);
    for (int i = people - people % kPictureEvery; i > 0; i -= kPictureEvery) {
        for (int b = 0; b < kPictureBytes; ++b)
            bytes[b] = char((i * 7 + b * 13) & 0xff);
        sqlite3_bind_int(picture, 1, i);
        sqlite3_bind_blob(picture, 2, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(picture), db);
        sqlite3_reset(picture);
    }
    sqlite3_finalize(picture);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// A backup folder in the iOS 10+ layout whose book has no index on the person columns. Items of
// each person are stored interleaved with other people's, as years of editing leave them.
void generate(const QString &folder, int people)
{
    generatePictures(folder, people);
    QDir().mkpath(folder + QStringLiteral("/31"));
    const QByteArray path = (folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442")).toUtf8();
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.constData(), &db), db);
    check(sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt *person = nullptr;
    sqlite3_stmt *item = nullptr;
    sqlite3_stmt *entry = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO ABPerson (ROWID, First, Last, Organization, Note, Birthday) VALUES (?,?,?,?,?,?)", -1, &person, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ABMultiValue (record_id, property, label, value) VALUES (?,?,?,?)", -1, &item, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES (?,?,?)", -1, &entry, nullptr);
    const auto text = [](sqlite3_stmt *s, int i, const QByteArray &v) {
        sqlite3_bind_text(s, i, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    };
    const auto run = [db](sqlite3_stmt *s) {
        check(sqlite3_step(s), db);
        sqlite3_reset(s);
    };
    for (int i = 1; i <= people; ++i) {
        sqlite3_bind_int(person, 1, i);
        text(person, 2, "First" + QByteArray::number(i));
        text(person, 3, "Last" + QByteArray::number(i * 7 % 1000));
        text(person, 4, "Company " + QByteArray::number(i % 300));
        text(person, 5, "A note about person " + QByteArray::number(i));
        text(person, 6, QByteArray::number(-300000000 + i * 1000));
        run(person);
    }
    // Items in three sweeps over the people, so that no person's items are stored together.
    for (int sweep = 0; sweep < 3; ++sweep) {
        for (int i = 1; i <= people; ++i) {
            sqlite3_bind_int(item, 1, (i * 7919) % people + 1);
            sqlite3_bind_int(item, 2, sweep == 2 ? 5 : (sweep == 0 ? 3 : 4));
            sqlite3_bind_int(item, 3, sweep + 1);
            text(item, 4, sweep == 2 ? QByteArray() : "+1 555 " + QByteArray::number(i * 31 + sweep));
            run(item);
            if (sweep == 2) {
                const qint64 uid = sqlite3_last_insert_rowid(db);
                const QByteArray values[] = {QByteArray::number(i) + " Main Street", "Springfield", QByteArray::number(10000 + i), "USA"};
                for (int k = 0; k < 4; ++k) {
                    sqlite3_bind_int64(entry, 1, uid);
                    sqlite3_bind_int(entry, 2, k + 1);
                    text(entry, 3, values[k]);
                    run(entry);
                }
            }
        }
    }
    sqlite3_finalize(person);
    sqlite3_finalize(item);
    sqlite3_finalize(entry);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

struct Scan
{
    qint64 bytes = 0;      // the book's text size: the UTF-8 bytes of every value
    qint64 characters = 0; // the same as Qt text, which the floor builds as the import does
    qint64 pictureBytes = 0;
};

// The floor of reading: every row of the three tables, each value read as text, and every
// picture.
Scan scanRows(const QString &folder)
{
    const QByteArray path = (folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442")).toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    Scan scan;
    for (const char *sql : {"select * from ABPerson", "select * from ABMultiValue", "select * from ABMultiValueEntry"}) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                const int size = sqlite3_column_bytes(s, c);
                scan.characters += QString::fromUtf8(text, size).size();
                scan.bytes += size;
            }
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);

    const QByteArray images = (folder + QLatin1String(kImagesPath)).toUtf8();
    sqlite3_open_v2(images.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "select record_id, data from ABFullSizeImage", -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(s, 1));
        scan.pictureBytes += QByteArray(blob, sqlite3_column_bytes(s, 1)).size();
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return scan;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The child: the backup imported into a new database, then again into the same one (every
// contact merged). Prints "<contacts> <first ms> <again ms> <RSS before KiB> <peak KiB> <first
// CPU ms>". The database is made before the clock and the memory count start.
int importChild(const QString &folder, const QString &dbPath)
{
    LocalDb db(dbPath);
    db.create();
    db.ensureOpen();
    resetPeakRss();
    const long long before = procStatusKiB("VmRSS");
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    itunes::ItunesContactImporter importer{QDir(folder)};
    const auto result = importer.run(db);
    const double first = ms(timer);
    const double firstCpu = cpuMs() - cpuBefore;
    timer.restart();
    itunes::ItunesContactImporter again{QDir(folder)};
    const auto merged = again.run(db);
    const double second = ms(timer);
    if (merged.merged != result.imported + result.merged)
        std::fprintf(stderr, "the second import merged %lld\n", static_cast<long long>(merged.merged));
    std::printf("%lld %.1f %.1f %lld %lld %.1f\n", static_cast<long long>(result.imported + result.merged), first,
                second, before, procStatusKiB("VmHWM"), firstCpu);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--import-child") == 0)
        return importChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    QList<int> sizes{1000, 10000, 50000};
    if (argc > 1) {
        sizes.clear();
        for (const QByteArray &n : QByteArray(argv[1]).split(','))
            sizes.append(n.toInt());
    }
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    QMap<int, double> importMs;
    QMap<int, double> importCpuMs;
    std::printf("import: into a new database; again: the same backup once more (all merged); floor: plain C\n"
                "loops reading the same rows plus a raw insert of the same contacts. file: the address book's\n"
                "file; text: its values as text (UTF-8 bytes of every value of ABPerson, ABMultiValue and\n"
                "ABMultiValueEntry, numbers as digits); pictures: every tenth person's, in the images file.\n"
                "growth: peak resident memory of the importing process (both imports) above what it held\n"
                "before. Goals: import <= 2 x floor; growth < 2 x text.\n");
    std::printf("%8s %10s %10s %6s %10s %8s %8s %8s %10s %11s\n", "people", "import ms", "floor ms", "ratio",
                "again ms", "file MB", "text MB", "pict MB", "growth MB", "growth/text");
    for (int people : sizes) {
        const QString folder = dir.filePath(QStringLiteral("backup-%1").arg(people));
        generate(folder, people);
        const double fileMb =
            double(QFileInfo(folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442")).size()) / 1048576.0;

        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--import-child"), folder, dir.filePath(QStringLiteral("import-%1.db").arg(people))});
        child.waitForFinished(-1);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() != 6) {
            std::fprintf(stderr, "the import of %d people failed\n", people);
            return 1;
        }
        if (figures.at(0).toLongLong() != people)
            std::fprintf(stderr, "imported %s of %d\n", figures.at(0).constData(), people);
        const double tImport = figures.at(1).toDouble();
        const double tAgain = figures.at(2).toDouble();
        const double growthMb = (figures.at(4).toDouble() - figures.at(3).toDouble()) / 1024.0;
        importMs.insert(people, tImport);
        importCpuMs.insert(people, figures.at(5).toDouble());

        // The floor: the same rows read with C loops, the same contacts written raw.
        QList<Contact> contacts;
        {
            itunes::ItunesContactImporter reader{QDir(folder)};
            reader.open();
            reader.forEachContact([&](Contact &&contact) {
                contacts.append(std::move(contact));
                return true;
            });
        }
        LocalDb floorDb(dir.filePath(QStringLiteral("floor-%1.db").arg(people)));
        floorDb.create();
        floorDb.close();
        RawContactStore raw(floorDb.path());
        QElapsedTimer timer;
        timer.start();
        const Scan scan = scanRows(folder);
        raw.insertAll(contacts, contacts.size());
        const double tFloor = ms(timer);
        const double textMb = double(scan.bytes) / 1048576.0;
        std::printf("%8d %10.1f %10.1f %6.2f %10.1f %8.1f %8.2f %8.1f %10.1f %11.2f\n", people, tImport, tFloor,
                    tImport / tFloor, tAgain, fileMb, textMb, double(scan.pictureBytes) / 1048576.0, growthMb,
                    growthMb / textMb);
    }
    if (importMs.contains(10000) && importMs.contains(50000)) {
        std::printf("t(50k)/t(10k) = %.2f, in CPU time %.2f (linear: 5)\n", importMs.value(50000) / importMs.value(10000),
                    importCpuMs.value(50000) / importCpuMs.value(10000));
    }
    return 0;
}
