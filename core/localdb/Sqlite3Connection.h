#pragma once

// Internal to the SQLite layer: the state a Sqlite3DB shares with its statements.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <string>

struct Sqlite3Connection
{
    sqlite3 *handle = nullptr;
    // Prepared statements not in use, by SQL text, ready to be bound again. Keyed by the text
    // as callers hold it, so finding one costs no UTF-8 conversion.
    QHash<QString, sqlite3_stmt *> idle;
    // Bumped on every close, so statements of an earlier handle never return to the cache.
    quint64 generation = 0;
    int tranDepth = 0;
};

// The connection's current error as an exception message, with what was being done.
[[noreturn]] void throwSqliteError(sqlite3 *handle, int rc, const QByteArray &context);
