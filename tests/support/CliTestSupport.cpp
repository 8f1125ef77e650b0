/*
 * Runs the real command-line binary in a sandboxed data home and builds fixture databases for its
 * tests. CliSandbox sets XDG_DATA_HOME for this process and passes the same folder to each child
 * it starts, so LocalDb paths resolve the same way here and in the binary. run() waits for the
 * binary and captures its output in a CliRun, while start() leaves the process to the caller.
 * integrityCheck and filesUnder inspect the results afterwards.
 */
#include "CliTestSupport.h"

#include "core/folders/DataFolders.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

#include <sqlite3.h>

namespace clitest {

QStringList CliRun::outLines() const
{
    // For example, "a\nb\n" splits into a, b and an empty string, and the empty last one is
    // dropped. Empty output gives no lines at all.
    QStringList lines = outText().split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QJsonObject CliRun::json() const
{
    return QJsonDocument::fromJson(out).object();
}

bool CliRun::outIsValidJson() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    // A top-level JSON array also counts as valid here, although json() turns it into an empty
    // object.
    return error.error == QJsonParseError::NoError && !document.isNull();
}

QByteArray CliRun::describe() const
{
    return "exit " + QByteArray::number(exitCode) + (crashed ? " (crashed)" : "") + "\n--- stdout:\n" + out
           + "\n--- stderr:\n" + err;
}

// m_home has already set XDG_DATA_HOME when this body runs, so after the reset the next lookup
// finds the sandbox.
CliSandbox::CliSandbox()
{
    // The data root is cached per process; forget the one of an earlier sandbox.
    resetDataRootCache();
}

QString CliSandbox::dbFolder() const
{
    return localDbFolder().absolutePath();
}

QString CliSandbox::dbPath(const QString &name) const
{
    return localDbFolder().filePath(name + QStringLiteral(".db"));
}

std::unique_ptr<QProcess> CliSandbox::start(const QStringList &arguments) const
{
    // The system environment is kept, and only the data home and the locale are overridden.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path());
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C"));

    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_home.path());
    process->start(QStringLiteral(QCP_CLI_BINARY), arguments);
    // The process is returned right after start(), and the caller must wait for it to start and
    // finish.
    return process;
}

CliRun CliSandbox::run(const QStringList &arguments) const
{
    const std::unique_ptr<QProcess> started = start(arguments);
    QProcess &process = *started;
    CliRun result;
    // The binary gets 30 s to start and 120 s to finish. On either timeout it is killed, and the
    // run counts as crashed with exit code -1 and empty streams.
    if (!process.waitForStarted(30000) || !process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        result.crashed = true;
        return result;
    }
    // A CrashExit, such as death by a signal, marks the run as crashed, and the exit code is then
    // not meaningful.
    result.crashed = process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

void CliSandbox::createDb(const QString &path) const
{
    LocalDb(path).create();
}

Contact makeContact(const QString &fullName, std::initializer_list<std::pair<pim::EntityType, Entity>> entities)
{
    // The contact gets id 0 and an empty source id, and its entities are added in the order
    // listed.
    Contact contact(0, QString(), fullName);
    for (const auto &[type, entity] : entities)
        contact.addEntity(type, entity);
    return contact;
}

void storeContacts(LocalDb &db, const QList<Contact> &contacts)
{
    {
        LocalDb::Transaction transaction(db);
        for (const Contact &contact : contacts)
            db.saveContacts(contact);
        transaction.commit();
    }
    db.close();
}

QString integrityCheck(const QString &path)
{
    sqlite3 *db = nullptr;
    QString result;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, "pragma integrity_check", -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
    } else {
        // When the open fails, the result is SQLite's error message for that handle.
        result = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_close(db);
    return result;
}

QByteArray photoBytes(int size, char seed)
{
    QByteArray bytes(size, '\0');
    // 0xFF is never a valid UTF-8 byte, so the array cannot pass as text, and size must be at
    // least 1. For example, with seed 'q' (113), byte 1 is 120 and byte 2 is 127.
    bytes[0] = '\xff';
    for (int i = 1; i < size; ++i)
        bytes[i] = char(seed + i * 7);
    return bytes;
}

namespace sample {

QByteArray photo()
{
    return photoBytes(200, 'q');
}

QList<Contact> contacts()
{
    using testing::entity;
    // Phones are stored in list order, so wangHome comes before wangMobile.
    return {
        makeContact(
            wang,
            {{pim::ENTITY_NAME,
              entity({{pim::name::Display, wang},
                      {pim::name::First, QString::fromUtf8("小明")},
                      {pim::name::Last, QString::fromUtf8("王")}})},
             {pim::ENTITY_PHOTO, entity({{pim::photo::Bytes, photo()}})},
             {pim::ENTITY_PHONE, entity({{pim::phone::Number, wangHome}, {pim::phone::Label, QStringLiteral("1")}})},
             {pim::ENTITY_PHONE, entity({{pim::phone::Number, wangMobile}, {pim::phone::Label, QStringLiteral("2")}})},
             {pim::ENTITY_EMAIL,
              entity({{pim::email::Address, QStringLiteral("wang@example.cn")},
                      {pim::email::Label, QStringLiteral("2")}})},
             {pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Friends")}})},
             {pim::ENTITY_NOTE, entity({{pim::note::Text, note}})},
             {pim::ENTITY_POSTAL,
              entity({{pim::postal::Label, QStringLiteral("1")},
                      {pim::postal::Street, QStringLiteral("1 Main St")},
                      {pim::postal::City, QStringLiteral("Springfield")},
                      {pim::postal::Region, QStringLiteral("IL")},
                      {pim::postal::Postcode, QStringLiteral("62701")},
                      {pim::postal::Country, QStringLiteral("USA")}})}}),
        makeContact(
            zoe,
            {{pim::ENTITY_PHONE,
              entity({{pim::phone::Number, QStringLiteral("555")},
                      {pim::phone::Label, QStringLiteral("0")},
                      {pim::phone::CustomLabel, QStringLiteral("Boat")}})},
             {pim::ENTITY_EVENT,
              entity({{pim::event::Date, QStringLiteral("1980-05-17")}, {pim::event::Label, QStringLiteral("3")}})}}),
        makeContact(ivan,
                    {{pim::ENTITY_NICKNAME, entity({{pim::nickname::Name, QString::fromUtf8("Ваня")}})},
                     {pim::ENTITY_GROUP, entity({{pim::group::Name, QStringLiteral("Work")}})}}),
    };
}

void build(const QString &path)
{
    LocalDb db(path);
    db.create();
    storeContacts(db, contacts());
}

} // namespace sample

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    // The Files filter leaves out directories, so empty folders do not show up. Hidden and System
    // add dotfiles and special files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    files.sort();
    return files;
}

} // namespace clitest
