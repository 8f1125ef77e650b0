/*
 * Writes complete iPhone backup folders for tests. It builds the property lists with libplist, the
 * address-book and images databases with SQLite, and, for the hashed layout, a Manifest.db.
 * writeBackup is the entry point. It writes the Info, Manifest and Status plists through
 * plistBytes and writeFile, then calls writeDatabase with each schema followed by the caller's
 * SQL. Each database is stored under the name storedName derives from the fixed hash and the
 * chosen layout. Encrypted backups get noise files in place of databases and no Manifest.db.
 * fingerprint hashes every file under a folder, so a test can compare before and after an import;
 * the everyField and manyPeople helpers supply the SQL that fills the tables.
 */
#include "tests/itunes/BackupFixture.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QVariant>

#include <plist/plist.h>
#include <sqlite3.h>

namespace backupfixture {

namespace {

// Stored names of the address book and its images; the tests look the book up by this same hash,
// as in the "Can not find" refusals.
const QString kBook = QStringLiteral("31bb7ba8914766d4ba40d6dfb6113c8b614be442");
const QString kImages = QStringLiteral("cd6702cea29fe89cf280a76794405adb17f9a0ee");

// Maps a hash to its path inside the backup folder; for example, Hashed turns "31bb…" into
// "31/31bb…", the path the tests damage directly.
QString storedName(const QString &hash, Layout layout)
{
    switch (layout) {
    case Layout::Flat:
        return hash;
    case Layout::Mddata:
        return hash + QStringLiteral(".mddata");
    case Layout::Hashed:
        return hash.left(2) + u'/' + hash;
    }
    // Reached only if the switch matches no enumerator, so it falls back to the flat name.
    return hash;
}

// Creates the parent folders first so nested names such as "31/<hash>" can be written. It fails
// (with a warning) when the file cannot be opened or fewer bytes than given are written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qWarning("cannot write %s", qPrintable(path));
        return false;
    }
    return true;
}

// Serializes the root node in the chosen format and copies the library's buffer into a QByteArray
// before freeing it with the matching free call.
QByteArray toBytes(plist_t node, PlistFormat format)
{
    char *data = nullptr;
    uint32_t length = 0;
    QByteArray bytes;
    if (format == PlistFormat::Xml) {
        plist_to_xml(node, &data, &length);
        bytes = QByteArray(data, qsizetype(length));
        plist_to_xml_free(data);
    } else {
        plist_to_bin(node, &data, &length);
        bytes = QByteArray(data, qsizetype(length));
        plist_to_bin_free(data);
    }
    return bytes;
}

// Renders bytes as an SQL blob literal, e.g. bytes 0x01 0xff become X'01ff', so binary pictures
// can be embedded in INSERT text.
QString hex(const QByteArray &bytes)
{
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + u'\'';
}

} // namespace

// Only the tables and columns the fixture fills; the optional indexes let tests check that lookups
// give the same result with and without them.
QString addressBookSchema(bool withIndexes)
{
    QString sql = QStringLiteral(
        "CREATE TABLE ABPerson (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, First TEXT, Last TEXT, Middle TEXT,"
        " FirstPhonetic TEXT, MiddlePhonetic TEXT, LastPhonetic TEXT, Organization TEXT, Department TEXT, Note TEXT,"
        " Kind INTEGER, Birthday TEXT, JobTitle TEXT, Nickname TEXT, Prefix TEXT, Suffix TEXT, CreationDate INTEGER,"
        " ModificationDate INTEGER);"
        "CREATE TABLE ABMultiValue (UID INTEGER PRIMARY KEY, record_id INTEGER, property INTEGER, identifier INTEGER,"
        " label INTEGER, value TEXT, guid TEXT);"
        "CREATE TABLE ABMultiValueLabel (value TEXT);"
        "CREATE TABLE ABMultiValueEntry (parent_id INTEGER, key INTEGER, value TEXT);"
        "CREATE TABLE ABMultiValueEntryKey (value TEXT);");
    if (withIndexes) {
        sql += QStringLiteral("CREATE INDEX ABMultiValueRecordIDIndex ON ABMultiValue(record_id);"
                              "CREATE INDEX ABMultiValueEntryParentIndex ON ABMultiValueEntry(parent_id);");
    }
    return sql;
}

