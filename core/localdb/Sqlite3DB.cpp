#include "core/localdb/Sqlite3DB.h"

#include "core/localdb/Sqlite3Connection.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/localdb/Sqlite3Stmt.h"

#include <QDir>

namespace {

// One name serves every level: SQLite resolves a savepoint name to the most recent one.
const QString kSavepoint = QStringLiteral("qcp_nested");

void bindParams(sqlite3_stmt *stmt, const Sqlite3Sql &sql)
{
    const QList<QVariant> &params = sql.params();
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != params.size()) {
        throw Sqlite3Exception(SQLITE_RANGE,
                               "statement expects " + std::to_string(expected) + " parameters, got "
                                   + std::to_string(params.size()) + " (" + sql.sql().toStdString()
                                   + ")");
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &p = params.at(i);
        int rc = SQLITE_OK;
        switch (p.typeId()) {
        case QMetaType::Int:
            rc = sqlite3_bind_int(stmt, i + 1, p.toInt());
            break;
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, i + 1, p.toLongLong());
            break;
        case QMetaType::QByteArray: {
            const QByteArray blob = p.toByteArray();
            rc = sqlite3_bind_blob64(stmt, i + 1, blob.constData(), quint64(blob.size()),
                                     SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = p.toString().toUtf8();
            rc = sqlite3_bind_text64(stmt, i + 1, text.constData(), quint64(text.size()),
                                     SQLITE_TRANSIENT, SQLITE_UTF8);
        }
        }
        if (rc != SQLITE_OK)
            throwSqliteError(sqlite3_db_handle(stmt), rc, sql.sql().toUtf8());
    }
}

} // namespace

Sqlite3DB::Sqlite3DB()
    : m_conn(std::make_shared<Sqlite3Connection>())
{
}

Sqlite3DB::~Sqlite3DB()
{
    close();
}

void Sqlite3DB::openThrow(const QString &path, int mode)
{
    close();
    sqlite3 *handle = nullptr;
    const QByteArray nativePath = QDir::toNativeSeparators(path).toUtf8();
    const int rc = sqlite3_open_v2(nativePath.constData(), &handle, mode, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(rc);
        message += ": " + nativePath.toStdString();
        sqlite3_close_v2(handle);
        throw Sqlite3Exception(rc, message);
    }
    sqlite3_extended_result_codes(handle, 1);
    // Another program (or a second window) may hold the file for a moment.
    sqlite3_busy_timeout(handle, 5000);
    m_conn->handle = handle;
    m_conn->tranDepth = 0;
    m_path = path;
}

void Sqlite3DB::addFunction(const char *name, int argCount, ScalarFunction function)
{
    requireOpen();
    const int rc = sqlite3_create_function_v2(m_conn->handle, name, argCount, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              nullptr, function, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throwSqliteError(m_conn->handle, rc, QByteArray("adding the SQL function ") + name);
}

bool Sqlite3DB::isOpen() const
{
    return m_conn->handle != nullptr;
}

void Sqlite3DB::close()
{
    Sqlite3Connection &conn = *m_conn;
    if (!conn.handle)
        return;
    for (sqlite3_stmt *stmt : std::as_const(conn.idle))
        sqlite3_finalize(stmt);
    conn.idle.clear();
    // v2: cursors still alive keep the handle until they finalise their statements.
    sqlite3_close_v2(conn.handle);
    conn.handle = nullptr;
    conn.tranDepth = 0;
    ++conn.generation;
}

void Sqlite3DB::requireOpen() const
{
    if (!m_conn->handle)
        throw Sqlite3Exception(SQLITE_MISUSE, "the database is not open");
}

std::shared_ptr<Sqlite3Stmt> Sqlite3DB::prepare(const Sqlite3Sql &sql)
{
    requireOpen();
    Sqlite3Connection &conn = *m_conn;
    // If SQLite rolled our transaction back on its own (disk full, I/O error), later
    // statements would silently autocommit one by one: refuse them instead.
    if (conn.tranDepth > 0 && sqlite3_get_autocommit(conn.handle))
        throw Sqlite3Exception(SQLITE_ABORT,
                               "the transaction was rolled back after an earlier error");

    // Only a statement compiled for the first time needs its text as UTF-8.
    QString key = sql.sql();
    sqlite3_stmt *stmt = conn.idle.take(key);
    if (!stmt) {
        const QByteArray text = key.toUtf8();
        const char *tail = nullptr;
        const int rc = sqlite3_prepare_v2(conn.handle, text.constData(), int(text.size()), &stmt, &tail);
        if (rc != SQLITE_OK)
            throwSqliteError(conn.handle, rc, text);
        if (!stmt) // only white space or a comment
            throw Sqlite3Exception(SQLITE_MISUSE, "empty SQL statement");
    }
    auto owned = std::make_shared<Sqlite3Stmt>(m_conn, stmt, std::move(key));
    bindParams(stmt, sql);
    return owned;
}

void Sqlite3DB::executeThrow(const Sqlite3Sql &sql)
{
    std::shared_ptr<Sqlite3Stmt> stmt = prepare(sql);
    while (stmt->step()) {
    }
}

Sqlite3Cursor Sqlite3DB::queryThrow(const Sqlite3Sql &sql)
{
    return Sqlite3Cursor(prepare(sql), this, sql);
}

qint64 Sqlite3DB::lastInsertId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(m_conn->handle);
}

int Sqlite3DB::transactionDepth() const
{
    return m_conn->tranDepth;
}

void Sqlite3DB::beginTran()
{
    requireOpen();
    Sqlite3Connection &conn = *m_conn;
    if (conn.tranDepth == 0)
        executeThrow(Sqlite3Sql("begin"));
    else
        executeThrow(QStringLiteral("savepoint ") + kSavepoint);
    ++conn.tranDepth;
}

void Sqlite3DB::commitTran()
{
    requireOpen();
    Sqlite3Connection &conn = *m_conn;
    if (conn.tranDepth == 0)
        throw Sqlite3Exception(SQLITE_MISUSE, "no transaction is open; the changes were not saved");
    if (conn.tranDepth == 1) {
        // On failure the depth stays, so the caller's rollback still ends the transaction.
        executeThrow(Sqlite3Sql("commit"));
    } else {
        executeThrow(QStringLiteral("release ") + kSavepoint);
    }
    --conn.tranDepth;
}

void Sqlite3DB::rollbackTran() noexcept
{
    Sqlite3Connection &conn = *m_conn;
    if (!conn.handle || conn.tranDepth == 0)
        return;
    if (sqlite3_get_autocommit(conn.handle)) {
        // SQLite already ended the transaction; nothing is left to undo at any level.
        conn.tranDepth = 0;
        return;
    }
    try {
        if (conn.tranDepth == 1) {
            sqlite3_exec(conn.handle, "rollback", nullptr, nullptr, nullptr);
        } else {
            executeThrow(QStringLiteral("rollback to ") + kSavepoint);
            executeThrow(QStringLiteral("release ") + kSavepoint);
        }
    } catch (...) {
        // Nothing more can be done here; the outer level still rolls back.
    }
    --conn.tranDepth;
}
