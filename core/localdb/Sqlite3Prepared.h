#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <memory>

class Sqlite3DB;
struct Sqlite3Connection;
struct sqlite3_stmt;

// One statement the caller keeps for many executions, values bound straight from its own
// strings: for bulk writes, where building a parameter list per row costs more than the row.
// Survives its database being closed and opened again (it is compiled anew on the next use).
class Sqlite3Prepared final
{
public:
    Sqlite3Prepared(Sqlite3DB &db, QByteArray sql);
    ~Sqlite3Prepared();
    Sqlite3Prepared(const Sqlite3Prepared &) = delete;
    Sqlite3Prepared &operator=(const Sqlite3Prepared &) = delete;

    // Each binds the next "?" in order; SQLite copies the value.
    Sqlite3Prepared &text(QStringView value);
    Sqlite3Prepared &utf8(QByteArrayView value);
    Sqlite3Prepared &int64(qint64 value);
    Sqlite3Prepared &blob(QByteArrayView value);
    // Runs it once with what was bound (every parameter must be) and makes it ready for the
    // next row. Returns the new row id. Throws Sqlite3Exception.
    qint64 execute();

private:
    sqlite3_stmt *statement();
    void check(int rc);
    void clear();

    Sqlite3DB &m_db;
    QByteArray m_sql;
    sqlite3_stmt *m_stmt = nullptr;
    quint64 m_generation = 0;
    int m_next = 1;
};
