#include "fuzz/FuzzHarness.h"

#include "android/AndroidRecordFormat.h"
#include "android/SimpleProtocol.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "files/import/CSVImport.h"
#include "files/import/ContactFileImporter.h"
#include "files/import/VCardImport.h"
#include "ios/IOSSyncContactHandler.h"
#include "ios/PlistValue.h"
#include "itunes/ItunesBackupFolder.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace fuzzharness {

namespace {

QByteArray bytesOf(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Scratch space for the whole run: the databases the importers store into and the backup
// folder whose property lists are rewritten for each input.
struct Scratch
{
    QTemporaryDir dir;
    std::unique_ptr<LocalDb> book;     // the local databases' rule, as file imports use
    std::unique_ptr<LocalDb> phone;    // the phone caches' rule
    std::unique_ptr<LocalDb> iphone;   // the iPhone cache's rule
    QString backupFolder;

    Scratch()
    {
        if (!dir.isValid())
            qFatal("fuzz harness: no temporary folder");
        book = std::make_unique<LocalDb>(dir.filePath(QStringLiteral("book.db")));
        phone = std::make_unique<LocalDb>(dir.filePath(QStringLiteral("phone.db")),
                                          std::make_shared<LocalDbCombineRule>());
        iphone = std::make_unique<LocalDb>(dir.filePath(QStringLiteral("iphone.db")),
                                           std::make_shared<IOSContactCombineRule>());
        for (LocalDb *db : {book.get(), phone.get(), iphone.get()})
            db->create();
        backupFolder = dir.filePath(QStringLiteral("backup"));
        QDir().mkpath(backupFolder);
    }
};

Scratch &scratch()
{
    static Scratch instance;
    return instance;
}

// Runs `work` inside a transaction that is always rolled back, so every input meets the same
// empty database and the file never grows.
template<typename Work>
void inRolledBackTransaction(LocalDb &db, Work &&work)
{
    db.beginTransaction();
    try {
        work();
    } catch (...) {
        db.endTransaction(false);
        throw;
    }
    db.endTransaction(false);
}

void importAll(AbsImport &importer, LocalDb &db)
{
    inRolledBackTransaction(db, [&] { ContactFileImporter::run(importer, db); });
}

void writeFile(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes.data(), bytes.size()) != bytes.size())
        qFatal("fuzz harness: cannot write %s", qPrintable(path));
}

} // namespace

void initialize()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "qcp-fuzz";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv); // lives as long as the process
        // The readers' progress lines, once per record, would only slow the fuzzer down.
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    }
    (void)scratch();
}

void fuzzVCard(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    // The same test the file import makes before reading.
    if (!VCardImport::isImportable(bytes))
        return;
    VCardImport importer;
    importer.openData(bytes);
    importAll(importer, *scratch().book);
}

void fuzzCsv(const uint8_t *data, size_t size)
{
    CSVImport importer;
    try {
        importer.openData(bytesOf(data, size), QStringLiteral("fuzz.csv"));
    } catch (const ImportError &) {
        return; // not a contacts CSV file: refused as a whole
    }
    importAll(importer, *scratch().book);
}

void fuzzAndroid(const uint8_t *data, size_t size)
{
    using namespace simpleprotocol;
    QByteArray bytes = bytesOf(data, size);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite); // the reader answers "$batch:" on the same connection
    Limits limits;
    limits.idleMs = 0;
    limits.maxLineBytes = 64 * 1024; // small, so that the limit is reached too
    LocalDb &db = *scratch().phone;
    try {
        inRolledBackTransaction(db, [&] {
            QHash<qint64, qint64> contactIds;
            QList<QByteArrayView> parts;
            for (;;) {
                const QByteArray line = readCommandBytes(buffer, limits);
                if (line.startsWith("$device:")) {
                    (void)fromBase64Text(QByteArrayView(line).sliced(8));
                } else if (line.startsWith("$version:") || line.startsWith("$count:")) {
                    (void)QByteArrayView(line).sliced(line.indexOf(':') + 1).toLongLong();
                } else if (line.startsWith("$bye:")) {
                    return;
                } else if (line.startsWith("$ent:")) {
                    androidrecord::splitFields(QByteArrayView(line).sliced(5), parts);
                    int typeCode = 0;
                    qint64 contactKey = 0;
                    if (!androidrecord::parseEntityId(parts.first(), &typeCode, &contactKey))
                        return; // the reader stops with "Invalid:" here
                    const std::optional<pim::EntityType> type = pim::entityTypeOf(typeCode);
                    const QString srcId = QString::fromLatin1(parts.first());
                    Entity entity(0, srcId);
                    if (type)
                        androidrecord::decodeEntity(parts, *type, entity);
                    if (type == pim::ENTITY_NAME) {
                        Contact contact(0, srcId, formatFullName(entity));
                        db.insertContact(contact);
                        contactIds.insert(contactKey, contact.id());
                    } else if (type == pim::ENTITY_GROUP && !entity.text(pim::group::Name).isEmpty()) {
                        entity.setValue(pim::group::RowId, db.ensureGroup(entity.text(pim::group::Name)));
                    }
                    const qint64 contactId = contactIds.value(contactKey, 0);
                    if (contactId != 0)
                        db.insertEntity(contactId, LocalDb::storableType(typeCode), entity);
                }
            }
        });
    } catch (const SocketDataTransferException &) {
        // The input ended or a line was too long: a broken connection.
    } catch (const RemoteException &) {
        // "$error:" from the phone.
    } catch (const Sqlite3Exception &) {
        // An entity type this program does not know: the store refuses it and the read fails.
    }
}

void fuzzIosRecords(const uint8_t *data, size_t size)
{
    const PlistValue records = PlistValue::parse(bytesOf(data, size), true);
    if (!records.isDict())
        return; // the session drops a batch that is not a dictionary
    LocalDb &db = *scratch().iphone;
    inRolledBackTransaction(db, [&] {
        IOSSyncContactHandler handler(&db);
        handler.handleRecords(records);
        (void)handler.contactCount();
    });
}

void fuzzBackupPlists(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(data, qsizetype(size));
    const qsizetype marker = bytes.indexOf(QByteArrayView(kManifestMarker));
    const QByteArrayView info = marker < 0 ? bytes : bytes.first(marker);
    const QByteArrayView manifest = marker < 0 ? bytes : bytes.sliced(marker + qsizetype(std::strlen(kManifestMarker)));
    const QString folder = scratch().backupFolder;
    writeFile(QDir(folder).filePath(QStringLiteral("Info.plist")), info);
    writeFile(QDir(folder).filePath(QStringLiteral("Manifest.plist")), manifest);
    const itunes::BackupSummary summary = itunes::inspectBackup(folder);
    (void)summary.lastBackup.toString(Qt::ISODate);
    (void)itunes::readBackupDeviceName(folder);
}

Entry entryOf(const char *target)
{
    static const struct
    {
        const char *name;
        Entry entry;
    } entries[] = {{"vcard", fuzzVCard}, {"csv", fuzzCsv}, {"android", fuzzAndroid},
                   {"ios", fuzzIosRecords}, {"backup", fuzzBackupPlists}};
    for (const auto &candidate : entries) {
        if (std::strcmp(candidate.name, target) == 0)
            return candidate.entry;
    }
    return nullptr;
}

} // namespace fuzzharness
