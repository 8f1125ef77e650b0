#include "cli/ContactDatabase.h"

#include "cli/CliError.h"
#include "core/folders/WriteFailure.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/model/Entity.h"

#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <exception>

namespace {

// The columns this program reads; a file lacking one would fail half-way through a command.
QStringList requiredColumns(const QString &table)
{
    if (table == u"contact")
        return {QStringLiteral("_id"), QStringLiteral("src_id"), QStringLiteral("full_name")};
    if (table == u"contact_group")
        return {QStringLiteral("_id"), QStringLiteral("name")};
    QStringList columns{QStringLiteral("_id"), QStringLiteral("type"), QStringLiteral("contact_id"),
                        QStringLiteral("src_id")};
    for (int column = 1; column <= Entity::ColumnCount; ++column)
        columns.append(Entity::keyOfColumn(column));
    return columns;
}

// Empty when the schema fits, else why it does not.
QString schemaProblem(Sqlite3DB &db)
{
    for (const QString &table : {QStringLiteral("contact"), QStringLiteral("data"), QStringLiteral("contact_group")}) {
        Sqlite3Sql sql("select name from pragma_table_info(?)");
        sql.addTextParam(table);
        Sqlite3Cursor cursor = db.queryThrow(sql);
        QSet<QString> present;
        while (cursor.moveNext())
            present.insert(cursor.getText(0));
        if (present.isEmpty())
            return QStringLiteral("it has no table '%1'").arg(table);
        for (const QString &column : requiredColumns(table)) {
            if (!present.contains(column))
                return QStringLiteral("table '%1' has no column '%2'").arg(table, column);
        }
    }
    return {};
}

} // namespace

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
        problem = schemaProblem(probe);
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
