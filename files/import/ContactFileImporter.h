#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class AbsImport;
class LocalDb;

// Stores the records of an opened importer into a database with the merged save, all in one
// transaction: the loop shared by the import thread and the command line.
class ContactFileImporter final
{
public:
    // Called before each record with its 1-based number; false cancels (and rolls back).
    using Progress = std::function<bool(qsizetype current, qsizetype total)>;

    struct Result
    {
        qsizetype imported = 0;   // became new contacts
        qsizetype merged = 0;     // merged into a stored contact of the same name
        qsizetype unreadable = 0; // records that could not be read
        QStringList problems;     // what could not be read, one line each
        QStringList warnings;     // what was read but may be garbled, one line each
        bool canceled = false;
    };

    // Rolls back and rethrows on any error: the database then holds nothing of this run.
    static Result run(AbsImport &importer, LocalDb &db, const Progress &progress = {});
};
