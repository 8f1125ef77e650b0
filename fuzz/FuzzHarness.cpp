#include "fuzz/FuzzHarness.h"

#include "android/AndroidContactReader.h"
#include "android/AndroidContactsDb.h"
#include "android/SimpleProtocol.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/localdb/Sqlite3Exception.h"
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
    std::unique_ptr<AndroidContactsDb> phone; // a phone's cache, without a phone
    std::unique_ptr<LocalDb> iphone;   // the iPhone cache's rule
    QString backupFolder;

    Scratch()
    {
        if (!dir.isValid())
            qFatal("fuzz harness: no temporary folder");
        book = std::make_unique<LocalDb>(dir.filePath(QStringLiteral("book.db")));
        phone = std::make_unique<AndroidContactsDb>(dir.filePath(QStringLiteral("phone.db")), nullptr);
        iphone = std::make_unique<LocalDb>(dir.filePath(QStringLiteral("iphone.db")),
                                           std::make_shared<IOSContactCombineRule>());
        for (LocalDb *db : {book.get(), static_cast<LocalDb *>(phone.get()), iphone.get()})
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
    // The phone's side of the connection; what the reader answers ("$batch:") goes nowhere.
    class PhoneBytes final : public QBuffer
    {
    public:
        using QBuffer::QBuffer;

    protected:
        qint64 writeData(const char *, qint64 length) override { return length; }
    };
    QByteArray bytes = bytesOf(data, size);
    PhoneBytes connection(&bytes);
    connection.open(QIODevice::ReadWrite);
    Limits limits;
    limits.idleMs = 0;
    limits.maxLineBytes = 64 * 1024; // small, so that the limit is reached too
    AndroidContactsDb &db = *scratch().phone;
    AndroidContactReader reader(db, 0, {}, limits);
    try {
        inRolledBackTransaction(db, [&] { (void)reader.receive(connection); });
    } catch (const SocketDataTransferException &) {
        // The input ended or a line was too long: a broken connection.
    } catch (const RemoteException &) {
        // "$error:" from the phone.
    } catch (const Sqlite3Exception &) {
        // An entity type this program does not know: the store refuses it and the read fails.
    } catch (const std::runtime_error &) {
        // What the reader refuses with a message: a bad record, an old companion, another
        // protocol, more contacts than announced.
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
