/*
 * Creates .db files that are unusable in three different ways, and holds an exclusive SQLite write
 * lock to mimic another writer. Any file already at the path is removed before a broken file is
 * made. DatabaseWriter holds the lock from its constructor until its destructor rolls back the
 * transaction, which has no changes.
 */
#include "BrokenDatabases.h"

#include "core/localdb/LocalDb.h"

#include <QFile>

#include <sqlite3.h>

namespace testing {

bool writeBrokenDatabase(const QString &path, BrokenDb kind)
{
    QFile::remove(path);
    switch (kind) {
    case BrokenDb::Junk: {
        QFile file(path);
        // The file is 4096 copies of one character, so SQLite finds no database header.
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, 'x')) == 4096;
    }
    case BrokenDb::OtherProgram: {
        sqlite3 *db = nullptr;
        const bool made = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
            && sqlite3_exec(db, "create table notes(id integer primary key, body text);"
                                "insert into notes(body) values('shopping list');",
                            nullptr, nullptr, nullptr)
                == SQLITE_OK;
        // The handle is closed whether or not open or exec succeeded, because the result was
        // captured first.
        sqlite3_close(db);
        return made;
    }
    case BrokenDb::Damaged: {
        LocalDb(path).create();
        QFile file(path);
        // The page header and cell pointers of the schema page, past the 100-byte file header.
        if (!file.open(QIODevice::ReadWrite) || !file.seek(100))
            return false;
        return file.write(QByteArray(400, '\xA5')) == 400;
    }
    }
    return false;
}

DatabaseWriter::DatabaseWriter(const QString &path)
{
    // With begin exclusive, the lock is taken at once rather than at the first write. m_holding is
    // true only when both the open and the begin succeed.
    m_holding = sqlite3_open(QFile::encodeName(path).constData(), &m_db) == SQLITE_OK
        && sqlite3_exec(m_db, "begin exclusive", nullptr, nullptr, nullptr) == SQLITE_OK;
}

DatabaseWriter::~DatabaseWriter()
{
    if (m_holding)
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(m_db);
}

} // namespace testing
