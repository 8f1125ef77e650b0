#pragma once

#include <QString>

struct sqlite3;

namespace testing {

// Files named .db that are no usable contact database.
enum class BrokenDb {
    Junk,         // not SQLite at all
    OtherProgram, // SQLite, with another program's tables
    Damaged,      // a contact database whose first page was overwritten
};

// Writes such a file at `path` (replacing what is there); false when it could not.
bool writeBrokenDatabase(const QString &path, BrokenDb kind);

// Holds a database locked for writing, as another program in the middle of a write does,
// until destroyed.
class DatabaseWriter final
{
public:
    explicit DatabaseWriter(const QString &path);
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter &) = delete;
    DatabaseWriter &operator=(const DatabaseWriter &) = delete;

    [[nodiscard]] bool holding() const { return m_holding; }

private:
    sqlite3 *m_db = nullptr;
    bool m_holding = false;
};

} // namespace testing
