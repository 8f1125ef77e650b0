#pragma once

#include "core/localdb/Sqlite3Cursor.h"
#include "core/localdb/Sqlite3Sql.h"

#include <QString>

#include <memory>

struct Sqlite3Connection;
class Sqlite3Stmt;
struct sqlite3_context;
struct sqlite3_value;

// One SQLite connection. Every failing call throws Sqlite3Exception.
// Transactions nest: the outermost begin/commit are real, inner ones are savepoints,
// so an inner rollback undoes only its own work.
class Sqlite3DB final
{
public:
    // Open modes, as SQLite's flags: 2 = read-write, existing file only.
    static constexpr int OpenReadOnly = 0x1;
    static constexpr int OpenReadWrite = 0x2;
    static constexpr int OpenCreate = 0x4;

    Sqlite3DB();
    ~Sqlite3DB();
    Sqlite3DB(const Sqlite3DB &) = delete;
    Sqlite3DB &operator=(const Sqlite3DB &) = delete;

    void openThrow(const QString &path, int mode);
    [[nodiscard]] bool isOpen() const;
    void close();

    void executeThrow(const Sqlite3Sql &sql);
    [[nodiscard]] Sqlite3Cursor queryThrow(const Sqlite3Sql &sql);
    [[nodiscard]] qint64 lastInsertId() const;

    void beginTran();
    void commitTran();
    // Never throws: it runs in error paths.
    void rollbackTran() noexcept;
    [[nodiscard]] int transactionDepth() const;

    [[nodiscard]] const QString &path() const { return m_path; }

    // Adds a deterministic function of UTF-8 text to this connection's SQL, until it closes.
    using ScalarFunction = void (*)(sqlite3_context *context, int argc, sqlite3_value **argv);
    void addFunction(const char *name, int argCount, ScalarFunction function);

private:
    friend class Sqlite3Prepared;
    std::shared_ptr<Sqlite3Stmt> prepare(const Sqlite3Sql &sql);
    void requireOpen() const;

    std::shared_ptr<Sqlite3Connection> m_conn;
    QString m_path;
};
