// Importing iPhone backups of growing size: time must grow linearly with the book, stay within
// twice the floor of plain SQLite C loops reading the same rows plus a raw insert of the
// contacts, and peak memory must stay under twice the address book's size.
//     bench-itunes [1000,10000,50000]
#include "PeakMemory.h"
#include "RawContactStore.h"

#include "core/localdb/LocalDb.h"
#include "itunes/ItunesContactImporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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

// A backup folder in the iOS 10+ layout whose book has no index on the person columns. Items of
// each person are stored interleaved with other people's, as years of editing leave them.
void generate(const QString &folder, int people)
{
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

// The floor of reading: every row of the three tables, each column read as text.
qint64 scanRows(const QString &folder)
{
    const QByteArray path = (folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442")).toUtf8();
    sqlite3 *db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    qint64 bytes = 0;
    for (const char *sql : {"select * from ABPerson", "select * from ABMultiValue", "select * from ABMultiValueEntry"}) {
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(s); ++c)
                bytes += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)), sqlite3_column_bytes(s, c)).size();
        }
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return bytes;
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes{1000, 10000, 50000};
    if (argc > 1) {
        sizes.clear();
        for (const QByteArray &n : QByteArray(argv[1]).split(','))
            sizes.append(n.toInt());
    }
    QTemporaryDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    QMap<int, double> importMs;
    std::printf("%8s %12s %12s %8s %10s %10s\n", "people", "import ms", "floor ms", "ratio", "book MB", "peak MB");
    for (int people : sizes) {
        const QString folder = dir.filePath(QStringLiteral("backup-%1").arg(people));
        generate(folder, people);
        const double bookMb = double(QFileInfo(folder + QStringLiteral("/31/31bb7ba8914766d4ba40d6dfb6113c8b614be442")).size()) / 1048576.0;
        const double rssBefore = peakRssMb();

        LocalDb db(dir.filePath(QStringLiteral("import-%1.db").arg(people)));
        db.create();
        QElapsedTimer timer;
        timer.start();
        itunes::ItunesContactImporter importer{QDir(folder)};
        const auto result = importer.run(db);
        const double tImport = ms(timer);
        const double peak = peakRssMb() - rssBefore;
        importMs.insert(people, tImport);
        if (result.imported + result.merged != people)
            std::fprintf(stderr, "imported %lld of %d\n", static_cast<long long>(result.imported + result.merged), people);

        // The floor: the same rows read with C loops, the same contacts written raw.
        itunes::ItunesContactImporter reader{QDir(folder)};
        reader.open();
        reader.read();
        const QList<Contact> contacts = reader.contacts();
        LocalDb floorDb(dir.filePath(QStringLiteral("floor-%1.db").arg(people)));
        floorDb.create();
        floorDb.close();
        RawContactStore raw(floorDb.path());
        timer.restart();
        (void)scanRows(folder);
        raw.insertAll(contacts, contacts.size());
        const double tFloor = ms(timer);
        std::printf("%8d %12.1f %12.1f %8.2f %10.1f %10.1f\n", people, tImport, tFloor, tImport / tFloor, bookMb, peak);
    }
    if (importMs.contains(10000) && importMs.contains(50000))
        std::printf("t(50k)/t(10k) = %.2f (linear: 5)\n", importMs.value(50000) / importMs.value(10000));
    return 0;
}
