/*
 * Implements list. It opens an existing database and resolves an optional --group name to its id
 * through GroupLookup. That id and an optional --search word go to searchContacts. Text output is
 * one ContactText::listLine per contact. JSON wraps full contact objects, each with its primary
 * phone text added, in an object that also echoes the database path, the group and the word.
 */
#include "cli/ListCommand.h"

#include "cli/ContactJson.h"
#include "cli/ContactText.h"
#include "cli/DbResolver.h"
#include "cli/GroupLookup.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

namespace {

// Option names shared by options() and execute().
const QString kGroup = QStringLiteral("group");
const QString kSearch = QStringLiteral("search");

} // namespace

QString ListCommand::name() const
{
    return QStringLiteral("list");
}

QString ListCommand::headline() const
{
    return QStringLiteral("List the contacts of a database, or of one group, or those matching a word.");
}

QString ListCommand::summary() const
{
    return QStringLiteral("List the contacts of DB, one per line: id, full name and phone (the first\n"
                          "Mobile one, else the first), tab-separated, sorted by full name.");
}

QList<CliArgument> ListCommand::arguments() const
{
    return {{QStringLiteral("DB"), DbResolver::argumentDescription()}};
}

QList<CliOption> ListCommand::options() const
{
    return {{kGroup, QStringLiteral("NAME"), QStringLiteral("Only the members of this group (ASCII case ignored).")},
            {kSearch, QStringLiteral("WORD"),
             QStringLiteral("Only contacts with WORD in a name, number, address, job title or other value; "
                            "case and accents are ignored, and digits find phone numbers however they "
                            "are punctuated.")}};
}

void ListCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const auto database = DbResolver::openExisting(invocation.argument(0));
    const std::optional<QString> groupName = invocation.option(kGroup);
    const QString keyword = invocation.option(kSearch).value_or(QString());

    QJsonObject result{{QStringLiteral("database"), database->path()}};
    // Stays 0 when no --group is given, and that 0 is what searchContacts receives as the group.
    qint64 groupId = 0;
    if (groupName) {
        // find throws CliError when the name matches no group or several, so a bad name ends the
        // command before any output.
        const ContactGroup group = GroupLookup::find(database->listGroups(), *groupName);
        groupId = group.id();
        result.insert(QStringLiteral("group"),
                      QJsonObject{{QStringLiteral("id"), group.id()}, {QStringLiteral("name"), group.name()}});
    }
    // An empty --search value acts like no search and is not echoed.
    if (!keyword.isEmpty())
        result.insert(QStringLiteral("search"), keyword);

    const QList<Contact> contacts = database->searchContacts(groupId, keyword);
    // The text path returns early, leaving the JSON object built above unused.
    if (!invocation.json()) {
        for (const Contact &contact : contacts)
            out << ContactText::listLine(contact) << u'\n';
        return;
    }
    QJsonArray list;
    for (const Contact &contact : contacts) {
        QJsonObject object = ContactJson::contact(contact);
        // Adds the same phone text that the list line shows, so JSON and text output name the same
        // number.
        object.insert(QStringLiteral("phone"), ContactText::primaryPhoneText(contact));
        list.append(object);
    }
    result.insert(QStringLiteral("contacts"), list);
    writeJson(out, result);
}
