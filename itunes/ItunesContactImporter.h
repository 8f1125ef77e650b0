#pragma once

#include "core/localdb/Sqlite3DB.h"
#include "core/model/Contact.h"

#include <QDir>
#include <QList>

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

// Reads the address book of one iPhone backup into contacts, then merges them into a local
// database. Widget-free: the import thread and the command line both drive it. The backup is
// only ever read: both databases are opened read-only and immutable, so no journal or lock file
// is made inside it, and nothing is written into it (not even an index).
//
// Reading walks each table once in order, so time grows linearly with the book even though a
// backup's tables need not have indexes on the person columns. Pictures are not held between
// the phases: only their row ids are, and each is read while its contact is written.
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
    // The reading phase; false when canceled (then nothing is kept). Throws on a bad database.
    bool read();
    // The writing phase: merged save of every contact read, in one transaction, rolled back on
    // cancel or error. Each contact is released once written.
    Result write(LocalDb &db);
    // open(), read() and write(); a cancel while reading reports canceled and writes nothing.
    Result run(LocalDb &db);

    // The contacts read, without their pictures.
    [[nodiscard]] const QList<Contact> &contacts() const { return m_contacts; }
    // The picture of contact `index` as read from the images database; empty when it has none.
    [[nodiscard]] QByteArray pictureOf(qsizetype index);

private:
    void readPictureRows(QHash<qint64, qint64> &pictureRowByPerson);
    void readEntries(QHash<qint64, QList<std::pair<QString, QString>>> &entriesByItem);
    bool canceled() const;
    void report(Phase phase, qsizetype done, qsizetype total) const;

    QDir m_backup;
    Hooks m_hooks;
    Sqlite3DB m_addressBook;
    Sqlite3DB m_images;
    QList<Contact> m_contacts;
    QList<qint64> m_pictureRows; // per contact: the picture's row id, 0 for none
};

// Seconds relative to 2001-01-01 00:00:00 UTC (as integer or real text) to the calendar date of
// that instant in UTC, "yyyy-MM-dd". Empty for text that is not a number and for dates out of
// range. A birthday is a date, not an instant: it must not move with the time zone.
[[nodiscard]] QString backupDateText(const QString &seconds);

} // namespace itunes
