#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

struct sqlite3_stmt;
struct Sqlite3Connection;

// One prepared statement. When the last cursor on it goes away it is reset and handed back
// to its connection for reuse, so a statement text is compiled once per connection.
class Sqlite3Stmt final
{
public:
    Sqlite3Stmt(std::shared_ptr<Sqlite3Connection> connection, sqlite3_stmt *stmt, QString key);
    ~Sqlite3Stmt();
    Sqlite3Stmt(const Sqlite3Stmt &) = delete;
    Sqlite3Stmt &operator=(const Sqlite3Stmt &) = delete;

    [[nodiscard]] sqlite3_stmt *handle() const { return m_stmt; }
    // Steps once; true while there is a row. Throws on error.
    bool step();
    // Result column index by name (aliases included); -1 when absent.
    [[nodiscard]] int columnIndex(const QString &name);
    [[nodiscard]] const QString &sql() const { return m_key; }

private:
    std::shared_ptr<Sqlite3Connection> m_connection;
    sqlite3_stmt *m_stmt;
    QString m_key;
    quint64 m_generation;
    bool m_done = false; // SQLite would start over if stepped past the end
    QHash<QString, int> m_columns;
};
