#pragma once

#include "core/localdb/Sqlite3Sql.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class Sqlite3Stmt;
class Sqlite3DB;

// The rows of one query. Copies share the statement; the last copy releases it.
class Sqlite3Cursor
{
public:
    Sqlite3Cursor() = default;
    Sqlite3Cursor(std::shared_ptr<Sqlite3Stmt> stmt, Sqlite3DB *db, const Sqlite3Sql &sql);

    // The first call moves to the first row; false once past the last row.
    bool moveNext();

    // Readers of the current row. NULL reads as an empty value.
    // An unknown column name throws: it means the file does not have the expected schema.
    [[nodiscard]] QString getText(const QString &column) const;
    [[nodiscard]] int getInt(const QString &column) const;
    [[nodiscard]] qint64 getInt64(const QString &column) const;
    [[nodiscard]] qint64 getInt64(int index) const;
    [[nodiscard]] QByteArray getBlob(const QString &column) const;

    // Index-based readers for hot loops; resolve the index once with columnIndex().
    [[nodiscard]] int columnIndex(const QString &column) const;
    [[nodiscard]] QString getText(int index) const;
    [[nodiscard]] int getInt(int index) const;
    [[nodiscard]] QByteArray getBlob(int index) const;
    [[nodiscard]] bool isNull(int index) const;
    // The same values as SQLite holds them (text as UTF-8), without a copy: valid only until the
    // next moveNext. For loops that turn rows straight into bytes.
    [[nodiscard]] QByteArrayView textView(int index) const;
    [[nodiscard]] QByteArrayView blobView(int index) const;

    // Rows of the whole result, whatever has been read so far (counted by a separate query).
    [[nodiscard]] int count() const;

private:
    [[nodiscard]] int requireColumn(const QString &column) const;

    std::shared_ptr<Sqlite3Stmt> m_stmt;
    Sqlite3DB *m_db = nullptr;
    Sqlite3Sql m_sql;
};
