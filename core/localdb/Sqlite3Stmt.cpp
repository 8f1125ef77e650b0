#include "core/localdb/Sqlite3Stmt.h"

#include "core/folders/WriteFailure.h"

#include "core/localdb/Sqlite3Connection.h"
#include "core/localdb/Sqlite3Exception.h"

#include <algorithm>
#include <utility>

void throwSqliteError(sqlite3 *handle, int rc, const QByteArray &context)
{
    const int code = handle ? sqlite3_extended_errcode(handle) : rc;
    // What the user can do something about is said plainly; the statement would only confuse.
    switch (code & 0xff) {
    case SQLITE_FULL:
        throw Sqlite3Exception(code, writefailure::diskFullText().toStdString());
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        throw Sqlite3Exception(code, (QStringLiteral("the database is ") + writefailure::inUseText()).toStdString());
    default:
        break;
    }
    std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
    if (!context.isEmpty())
        message += " (" + context.toStdString() + ")";
    throw Sqlite3Exception(code, message);
}

Sqlite3Stmt::Sqlite3Stmt(std::shared_ptr<Sqlite3Connection> connection, sqlite3_stmt *stmt,
                         QString key)
    : m_connection(std::move(connection))
    , m_stmt(stmt)
    , m_key(std::move(key))
    , m_generation(m_connection->generation)
{
}

namespace {

// Statements with numbers written into their text are one-offs; keeping them would only grow
// the cache. Parameterised and fixed statements are the ones that come back.
bool worthKeeping(sqlite3_stmt *stmt, const QString &sql)
{
    if (sqlite3_bind_parameter_count(stmt) > 0)
        return true;
    return std::none_of(sql.cbegin(), sql.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

Sqlite3Stmt::~Sqlite3Stmt()
{
    Sqlite3Connection &conn = *m_connection;
    if (conn.handle && m_generation == conn.generation && worthKeeping(m_stmt, m_key)
        && conn.idle.constFind(m_key) == conn.idle.cend()) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        conn.idle.insert(m_key, m_stmt);
    } else {
        sqlite3_finalize(m_stmt);
    }
}

bool Sqlite3Stmt::step()
{
    if (m_done)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE) {
        m_done = true;
        return false;
    }
    throwSqliteError(sqlite3_db_handle(m_stmt), rc, m_key.toUtf8());
}

int Sqlite3Stmt::columnIndex(const QString &name)
{
    if (m_columns.isEmpty()) {
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            const QString column = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            if (!m_columns.contains(column)) // first of equal names, as SQLite's own lookup
                m_columns.insert(column, i);
        }
    }
    return m_columns.value(name, -1);
}