QString imagesSchema()
{
    return QStringLiteral(
        "CREATE TABLE ABFullSizeImage (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER, crop_x INTEGER,"
        " crop_y INTEGER, crop_width INTEGER, crop_height INTEGER, data BLOB);"
        "CREATE TABLE ABThumbnailImage (ROWID INTEGER PRIMARY KEY AUTOINCREMENT, record_id INTEGER, format INTEGER,"
        " data BLOB);");
}

// Replaces any existing file at path, then runs the whole SQL text as one transaction. Failure to
// open or any failing statement returns false with a warning.
bool writeDatabase(const QString &path, const QString &sql, bool wal)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        qWarning("cannot create %s", qPrintable(path));
        // SQLite may hand back a handle even when opening fails, so it is closed on this path too.
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    // The journal mode is set before the transaction, since it cannot change inside one; its
    // result is not checked.
    if (wal)
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // sqlite3_exec runs several semicolon-separated statements, so wrapping in BEGIN/COMMIT makes
    // all inserts one transaction. The leading ";" before COMMIT ends a caller text that has no
    // trailing semicolon.
    const QByteArray text = QByteArray("BEGIN;") + sql.toUtf8() + QByteArray(";COMMIT;");
    const bool ok = sqlite3_exec(db, text.constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("fixture SQL failed: %s", error);
    // error is only set on failure; sqlite3_free of a null pointer does nothing.
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

// Builds a dict plist from a QMap, so keys appear in sorted order. The value's type picks the
// node: Bool, Int/LongLong as unsigned integer, QDateTime as date, QByteArray as data, everything
// else as its string form.
QByteArray plistBytes(const QMap<QString, QVariant> &dict, PlistFormat format)
{
    plist_t root = plist_new_dict();
    for (auto it = dict.cbegin(); it != dict.cend(); ++it) {
        plist_t value = nullptr;
        switch (it.value().typeId()) {
        case QMetaType::Bool:
            value = plist_new_bool(it.value().toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            value = plist_new_uint(it.value().toULongLong());
            break;
        case QMetaType::QDateTime: {
            // Plist dates count seconds from 2001-01-01 UTC. Subtracting 978307200 undoes the Unix
            // offset: a lastBackup of 700000000 set through writeBackup comes back as 700000000.
            const qint64 seconds = it.value().toDateTime().toSecsSinceEpoch() - 978307200;
            value = plist_new_date(int32_t(seconds), 0);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = it.value().toByteArray();
            value = plist_new_data(bytes.constData(), uint64_t(bytes.size()));
            break;
        }
        default:
            // Covers QString and any other type through toString, e.g. an invalid QVariant becomes
            // an empty string.
            value = plist_new_string(it.value().toString().toUtf8().constData());
        }
        // The dict takes the new node, so only root is freed below.
        plist_dict_set_item(root, it.key().toUtf8().constData(), value);
    }
    const QByteArray bytes = toBytes(root, format);
    plist_free(root);
    return bytes;
}

// The folder name doubles as the device's Unique Identifier. Every step returns false on its first
// failure, leaving the files written so far in place.
bool writeBackup(const QString &folder, const QString &bookSql, const QString &imagesSql, const Options &options)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        return false;
    if (options.withInfoPlist) {
        QMap<QString, QVariant> info{{QStringLiteral("Device Name"), options.deviceName},
                                     {QStringLiteral("Display Name"), options.deviceName},
                                     {QStringLiteral("Product Type"), QStringLiteral("iPhone12,1")},
                                     {QStringLiteral("Product Version"), QStringLiteral("17.4")},
                                     {QStringLiteral("Unique Identifier"), dir.dirName().toUpper()}};
        // A null deviceName drops only the Device Name key; Display Name stays, holding an empty
        // string.
        if (options.deviceName.isNull())
            info.remove(QStringLiteral("Device Name"));
        // Negative lastBackup leaves the key out. The default 700000000 gives 978307200 +
        // 700000000 = 1678307200, listed by the CLI as 2023-03-08T20:26:40Z.
        if (options.lastBackup >= 0) {
            info.insert(QStringLiteral("Last Backup Date"),
                        QDateTime::fromSecsSinceEpoch(978307200 + options.lastBackup, Qt::UTC));
        }
        if (!writeFile(dir.filePath(QStringLiteral("Info.plist")), plistBytes(info, options.plistFormat)))
            return false;
    }
    if (options.withManifestPlist) {
        QMap<QString, QVariant> manifest{{QStringLiteral("IsEncrypted"), options.encrypted},
                                         {QStringLiteral("Version"), QStringLiteral("10.0")}};
        // A keybag blob is written only for encrypted backups, next to IsEncrypted true.
        if (options.encrypted)
            manifest.insert(QStringLiteral("BackupKeyBag"), QByteArray(64, '\x5a'));
        if (!writeFile(dir.filePath(QStringLiteral("Manifest.plist")), plistBytes(manifest, options.plistFormat)))
            return false;
        // Status.plist is written only together with Manifest.plist, so withManifestPlist=false
        // leaves out both.
        const QMap<QString, QVariant> status{{QStringLiteral("IsFullBackup"), false},
                                             {QStringLiteral("SnapshotState"), QStringLiteral("finished")}};
        if (!writeFile(dir.filePath(QStringLiteral("Status.plist")), plistBytes(status, options.plistFormat)))
            return false;
    }

    const QString bookPath = dir.filePath(storedName(kBook, options.layout));
    const QString imagesPath = dir.filePath(storedName(kImages, options.layout));
    if (options.encrypted) {
        // What an encrypted file looks like to SQLite: no header, only noise.
        QByteArray noise(8192, '\0');
        // Deterministic bytes with no SQLite header: byte i is (i*131+7) & 0xff, e.g. 7, 138, 13
        // for i = 0, 1, 2.
        for (qsizetype i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 131 + 7) & 0xff);
        if (!writeFile(bookPath, noise) || (options.withImages && !writeFile(imagesPath, noise)))
            return false;
    } else {
        // Each database is the schema followed by the caller's SQL, created in WAL mode.
        if (!writeDatabase(bookPath, addressBookSchema(options.withIndexes) + bookSql, true))
            return false;
        if (options.withImages && !writeDatabase(imagesPath, imagesSchema() + imagesSql, true))
            return false;
    }
    // Only the hashed layout gets a Manifest.db, whose Files table maps both hashes to their
    // domain and relative path; an encrypted backup gets none.
    if (options.layout == Layout::Hashed && !options.encrypted) {
        const QString manifestSql =
            QStringLiteral("CREATE TABLE Files (fileID TEXT PRIMARY KEY, domain TEXT, relativePath TEXT, flags INTEGER,"
                           " file BLOB);"
                           "INSERT INTO Files VALUES ('%1', 'HomeDomain', 'Library/AddressBook/AddressBook.sqlitedb', 1, NULL);"
                           "INSERT INTO Files VALUES ('%2', 'HomeDomain', 'Library/AddressBook/AddressBookImages.sqlitedb', 1, NULL);"
                           "CREATE TABLE Properties (key TEXT PRIMARY KEY, value BLOB);")
                .arg(kBook, kImages);
        if (!writeDatabase(dir.filePath(QStringLiteral("Manifest.db")), manifestSql))
            return false;
    }
    return true;
}

