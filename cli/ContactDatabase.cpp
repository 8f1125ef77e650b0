#include "cli/ContactDatabase.h"

#include "cli/CliError.h"
#include "core/folders/WriteFailure.h"
#include "core/localdb/DatabaseCheck.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/localdb/Sqlite3Exception.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <exception>

ContactDatabase::ContactDatabase(const QString &path)
    : LocalDb(path)
{
}

std::unique_ptr<ContactDatabase> ContactDatabase::open(const QString &path, const QString &shownAs)
{
    std::unique_ptr<ContactDatabase> database(new ContactDatabase(path));
    database->verifySchema(shownAs);
    return database;
}

void ContactDatabase::verifySchema(const QString &shownAs)
{
    QString problem;
    try {
        Sqlite3DB probe;
        // A write that was cut short (a killed program, a full disk) leaves a journal beside the
        // file; SQLite rolls it back on the first read, but only with write access. So the probe
        // writes where it may, and the file comes back as it was before that write.
        probe.openThrow(path(), QFileInfo(path()).isWritable() ? Sqlite3DB::OpenReadWrite : Sqlite3DB::OpenReadOnly);
        problem = contactSchemaProblem(probe);
    } catch (const Sqlite3Exception &e) {
        switch (e.code() & 0xff) {
        case SQLITE_NOTADB:
            // SQLite's own text for this case names the probe's SQL, which tells a user nothing.
            problem = QStringLiteral("it is not an SQLite database file");
            break;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            throw CliError::failure(QStringLiteral("%1 is %2").arg(shownAs, writefailure::inUseText()));
        case SQLITE_READONLY:
            throw CliError::failure(QStringLiteral("%1 was left half-written by a program that stopped, and it can "
                                                   "only be repaired with write access: copy it to a folder you "
                                                   "may write to and use the copy")
                                        .arg(shownAs));
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_IOERR:
            throw CliError::failure(QStringLiteral("cannot read %1: %2").arg(shownAs, QString::fromUtf8(e.what())));
        default:
            problem = QString::fromUtf8(e.what());
        }
    } catch (const std::exception &e) {
        problem = QString::fromUtf8(e.what());
    }
    if (!problem.isEmpty())
        throw CliError::failure(QStringLiteral("%1 is not a contact database (%2)").arg(shownAs, problem));
}

qint64 ContactDatabase::contactCount()
{
    ensureOpen();
    Sqlite3Cursor cursor = db().queryThrow(
        Sqlite3Sql("select count(*) from contact where _id in (select contact_id from data)"));
    return cursor.moveNext() ? cursor.getInt64(0) : 0;
}
