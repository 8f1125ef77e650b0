/*
 * Maps a DB argument to a file. isPathArgument decides between a path (any '/' or a .db ending)
 * and a bare name. pathOf checks a bare name with nameProblem, then joins it with .db to the local
 * database folder. openExisting requires an existing regular file before handing it to
 * ContactDatabase::open. Error messages show a path argument as its absolute path and a name in
 * quotes.
 */
#include "cli/DbResolver.h"

#include "core/folders/DataFolders.h"
#include "cli/CliError.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kSuffix = QStringLiteral(".db");

} // namespace

bool DbResolver::isPathArgument(const QString &argument)
{
    // "work" is a name, while "work.db", "./work" and "/tmp/x" are paths.
    return argument.contains(u'/') || argument.endsWith(kSuffix);
}

QString DbResolver::nameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("the name is empty");
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("the name must not contain '/' or '\\'");
    // Any ".." is refused, not only a whole path part, so "a..b" fails too.
    if (name.contains(QStringLiteral("..")))
        return QStringLiteral("the name must not contain '..'");
    if (name.startsWith(u'.'))
        return QStringLiteral("the name must not start with '.'");
    // Control characters (line breaks above all) make file names that scripts cannot handle.
    if (std::any_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }))
        return QStringLiteral("the name must not contain control characters");
    return {};
}

QString DbResolver::nameOfFile(const QString &fileName)
{
    // Only one trailing suffix is removed: "a.db.db" gives "a.db".
    return fileName.endsWith(kSuffix) ? fileName.chopped(kSuffix.size()) : fileName;
}

QString DbResolver::pathOf(const QString &argument)
{
    if (isPathArgument(argument))
        return QFileInfo(argument).absoluteFilePath();
    const QString problem = nameProblem(argument);
    if (!problem.isEmpty())
        throw CliError::usage(QStringLiteral("invalid database name '%1': %2").arg(argument, problem));
    return localDbFolder().filePath(argument + kSuffix);
}

std::unique_ptr<ContactDatabase> DbResolver::openExisting(const QString &argument)
{
    const QString path = pathOf(argument);
    const QFileInfo info(path);
    if (!info.exists()) {
        if (isPathArgument(argument))
            throw CliError::failure(QStringLiteral("database file %1 does not exist").arg(path));
        throw CliError::failure(QStringLiteral("no local database named '%1' (looked for %2)").arg(argument, path));
    }
    // A directory or other entry that is not a file is refused before SQLite sees it.
    if (!info.isFile())
        throw CliError::failure(QStringLiteral("%1 is not a file").arg(path));
    return ContactDatabase::open(path, isPathArgument(argument) ? path : QStringLiteral("'%1'").arg(argument));
}

QString DbResolver::argumentDescription()
{
    return QStringLiteral("A local database name, or the path of a database file (contains '/' or ends in .db).");
}
