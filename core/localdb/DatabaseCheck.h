#pragma once

#include "core/localdb/Sqlite3Exception.h"

#include <QCoreApplication>
#include <QString>

class Sqlite3DB;

// Empty when the open database has the contact tables and every column this program reads;
// else what is missing ("it has no table 'contact'"). Files of other programs (any SQLite file
// can be named .db) are told apart by it before anything is read from or written to them.
[[nodiscard]] QString contactSchemaProblem(Sqlite3DB &db);

// A contact database file that cannot be opened, told in a person's words: which file, what is
// wrong with it and what to do; SQLite's own text follows as the details. The person can mend
// these (close the other program, pick another file), so they are not program errors.
class DatabaseOpenError final : public Sqlite3Exception
{
    Q_DECLARE_TR_FUNCTIONS(DatabaseOpenError)

public:
    enum class Problem {
        NotContactDatabase, // not SQLite, or SQLite without the contact tables
        Damaged,
        InUse,              // another program holds it locked
        NoAccess,           // gone, or not readable and writable by this user
        Unreadable,         // the disk failed to deliver it
        DiskFull,           // no room to finish opening (a rolled-back journal, a new index)
        Other,
    };

    DatabaseOpenError(const QString &path, int code, Problem problem, const QString &details);
    // The problem SQLite's result code stands for, when opening.
    [[nodiscard]] static Problem problemOf(int code);

    [[nodiscard]] Problem problem() const { return m_problem; }
    [[nodiscard]] const QString &path() const { return m_path; }

private:
    [[nodiscard]] static QString describe(const QString &path, Problem problem, const QString &details);

    QString m_path;
    Problem m_problem;
};
