#pragma once

#include "core/localdb/LocalDb.h"

#include <QString>

#include <memory>

// A LocalDb that is known to be a contact database before anything writes to it.
class ContactDatabase final : public LocalDb
{
public:
    // Throws CliError when the file is not a contact database. The check runs on a read-only
    // connection, so a foreign SQLite file is never touched (opening a LocalDb adds an index).
    [[nodiscard]] static std::unique_ptr<ContactDatabase> open(const QString &path, const QString &shownAs);

    // Contacts that lists show: those with at least one data row.
    [[nodiscard]] qint64 contactCount();

private:
    explicit ContactDatabase(const QString &path);
    void verifySchema(const QString &shownAs);
};