// Maps each file's path relative to folder to its SHA-256 in hex. Hidden and system files are
// included, so a new journal, "-wal" or "-shm" file also changes the map.
QMap<QString, QByteArray> fingerprint(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // An unreadable file still gets an entry with this marker, so it still counts in the
        // comparison.
        QByteArray digest = "(unreadable)";
        if (file.open(QIODevice::ReadOnly))
            digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        files.insert(QDir(folder).relativeFilePath(path), digest);
    }
    return files;
}

// The explicit length keeps the zero bytes inside the literal, which a plain C-string constructor
// would cut off.
QByteArray everyFieldPicture()
{
    return QByteArray("\xff\xd8\xff\xe0\x00\x10JFIF fixture picture \x00\x01\x02", 31);
}

// Four people: person 1 holds every field; person 2 only a department and one e-mail; person 3 a
// real-number birthday; person 4 a birthday of integer 0. Label rows 1 to 9 and entry keys 1 to 8
// are referenced by number in the items and entries below.
QString everyFieldBookSql()
{
    return QStringLiteral(
        // Labels: the phone's own words, one custom text ("Gym").
        "INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_'),"
        " (3, '_$!<Work>!$_'), (4, '_$!<OtherFAX>!$_'), (5, 'Gym'), (6, '_$!<HomePage>!$_'),"
        " (7, '_$!<Anniversary>!$_'), (8, '_$!<Sister>!$_'), (9, '_$!<Other>!$_');"
        "INSERT INTO ABMultiValueEntryKey (rowid, value) VALUES (1, 'Street'), (2, 'City'), (3, 'State'), (4, 'ZIP'),"
        " (5, 'Country'), (6, 'CountryCode'), (7, 'service'), (8, 'username');"
        "INSERT INTO ABPerson (ROWID, First, Last, Middle, Prefix, Suffix, Organization, Department, JobTitle, Note,"
        " Birthday, Nickname) VALUES"
        " (1, 'Zoë', 'Ångström', 'M', 'Dr.', 'Jr.', 'Ålesund AS', 'R&D', 'CTO', 'Line one' || char(10) || 'Line two',"
        " '-631152000', 'Zo'),"
        " (2, NULL, NULL, NULL, NULL, NULL, NULL, 'Sales', NULL, NULL, NULL, NULL),"
        " (3, 'Carl', 'Real', NULL, NULL, NULL, NULL, NULL, NULL, NULL, '283996800.25', NULL),"
        " (4, 'Dora', 'Zero', NULL, NULL, NULL, NULL, NULL, NULL, NULL, 0, NULL);"
        // Items of person 3 and 2 stored before those of person 1; one item of a person that is gone.
        "INSERT INTO ABMultiValue (UID, record_id, property, label, value) VALUES"
        " (1, 3, 3, 1, '111'), (2, 77, 3, 1, 'orphan'), (3, 2, 4, 3, 'sales@example.com'),"
        " (10, 1, 3, 1, '+49 30 1234'), (11, 1, 3, 4, '+49 30 9999'), (12, 1, 3, 5, '555-GYM'),"
        " (13, 1, 3, NULL, '555-0000'), (14, 1, 3, 99, '555-9999'), (15, 1, 4, 3, 'zoe@work.example'),"
        " (16, 1, 5, 2, NULL), (17, 1, 5, 3, NULL), (18, 1, 12, 7, '-662774400'), (19, 1, 13, 2, NULL),"
        " (20, 1, 22, 6, 'https://zoe.example'), (21, 1, 23, 8, 'Ana'), (22, 1, 99, 2, 'not a contact field'),"
        " (23, 1, 13, NULL, NULL);"
        "INSERT INTO ABMultiValueEntry (parent_id, key, value) VALUES"
        " (16, 1, 'Straße 1'), (16, 2, 'Köln'), (16, 3, 'NRW'), (16, 4, '50667'), (16, 5, 'Deutschland'),"
        " (16, 6, 'de'), (17, 6, 'de'), (19, 7, 'Skype'), (19, 8, 'zoe.skype'), (23, 7, 'Tox'),"
        " (23, 8, 'zoe.tox');");
}

// Person 77 has no ABPerson row, so its picture must reach no one.
QString everyFieldImagesSql()
{
    // Person 1's first stored picture is empty; the next one is the picture.
    return QStringLiteral("INSERT INTO ABFullSizeImage (record_id, data) VALUES (1, X''), (1, %1), (77, %1);")
        .arg(hex(everyFieldPicture()));
}

QString manyPeopleSql(int count)
{
    QString sql = QStringLiteral("INSERT INTO ABMultiValueLabel (rowid, value) VALUES (1, '_$!<Mobile>!$_'), (2, '_$!<Home>!$_');");
    // An estimate of the text per person, so the appends do not reallocate repeatedly.
    sql.reserve(count * 200);
    for (int i = 1; i <= count; ++i) {
        sql += QStringLiteral("INSERT INTO ABPerson (ROWID, First, Last) VALUES (%1, 'Person', '%1');"
                              "INSERT INTO ABMultiValue (record_id, property, label, value) VALUES (%1, 3, 1, '555-%1'),"
                              " (%1, 4, 2, 'p%1@example.com');")
                   .arg(i);
    }
    return sql;
}

} // namespace backupfixture
