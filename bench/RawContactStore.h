#pragma once

#include "core/model/Contact.h"

#include <QList>
#include <QString>

struct sqlite3;

// The floor the benchmark measures LocalDb against: the same rows written and read with the
// SQLite C API alone, statements prepared once, no model objects built on reading.
class RawContactStore
{
public:
    // Opens an existing database file (made from the template).
    explicit RawContactStore(const QString &path);
    ~RawContactStore();
    RawContactStore(const RawContactStore &) = delete;
    RawContactStore &operator=(const RawContactStore &) = delete;

    // One transaction: a contact row per contact and a data row per entity, with the columns and
    // values LocalDb::insertContact / insertEntity write.
    void insertAll(const QList<Contact> &contacts, qsizetype count);

    struct ScanResult
    {
        qint64 rows = 0;
        qint64 checksum = 0; // keeps the reads from being optimised away
    };
    // Runs the listing query of LocalDb::searchContacts(0, "") and reads every column of every
    // row into Qt values: text of each data column, the bytes of data15.
    [[nodiscard]] ScanResult scanAll();

private:
    void exec(const char *sql);

    sqlite3 *m_db = nullptr;
};
