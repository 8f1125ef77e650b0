#pragma once

#include "core/localdb/Sqlite3DB.h"
#include "core/model/Contact.h"

#include <QDir>

#include <functional>
#include <stdexcept>

class LocalDb;

namespace itunes {

// A backup that cannot be imported as it is (missing, encrypted); the message is for the user.
class BackupError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Reads the address book of one iPhone backup and merges its contacts into a local database.
// Widget-free: the import thread and the command line both drive it. The backup is only ever
// read: both databases are opened read-only and immutable, so no journal or lock file is made
// inside it, and nothing is written into it (not even an index).
//
// Nothing of the book is held in memory: the reading phase walks the people once to check and
// count them, and the writing phase builds and saves one contact at a time. It walks the people
// in row order beside the multi-values, their entries and the picture row ids, each read in one
// pass ordered by person (SQLite sorts them in bounded memory, spilling to temporary files), so
// time grows linearly with the book even though a backup's tables need not have indexes on the
// person columns, and memory does not grow with it. A picture is read while its contact is built.
class ItunesContactImporter final
{
public:
    enum class Phase { Reading, Writing };

    struct Hooks
    {
        // Called before each contact with its 1-based number and the phase's total.
        std::function<void(Phase, qsizetype done, qsizetype total)> progress;
        // Checked before each contact; true stops the phase (nothing of it is kept).
        std::function<bool()> canceled;
    };

    struct Result
    {
        qsizetype imported = 0; // became new contacts
        qsizetype merged = 0;   // merged into a stored contact of the same name
        bool canceled = false;
    };

    explicit ItunesContactImporter(QDir backup, Hooks hooks = {});
    ~ItunesContactImporter();
    ItunesContactImporter(const ItunesContactImporter &) = delete;
    ItunesContactImporter &operator=(const ItunesContactImporter &) = delete;

    // Finds and opens the backup's databases. Throws BackupError for a missing address book or
    // an encrypted backup, Sqlite3Exception when a file cannot be opened.
    void open();
    // The reading phase: checks that every table and column the import reads is there and walks
    // every person, counting them. False when canceled. Throws on a bad database.
    bool read();
    // The people read() counted; 0 before it.
    [[nodiscard]] qsizetype count() const { return m_count; }
    // The writing phase: merged save of every person's contact, built one at a time, in one
    // transaction, rolled back on cancel or error. The database's page cache is kept small
    // meanwhile, so that the pages the import writes do not pile up in memory.
    Result write(LocalDb &db);
    // open(), read() and write(); a cancel while reading reports canceled and writes nothing.
    Result run(LocalDb &db);

    // Every person's contact, picture included, in row order, one at a time: what write() saves.
    // `take` returns false to stop. Throws on a bad database.
    void forEachContact(const std::function<bool(Contact &&)> &take);

private:
    class ContactStream;

    bool canceled() const;
    void report(Phase phase, qsizetype done, qsizetype total) const;

    QDir m_backup;
    Hooks m_hooks;
    Sqlite3DB m_addressBook;
    Sqlite3DB m_images;
    qsizetype m_count = 0;
};

// Seconds relative to 2001-01-01 00:00:00 UTC (as integer or real text) to the calendar date of
// that instant in UTC, "yyyy-MM-dd". Empty for text that is not a number and for dates out of
// range. A birthday is a date, not an instant: it must not move with the time zone.
[[nodiscard]] QString backupDateText(const QString &seconds);

} // namespace itunes
