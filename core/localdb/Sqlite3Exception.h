#pragma once

#include <stdexcept>
#include <string>

// Every failure of the SQLite layer; what() is a UTF-8 message fit to show a user. A database
// that cannot be opened throws the derived DatabaseOpenError (DatabaseCheck.h).
class Sqlite3Exception : public std::runtime_error
{
public:
    Sqlite3Exception(int code, const std::string &message)
        : std::runtime_error(message)
        , m_code(code)
    {
    }

    // SQLite's (extended) result code, or -1 for failures of the layer itself.
    [[nodiscard]] int code() const { return m_code; }

private:
    int m_code;
};
