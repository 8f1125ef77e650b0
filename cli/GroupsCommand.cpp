/*
 * Implements the groups command. It opens an existing database through DbResolver and walks the
 * groups in the order listGroups returns them. Each group's members are counted with
 * searchContacts on that group's id and an empty word. Each group is printed at once as a
 * tab-separated line, or with --json collected into an array that is written as one object after
 * the loop.
 */
#include "cli/GroupsCommand.h"

#include "cli/DbResolver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

QString GroupsCommand::name() const
{
    return QStringLiteral("groups");
}

QString GroupsCommand::headline() const
{
    return QStringLiteral("List the groups of a database and how many members each one has.");
}

QString GroupsCommand::summary() const
{
    return QStringLiteral("List the groups of DB: id, name and number of members, tab-separated.");
}

QList<CliArgument> GroupsCommand::arguments() const
{
    return {{QStringLiteral("DB"), DbResolver::argumentDescription()}};
}

void GroupsCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const auto database = DbResolver::openExisting(invocation.argument(0));
    QJsonArray groups;
    for (const ContactGroup &group : database->listGroups()) {
        // Counted the way 'list --group' selects, so the two always agree.
        const qsizetype members = database->searchContacts(group.id(), QString()).size();
        if (invocation.json()) {
            groups.append(QJsonObject{{QStringLiteral("id"), group.id()},
                                      {QStringLiteral("name"), group.name()},
                                      {QStringLiteral("members"), members}});
        } else {
            out << group.id() << u'\t' << group.name() << u'\t' << members << u'\n';
        }
    }
    // The JSON is written once, after every count is known, so a run that fails part way never
    // leaves half a document on stdout.
    if (invocation.json())
        writeJson(out, QJsonObject{{QStringLiteral("database"), database->path()}, {QStringLiteral("groups"), groups}});
}
