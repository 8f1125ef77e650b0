/*
 * Implements the create command. The name is checked with DbResolver::nameProblem and must be
 * given without .db. The target file in the local database folder must not exist yet. A new
 * LocalDb is built at a StagedFile's staging path and committed with Replace::Never. Every failure
 * is reported as a CliError, and a failure that leaves a file at the target is reported as the
 * name already existing.
 */
#include "cli/CreateCommand.h"

#include "core/folders/DataFolders.h"
#include "cli/CliError.h"
#include "cli/DbResolver.h"
#include "core/localdb/LocalDb.h"
#include "core/localdb/StagedFile.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <exception>

namespace {

CliError alreadyExists(const QString &name, const QString &path)
{
    return CliError::failure(QStringLiteral("a local database named '%1' already exists (%2)").arg(name, path));
}

} // namespace

QString CreateCommand::name() const
{
    return QStringLiteral("create");
}

QString CreateCommand::headline() const
{
    return QStringLiteral("Create a new, empty local database.");
}

QString CreateCommand::summary() const
{
    return QStringLiteral("Create an empty local database NAME (file NAME.db in the local database folder).\n"
                          "An existing database of that name is never replaced.");
}

QList<CliArgument> CreateCommand::arguments() const
{
    return {{QStringLiteral("NAME"), QStringLiteral("Name of the new database, without .db.")}};
}

void CreateCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const QString name = invocation.argument(0);
    const QString problem = DbResolver::nameProblem(name);
    if (!problem.isEmpty())
        throw CliError::usage(QStringLiteral("invalid database name '%1': %2").arg(name, problem));
    // DbResolver would read an argument ending in .db as a path, not a name, so the suffix is
    // refused here rather than producing "work.db.db".
    if (name.endsWith(QStringLiteral(".db"))) {
        throw CliError::usage(QStringLiteral("invalid database name '%1': give the name without .db").arg(name));
    }

    const QDir folder = localDbFolder();
    const QString path = folder.filePath(name + QStringLiteral(".db"));
    const QFileInfo target(path);
    // QFileInfo::exists follows links, so a dangling symbolic link reads as missing; it is tested
    // on its own so that it is never replaced either.
    if (target.exists() || target.isSymLink())
        throw alreadyExists(name, path);

    // Built beside its place and put there only if nothing is there yet, so a database made
    // meanwhile by someone else survives too.
    try {
        StagedFile staged(path);
        LocalDb(staged.stagingPath()).create();
        staged.commit(StagedFile::Replace::Never);
    } catch (const std::exception &e) {
        // If a file appeared at the target during staging, the failure is reported as the name
        // already existing rather than as a general error.
        if (QFileInfo::exists(path))
            throw alreadyExists(name, path);
        throw CliError::failure(QStringLiteral("cannot create local database '%1': %2")
                                    .arg(name, QString::fromUtf8(e.what())));
    }

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("path"), path}});
    } else {
        out << QStringLiteral("Created local database '%1' (%2)\n").arg(name, path);
    }
}
