#pragma once

#include "cli/ContactDatabase.h"

#include <QString>

#include <memory>

// Turns a DB argument into a database file: a bare name means NAME.db in the local database
// folder; anything with a '/' or ending in ".db" is a path.
class DbResolver final
{
public:
    // The file the argument stands for; throws CliError for an unusable name.
    [[nodiscard]] static QString pathOf(const QString &argument);
    // Opens an existing contact database; never creates one. Throws CliError.
    [[nodiscard]] static std::unique_ptr<ContactDatabase> openExisting(const QString &argument);

    // Empty when NAME can name a database file inside the folder, else the reason it cannot.
    [[nodiscard]] static QString nameProblem(const QString &name);
    // The database name of a file of the local database folder ("work.db" -> "work").
    [[nodiscard]] static QString nameOfFile(const QString &fileName);

    [[nodiscard]] static bool isPathArgument(const QString &argument);
    // What the help of every command says about a DB argument.
    [[nodiscard]] static QString argumentDescription();
};
