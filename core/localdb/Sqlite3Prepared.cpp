/*
 * Binds one row's values in order and runs a statement kept for many rows. statement() compiles
 * the text lazily, and compiles it again once the connection's generation changes, which close()
 * bumps. Each binder passes SQLite's result to check(), which advances m_next on success.
 * execute() checks the parameter count, steps once and calls clear() on every outcome, so a failed
 * row leaves no bindings behind.
 */
#include "core/localdb/Sqlite3Prepared.h"

#include "core/localdb/Sqlite3Connection.h"
#include "core/localdb/Sqlite3DB.h"
#include "core/localdb/Sqlite3Exception.h"

#include <string>

Sqlite3Prepared::Sqlite3Prepared(Sqlite3DB &db, QByteArray sql)
    : m_db(db)
    , m_sql(std::move(sql))
{
}

Sqlite3Prepared::~Sqlite3Prepared()
{
    sqlite3_finalize(m_stmt);
}

sqlite3_stmt *Sqlite3Prepared::statement()
{
    const Sqlite3Connection &conn = *m_db.m_conn;
    if (!conn.handle)
        throw Sqlite3Exception(SQLITE_MISUSE, "the database is not open");
    // Reuse only a statement compiled under the current generation: after close() and a reopen the
    // connection handle is non-null again but the generation differs.
    if (m_stmt && m_generation == conn.generation)
        return m_stmt;
    // Compiled for a handle that has been closed since: finalising lets that handle go.
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    // A freshly compiled statement has no bindings, so binding starts again at the first
    // parameter.
    m_next = 1;
    const int rc = sqlite3_prepare_v3(conn.handle, m_sql.constData(), int(m_sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &m_stmt, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(conn.handle, rc, m_sql);
    if (!m_stmt)
        throw Sqlite3Exception(SQLITE_MISUSE, "empty SQL statement");
    m_generation = conn.generation;
    return m_stmt;
}

void Sqlite3Prepared::clear()
{
    if (!m_stmt)
        return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_next = 1;
}

void Sqlite3Prepared::check(int rc)
{
    if (rc == SQLITE_OK) {
        ++m_next;
        return;
    }
    sqlite3 *handle = sqlite3_db_handle(m_stmt);
    // Dropping this row's bindings lets the caller, after catching, start the next row from
    // parameter 1.
    clear();
    throwSqliteError(handle, rc, m_sql);
}

Sqlite3Prepared &Sqlite3Prepared::text(QStringView value)
{
    sqlite3_stmt *stmt = statement();
    // Never a null pointer: SQLite would store NULL, and an empty text is not a missing one.
    static const char16_t empty = 0;
    const void *data = value.isEmpty() ? &empty : static_cast<const void *>(value.utf16());
    // The length is in bytes, so a 3-unit string binds 6 bytes.
    check(sqlite3_bind_text64(stmt, m_next, static_cast<const char *>(data), quint64(value.size()) * 2,
                              SQLITE_TRANSIENT, SQLITE_UTF16));
    return *this;
}

Sqlite3Prepared &Sqlite3Prepared::utf8(QByteArrayView value)
{
    sqlite3_stmt *stmt = statement();
    check(sqlite3_bind_text64(stmt, m_next, value.isEmpty() ? "" : value.data(), quint64(value.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Sqlite3Prepared &Sqlite3Prepared::int64(qint64 value)
{
    check(sqlite3_bind_int64(statement(), m_next, value));
    return *this;
}

Sqlite3Prepared &Sqlite3Prepared::blob(QByteArrayView value)
{
    sqlite3_stmt *stmt = statement();
    check(sqlite3_bind_blob64(stmt, m_next, value.isEmpty() ? "" : value.data(), quint64(value.size()),
                              SQLITE_TRANSIENT));
    return *this;
}

qint64 Sqlite3Prepared::execute()
{
    sqlite3_stmt *stmt = statement();
    const Sqlite3Connection &conn = *m_db.m_conn;
    // If SQLite rolled the caller's transaction back on its own, this row would be committed
    // alone: refuse it, as every other statement is refused then.
    if (conn.tranDepth > 0 && sqlite3_get_autocommit(conn.handle)) {
        clear();
        throw Sqlite3Exception(SQLITE_ABORT, "the transaction was rolled back after an earlier error");
    }
    const int expected = sqlite3_bind_parameter_count(stmt);
    // m_next is one past the last bound parameter. For example, binding 2 values to a 3-parameter
    // insert gives got = 2 and throws.
    if (m_next - 1 != expected) {
        const int got = m_next - 1;
        clear();
        throw Sqlite3Exception(SQLITE_RANGE, "statement expects " + std::to_string(expected) + " parameters, got "
                                                 + std::to_string(got) + " (" + m_sql.toStdString() + ")");
    }
    const int rc = sqlite3_step(stmt);
    // SQLITE_ROW is accepted too, so a statement that returns rows still runs, with only its first
    // row stepped.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        sqlite3 *handle = sqlite3_db_handle(stmt);
        clear();
        throwSqliteError(handle, rc, m_sql);
    }
    // Reset after success too, so the next row's bindings start at parameter 1.
    clear();
    // This is the connection's last insert rowid, so for a statement that inserts nothing it is
    // whatever an earlier insert left.
    return sqlite3_last_insert_rowid(conn.handle);
}
