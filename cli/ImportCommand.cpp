/*
 * Implements the import command, which reads a vCard or CSV file and merges its contacts into an
 * existing database. The file's format picks an importer, which is opened and then driven by
 * ContactFileImporter::run against the database. A callback updates a terminal progress line and
 * cancels the run once a signal has been caught. Errors become CliError failures and a canceled
 * run becomes an interrupted error with the signal number. Skipped cards and warnings go to stderr
 * before the counts are printed as text or JSON.
 */
#include "cli/ImportCommand.h"

#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "cli/DbResolver.h"
#include "cli/TerminalProgress.h"
#include "files/import/AbsImport.h"
#include "files/import/ContactFileImporter.h"
#include "files/import/ImportFormat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

QString ImportCommand::name() const
{
    return QStringLiteral("import");
}

QString ImportCommand::headline() const
{
    return QStringLiteral("Import a vCard or CSV file into a database, merging by full name.");
}

QString ImportCommand::summary() const
{
    return QStringLiteral("Import the contacts of a vCard (.vcf) or CSV (.csv) file into DB. A contact whose\n"
                          "full name DB already holds is merged into it. Cards that cannot be read are\n"
                          "skipped and reported on stderr; the others are imported. All or nothing on an\n"
                          "error: DB is then left as it was.");
}

QList<CliArgument> ImportCommand::arguments() const
{
    return {{QStringLiteral("FILE"), QStringLiteral("A vCard 2.1/3.0/4.0 file or a CSV file of a contacts export.")},
            {QStringLiteral("DB"), DbResolver::argumentDescription()}};
}

void ImportCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const QString &path = invocation.argument(0);
    const auto database = DbResolver::openExisting(invocation.argument(1));

    ContactFileImporter::Result result;
    try {
        // Format detection and opening sit inside the try, so an unknown or unreadable file is
        // reported through the same handlers as a failing run.
        const auto importer = createImporter(importFormatOfFile(path));
        importer->open(path);
        // Scoped to the try block, so its destructor clears any drawn progress line before an
        // error or the summary is printed.
        TerminalProgress progress(QStringLiteral("Importing"));
        result = ContactFileImporter::run(*importer, *database, [&progress](qsizetype current, qsizetype total) {
            progress.update(current, total);
            // The callback's return value tells run whether to go on; it turns false once a signal
            // has been caught.
            return !interruption::requested();
        });
    } catch (const ImportError &e) {
        throw CliError::failure(QStringLiteral("import: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        throw CliError::failure(
            QStringLiteral("import failed, nothing was imported: %1").arg(QString::fromUtf8(e.what())));
    }

    // A canceled run prints no counts and ends with the signal number that interruption recorded.
    if (result.canceled)
        throw CliError::interrupted(interruption::signalNumber(),
                                    QStringLiteral("import interrupted, nothing was imported"));

    // Skipped cards and warnings use their own UTF-8 stream on stderr, so stdout carries only the
    // summary or the JSON. The stream is flushed before anything is written to out.
    QTextStream err(stderr);
    err.setEncoding(QStringConverter::Utf8);
    for (const QString &problem : result.problems)
        err << QStringLiteral("import: skipped: ") << problem << u'\n';
    for (const QString &warning : result.warnings)
        err << QStringLiteral("import: warning: ") << warning << u'\n';
    err.flush();

    if (invocation.json()) {
        // The JSON repeats the problems and warnings already printed on stderr, so a script
        // reading stdout alone still gets them.
        writeJson(out, QJsonObject{{QStringLiteral("file"), path},
                                   {QStringLiteral("database"), database->path()},
                                   {QStringLiteral("imported"), qint64(result.imported)},
                                   {QStringLiteral("merged"), qint64(result.merged)},
                                   {QStringLiteral("unreadable"), qint64(result.unreadable)},
                                   {QStringLiteral("problems"), QJsonArray::fromStringList(result.problems)},
                                   {QStringLiteral("warnings"), QJsonArray::fromStringList(result.warnings)}});
        return;
    }
    out << QStringLiteral("%1 imported, %2 merged").arg(result.imported).arg(result.merged);
    // The unreadable part appears only when non-zero, e.g. "12 imported, 3 merged" versus "12
    // imported, 3 merged, 2 unreadable cards skipped".
    if (result.unreadable > 0)
        out << QStringLiteral(", %1 unreadable cards skipped").arg(result.unreadable);
    out << u'\n';
}
