/*
 * Implements the copy command. Both arguments are opened through DbResolver as existing contact
 * databases, and the command stops if both name the same file. ContactCopier::run then copies the
 * source into the destination. The progress callback checks interruption::requested and throws a
 * local Interrupted type. That throw, and any std::exception, becomes a CliError that says nothing
 * was copied. On success, the copied and merged counts are written as JSON or as one sentence, and
 * the added count is their difference.
 */
#include "cli/CopyCommand.h"

#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "cli/DbResolver.h"
#include "core/localdb/ContactCopy.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <exception>

#include <sys/stat.h>

namespace {

// One file under two names (a hard link, a symbolic link, another path) is the same database:
// copying it into itself would merge each contact with itself.
bool sameFile(const QString &a, const QString &b)
{
    // Comparing device and inode numbers catches hard links and different paths to one file,
    // because stat follows symbolic links.
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 && ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    // If either stat fails, the resolved canonical paths are compared instead.
    return QFileInfo(a).canonicalFilePath() == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString CopyCommand::name() const
{
    return QStringLiteral("copy");
}

QString CopyCommand::headline() const
{
    return QStringLiteral("Copy every contact of one database into another, merging by full name.");
}

QString CopyCommand::summary() const
{
    return QStringLiteral("Copy every contact of SRC into DST. A contact whose full name DST already holds\n"
                          "is merged into it instead of being added twice. All or nothing: on an error\n"
                          "DST is left as it was.");
}

QList<CliArgument> CopyCommand::arguments() const
{
    return {{QStringLiteral("SRC"), DbResolver::argumentDescription()},
            {QStringLiteral("DST"), QStringLiteral("The database to copy into (it must exist).")}};
}

void CopyCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const auto source = DbResolver::openExisting(invocation.argument(0));
    const auto destination = DbResolver::openExisting(invocation.argument(1));
    // This check runs after both opens, so each argument has already been resolved to an existing
    // file.
    if (sameFile(source->path(), destination->path()))
        throw CliError::usage(QStringLiteral("copy: SRC and DST are the same database (%1)").arg(source->path()));

    // A stop keeps what the copier stored; the command line promises all or nothing, so a
    // signal ends the copy as an error does: rolled back.
    struct Interrupted
    {
    };
    ContactCopier::Result result;
    try {
        // The callback returns true to keep going. A requested stop throws instead of returning
        // false, so it leaves run as an exception and is caught below.
        result = ContactCopier::run(*source, 0, *destination, [](qsizetype, qsizetype) {
            if (interruption::requested())
                throw Interrupted();
            return true;
        });
    } catch (const Interrupted &) {
        // The exit code becomes 128 plus the signal number, e.g. 130 for signal 2.
        throw CliError::interrupted(interruption::signalNumber(), QStringLiteral("copy interrupted, nothing was copied"));
    } catch (const std::exception &e) {
        throw CliError::failure(QStringLiteral("copy failed, nothing was copied: %1").arg(QString::fromUtf8(e.what())));
    }
    const qint64 copied = result.copied;
    const qint64 merged = result.merged;

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("source"), source->path()},
                                   {QStringLiteral("destination"), destination->path()},
                                   {QStringLiteral("copied"), copied},
                                   {QStringLiteral("merged"), merged},
                                   {QStringLiteral("added"), copied - merged}});
    } else {
        // Added is copied minus merged: 10 copied with 3 merged prints "7 added, 3 merged". DST is
        // printed as typed, not as the resolved path.
        out << QStringLiteral("Copied %1 contacts into %2: %3 added, %4 merged into existing contacts.\n")
                   .arg(QString::number(copied), invocation.argument(1), QString::number(copied - merged),
                        QString::number(merged));
    }
}
