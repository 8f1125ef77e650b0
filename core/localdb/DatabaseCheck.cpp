#include "core/localdb/DatabaseCheck.h"

#include "core/folders/WriteFailure.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/model/Entity.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

namespace {

// The columns this program reads; a file lacking one would fail half-way through a command.
QStringList requiredColumns(const QString &table)
{
    // contact and contact_group have fixed lists; any other name, here only "data", needs its id
    // columns plus every dataN column, 1 through Entity::ColumnCount, named by
    // Entity::keyOfColumn.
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

} // namespace

QString contactSchemaProblem(Sqlite3DB &db)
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
    // An empty string is the sign that nothing is missing; callers test isEmpty.
    return {};
}

DatabaseOpenError::DatabaseOpenError(const QString &path, int code, Problem problem, const QString &details)
    : Sqlite3Exception(code, describe(path, problem, details).toUtf8().toStdString())
    , m_path(path)
    , m_problem(problem)
{
}

DatabaseOpenError::Problem DatabaseOpenError::problemOf(int code)
{
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_RECOVERY, 5 | (1 <<
    // 8) = 261, masks to 5, SQLITE_BUSY, and so gives InUse.
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return Problem::NotContactDatabase;
    case SQLITE_CORRUPT:
        return Problem::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Problem::InUse;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
        return Problem::NoAccess;
    case SQLITE_IOERR:
        return Problem::Unreadable;
    case SQLITE_FULL:
        return Problem::DiskFull;
    default:
        return Problem::Other;
    }
}

QString DatabaseOpenError::describe(const QString &path, Problem problem, const QString &details)
{
    const QString name = QFileInfo(path).fileName();
    QString what;
    QString todo;
    switch (problem) {
    case Problem::NotContactDatabase:
        what = tr("Cannot open \u201c%1\u201d: it is not a contact database.").arg(name);
        todo = tr("Only contact databases made by Quillmarten Contact Porter open here; keep other files out "
                  "of its folder.");
        break;
    case Problem::Damaged:
        what = tr("Cannot open \u201c%1\u201d: the file is damaged.").arg(name);
        todo = tr("Restore it from a copy if you have one, or back the contacts up again into a new database.");
        break;
    case Problem::InUse:
        what = tr("Cannot open \u201c%1\u201d: it is in use by another program.").arg(name);
        todo = tr("Close the other program or let it finish, then try again.");
        break;
    case Problem::NoAccess:
        what = tr("Cannot open \u201c%1\u201d: it cannot be read and written here.").arg(name);
        todo = tr("Check that the file still exists and that you may read and write it.");
        break;
    case Problem::Unreadable:
        what = tr("Cannot open \u201c%1\u201d: it could not be read from the disk.").arg(name);
        todo = tr("Check the disk, then try again.");
        break;
    case Problem::DiskFull:
        what = tr("Cannot open \u201c%1\u201d: %2.").arg(name, writefailure::diskFullText());
        break;
    case Problem::Other:
        what = tr("Cannot open \u201c%1\u201d.").arg(name);
        break;
    }
    // For example, InUse with details "database is locked" gives four lines, in order: the
    // problem, the advice, "File: …" and "Details: …".
    QStringList lines{what};
    if (!todo.isEmpty())
        lines << todo;
    lines << tr("File: %1").arg(QDir::toNativeSeparators(path));
    if (!details.isEmpty())
        lines << tr("Details: %1").arg(details);
    return lines.join(u'\n');
}
