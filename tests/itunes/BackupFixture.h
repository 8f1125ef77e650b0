#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Builds iPhone backup folders at test time: the address-book databases from SQL text, the
// property lists in either format, Manifest.db, in each of the three file layouts.
namespace backupfixture {

enum class Layout {
    Flat,   // "<hash>" at the top (iOS 5 to 9)
    Mddata, // "<hash>.mddata" at the top (iOS 4 and earlier)
    Hashed, // "<hh>/<hash>" beside Manifest.db (iOS 10 and later)
};

enum class PlistFormat { Xml, Binary };

struct Options
{
    Layout layout = Layout::Hashed;
    PlistFormat plistFormat = PlistFormat::Xml;
    QString deviceName = QStringLiteral("Anna's iPhone");
    // Seconds since 2001-01-01 UTC of "Last Backup Date"; negative leaves it out.
    qint64 lastBackup = 700000000;
    bool encrypted = false;    // Manifest.plist says so and the stored files are not SQLite
    bool withImages = true;    // write the images database
    bool withInfoPlist = true;
    bool withManifestPlist = true;
    bool withIndexes = false;  // indexes on the person columns, as some books have
};

// The address-book tables, as the phone makes them (no indexes unless asked).
QString addressBookSchema(bool withIndexes = false);
QString imagesSchema();

// Creates `folder` (with parents) and writes a backup into it. `bookSql` and `imagesSql` run
// after the schema of each database. Returns false (with a warning) on any failure.
bool writeBackup(const QString &folder, const QString &bookSql, const QString &imagesSql, const Options &options = {});

// A SQLite database at `path` built from `sql`; false on failure. The phone keeps its address
// book in WAL mode: a connection that may write then makes "-wal" and "-shm" files beside it.
bool writeDatabase(const QString &path, const QString &sql, bool wal = false);

// A property list of string, integer, boolean values in the given format.
QByteArray plistBytes(const QMap<QString, QVariant> &dict, PlistFormat format);

// Every file under `folder` (relative path -> SHA-256 of its bytes): the backup's fingerprint.
QMap<QString, QByteArray> fingerprint(const QString &folder);

// SQL of a book with one person holding every kind of field the import reads, and its picture.
QString everyFieldBookSql();
QString everyFieldImagesSql();
QByteArray everyFieldPicture();

// SQL of a book of `count` people named "Person <n>", each with a phone and an e-mail.
QString manyPeopleSql(int count);

} // namespace backupfixture
