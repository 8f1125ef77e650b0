/*
 * Resolves a --group NAME against a database's groups. An exact match returns at once. Otherwise a
 * single match that ignores ASCII case is used, and no match or several matches become a CliError.
 */
#include "cli/GroupLookup.h"

#include "cli/CliError.h"

#include <QStringList>

namespace {

QChar asciiLower(QChar c)
{
    // Only A-Z are folded, so "WORK" matches "work" while "É" and "é" stay different.
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + (u'a' - u'A')) : c;
}

} // namespace

bool GroupLookup::equalIgnoringAsciiCase(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (asciiLower(a.at(i)) != asciiLower(b.at(i)))
            return false;
    }
    return true;
}

ContactGroup GroupLookup::find(const QList<ContactGroup> &groups, const QString &name)
{
    QList<ContactGroup> matches;
    for (const ContactGroup &group : groups) {
        // An exact match wins even when other groups would match by case alone.
        if (group.name() == name)
            return group;
        if (equalIgnoringAsciiCase(group.name(), name))
            matches.append(group);
    }
    if (matches.size() == 1)
        return matches.first();
    if (matches.isEmpty())
        throw CliError::failure(QStringLiteral("no group named '%1'").arg(name));
    // Several case-only matches are all named in the error, e.g. "work" against groups "Work" and
    // "WORK".
    QStringList names;
    for (const ContactGroup &group : matches)
        names.append(QStringLiteral("'%1'").arg(group.name()));
    throw CliError::failure(QStringLiteral("group name '%1' is ambiguous: %2").arg(name, names.join(QStringLiteral(", "))));
}
