#pragma once

#include "core/model/Contact.h"

#include <QList>
#include <QString>

// Finds a group by the name a user typed: exact spelling first, else ignoring the case of
// ASCII letters, as the database itself compares group names.
class GroupLookup final
{
public:
    // Throws CliError when no group, or more than one group, matches.
    [[nodiscard]] static ContactGroup find(const QList<ContactGroup> &groups, const QString &name);
    [[nodiscard]] static bool equalIgnoringAsciiCase(const QString &a, const QString &b);
};
