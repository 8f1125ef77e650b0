/*
 * Reads the rows of one query. The cursor holds a shared statement, the database that ran it, and
 * the query's SQL with its parameters. moveNext steps the statement, and the getters then read a
 * column of the current row, by index or by name through requireColumn. The view getters point
 * into SQLite's own row memory, while the other getters copy into Qt values. count runs a second
 * query on the same database.
 */
#include "core/localdb/Sqlite3Cursor.h"

#include "core/localdb/Sqlite3DB.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/localdb/Sqlite3Stmt.h"

#include <sqlite3.h>

#include <utility>

Sqlite3Cursor::Sqlite3Cursor(std::shared_ptr<Sqlite3Stmt> stmt, Sqlite3DB *db, const Sqlite3Sql &sql)
    : m_stmt(std::move(stmt))
    , m_db(db)
    , m_sql(sql)
{
}

// False at the end of the rows, and at once for a cursor without a statement.
bool Sqlite3Cursor::moveNext()
{
    return m_stmt && m_stmt->step();
}

int Sqlite3Cursor::columnIndex(const QString &column) const
{
    return m_stmt ? m_stmt->columnIndex(column) : -1;
}

// Throws Sqlite3Exception with code -1, so a misspelled column name fails instead of giving -1 to
// the getters.
int Sqlite3Cursor::requireColumn(const QString &column) const
{
    const int index = columnIndex(column);
    if (index < 0)
        throw Sqlite3Exception(-1, "no such result column: " + column.toStdString());
    return index;
}

QString Sqlite3Cursor::getText(int index) const
{
    sqlite3_stmt *s = m_stmt->handle();
    // sqlite3_column_text is called before sqlite3_column_bytes so that the count is of the UTF-8
    // text just produced; a NULL column gives an empty QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, index));
    if (!text)
        return {};
    return QString::fromUtf8(text, sqlite3_column_bytes(s, index));
}

int Sqlite3Cursor::getInt(int index) const
{
    return sqlite3_column_int(m_stmt->handle(), index);
}

qint64 Sqlite3Cursor::getInt64(int index) const
{
    return sqlite3_column_int64(m_stmt->handle(), index);
}

QByteArray Sqlite3Cursor::getBlob(int index) const
{
    sqlite3_stmt *s = m_stmt->handle();
    const void *blob = sqlite3_column_blob(s, index);
    if (!blob)
        return {};
    return QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(s, index));
}

bool Sqlite3Cursor::isNull(int index) const
{
    return sqlite3_column_type(m_stmt->handle(), index) == SQLITE_NULL;
}

QByteArrayView Sqlite3Cursor::textView(int index) const
{
    sqlite3_stmt *s = m_stmt->handle();
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, index));
    // No copy: the view is valid only until the statement steps again or the column is read as
    // another type.
    return text ? QByteArrayView(text, sqlite3_column_bytes(s, index)) : QByteArrayView();
}

QByteArrayView Sqlite3Cursor::blobView(int index) const
{
    sqlite3_stmt *s = m_stmt->handle();
    const void *blob = sqlite3_column_blob(s, index);
    return blob ? QByteArrayView(static_cast<const char *>(blob), sqlite3_column_bytes(s, index)) : QByteArrayView();
}

QString Sqlite3Cursor::getText(const QString &column) const
{
    return getText(requireColumn(column));
}

int Sqlite3Cursor::getInt(const QString &column) const
{
    return getInt(requireColumn(column));
}

qint64 Sqlite3Cursor::getInt64(const QString &column) const
{
    return getInt64(requireColumn(column));
}

QByteArray Sqlite3Cursor::getBlob(const QString &column) const
{
    return getBlob(requireColumn(column));
}

int Sqlite3Cursor::count() const
{
    if (!m_db)
        return 0;
    // "select id from t where x = ?" becomes "select count(*) from (select id from t where x =
    // ?)", and the same parameters are bound again in order.
    Sqlite3Sql counting(QStringLiteral("select count(*) from (") + m_sql.sql() + QStringLiteral(")"));
    for (const QVariant &param : m_sql.params()) {
        switch (param.typeId()) {
        case QMetaType::Int:
            counting.addIntParam(param.toInt());
            break;
        case QMetaType::LongLong:
            counting.addInt64Param(param.toLongLong());
            break;
        case QMetaType::QByteArray:
            counting.addBlobParam(param.toByteArray());
            break;
        // Any other type, such as a double, is bound as its text.
        default:
            counting.addTextParam(param.toString());
        }
    }
    // Runs as its own statement, so this cursor's position is untouched.
    Sqlite3Cursor c = m_db->queryThrow(counting);
    return c.moveNext() ? c.getInt(0) : 0;
}
