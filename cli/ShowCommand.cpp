/*
 * Implements show. It checks the id, opens the database, loads the contact and prints it either as
 * JSON or as ContactText details. A loaded contact whose id is 0 counts as not found.
 */
#include "cli/ShowCommand.h"

#include "cli/CliError.h"
#include "cli/ContactJson.h"
#include "cli/ContactText.h"
#include "cli/DbResolver.h"

#include <QTextStream>

QString ShowCommand::name() const
{
    return QStringLiteral("show");
}

QString ShowCommand::headline() const
{
    return QStringLiteral("Show one contact with all its data.");
}

QString ShowCommand::summary() const
{
    return QStringLiteral("Show one contact of DB with all its data: names, photo (size and hash),\n"
                          "phones, addresses, groups and the rest, each with its label.");
}

QList<CliArgument> ShowCommand::arguments() const
{
    return {{QStringLiteral("DB"), DbResolver::argumentDescription()},
            {QStringLiteral("ID"), QStringLiteral("The contact's id, as 'list' prints it.")}};
}

void ShowCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    bool ok = false;
    // Parsed before the database is opened, so a bad id is a usage error however the database
    // argument stands; e.g. "12x" fails to parse and "0" or "-3" fails the range check.
    const qint64 id = invocation.argument(1).toLongLong(&ok);
    if (!ok || id <= 0)
        throw CliError::usage(QStringLiteral("show: invalid contact id '%1'").arg(invocation.argument(1)));

    const auto database = DbResolver::openExisting(invocation.argument(0));
    const Contact contact = database->loadContact(id);
    // loadContact's result carries id 0 when nothing was loaded for the requested id.
    if (contact.id() == 0)
        throw CliError::failure(QStringLiteral("no contact with id %1 in %2").arg(QString::number(id), invocation.argument(0)));

    if (invocation.json())
        writeJson(out, ContactJson::contact(contact));
    else
        out << ContactText::details(contact);
}
