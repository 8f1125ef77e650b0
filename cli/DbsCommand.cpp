/*
 * Implements the dbs command. It lists the *.db files of the local database folder in name order,
 * opens each one as a ContactDatabase and counts its contacts. Text mode prints one line per file
 * as it goes. JSON mode collects one entry per file and writes them all at the end, together with
 * the folder's absolute path.
 */
#include "cli/DbsCommand.h"

#include "core/folders/DataFolders.h"
#include "cli/DbResolver.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <exception>

QString DbsCommand::name() const
{
    return QStringLiteral("dbs");
}

QString DbsCommand::headline() const
{
    return QStringLiteral("List the local databases and how many contacts each one holds.");
}

QString DbsCommand::summary() const
{
    return QStringLiteral("List the local databases: name and number of contacts, tab-separated.\n"
                          "A file that cannot be read is listed with the reason instead of a count.");
}

QList<CliArgument> DbsCommand::arguments() const
{
    return {};
}

void DbsCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const QDir folder = localDbFolder();
    QJsonArray databases;
    // QDir::Files keeps only files, so a directory whose name ends in .db is not listed.
    const QStringList files = folder.entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString name = DbResolver::nameOfFile(file);
        const QString path = folder.filePath(file);
        QJsonObject entry{{QStringLiteral("name"), name}, {QStringLiteral("path"), path}};
        // One unreadable file must not hide the others.
        try {
            // The file name with its .db is passed as the name used in errors, so a message reads
            // like "work.db is not a contact database (...)".
            const qint64 count = ContactDatabase::open(path, file)->contactCount();
            entry.insert(QStringLiteral("contacts"), count);
            if (!invocation.json())
                out << name << u'\t' << count << u'\n';
        } catch (const std::exception &e) {
            // A failed open or count records the exception text instead of a count, in both output
            // modes.
            const QString error = QString::fromUtf8(e.what());
            entry.insert(QStringLiteral("error"), error);
            if (!invocation.json())
                out << name << QStringLiteral("\terror: ") << error << u'\n';
        }
        databases.append(entry);
    }
    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("folder"), folder.absolutePath()},
                                   {QStringLiteral("databases"), databases}});
    }
}
