/*
 * Implements the export command. It settles the format from --format or from FILE's suffix, and
 * adds that format's suffix when FILE has none. It then opens the database and, with --group,
 * finds the group id through GroupLookup. ContactFileExporter::run writes the contacts from a
 * LocalDbContactSource. Its callback updates a TerminalProgress and stops the export when an
 * interruption is requested. Failures become CliErrors; on success the command prints the written
 * count and the path the exporter reports.
 */
#include "cli/ExportCommand.h"

#include "cli/CliError.h"
#include "cli/DbResolver.h"
#include "cli/GroupLookup.h"
#include "cli/Interruption.h"
#include "cli/TerminalProgress.h"
#include "files/export/ContactFileExporter.h"
#include "files/export/ContactSource.h"
#include "files/export/ExportFormat.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

namespace {

const QString kFormat = QStringLiteral("format");
const QString kGroup = QStringLiteral("group");

} // namespace

QString ExportCommand::name() const
{
    return QStringLiteral("export");
}

QString ExportCommand::headline() const
{
    return QStringLiteral("Export a database to vCard, CSV, text, HTML, Word or PDF.");
}

QString ExportCommand::summary() const
{
    return QStringLiteral("Export the contacts of DB to FILE: vCard 3.0, CSV, a text table, an HTML page, a\n"
                          "Word page or printed cards in a PDF. The format comes from --format, else from\n"
                          "FILE's suffix; a FILE without suffix gets the format's one. HTML and Word pages\n"
                          "are written into a folder named like FILE, with their pictures in its \"photos\"\n"
                          "folder. An existing FILE is replaced only when the export succeeds.");
}

QList<CliArgument> ExportCommand::arguments() const
{
    return {{QStringLiteral("DB"), DbResolver::argumentDescription()},
            {QStringLiteral("FILE"), QStringLiteral("The file to write.")}};
}

QList<CliOption> ExportCommand::options() const
{
    return {{kFormat, QStringLiteral("FORMAT"), QStringLiteral("vcf, csv, txt, html, doc or pdf (printed cards).")},
            {kGroup, QStringLiteral("NAME"), QStringLiteral("Only the members of this group (ASCII case ignored).")}};
}

void ExportCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    QString path = invocation.argument(1);
    std::optional<ExportFormat> format;
    if (const auto formatName = invocation.option(kFormat)) {
        // An explicit --format wins over the suffix, so "out.txt" with --format csv is written as
        // CSV under that name.
        format = exportFormatFromName(*formatName);
        if (!format)
            throw CliError::usage(QStringLiteral("export: unknown format '%1' (vcf, csv, txt, html, doc, pdf)").arg(*formatName));
    } else {
        format = exportFormatOfPath(path);
        if (!format)
            throw CliError::usage(
                QStringLiteral("export: cannot tell the format of '%1'; give --format vcf|csv|txt|html|doc|pdf").arg(path));
    }
    // Only a FILE with no suffix at all is extended: "list.dat" with --format csv keeps its name,
    // while a bare "contacts" gets a dot and the format's suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + exportFormatSuffix(*format);

    const auto database = DbResolver::openExisting(invocation.argument(0));
    // Without --group the id stays 0 and is passed to LocalDbContactSource unchanged.
    qint64 groupId = 0;
    if (const auto groupName = invocation.option(kGroup))
        groupId = GroupLookup::find(database->listGroups(), *groupName).id();

    ContactFileExporter::Result result;
    try {
        LocalDbContactSource contacts(*database, groupId);
        TerminalProgress progress(QStringLiteral("Exporting"));
        result = ContactFileExporter::run(contacts, *format, path, [&progress](qsizetype current, qsizetype total) {
            progress.update(current, total);
            // The progress line is redrawn before the check; returning false asks the exporter to
            // cancel.
            return !interruption::requested();
        });
    } catch (const std::exception &e) {
        throw CliError::failure(QStringLiteral("export failed: %1").arg(QString::fromUtf8(e.what())));
    }
    // A canceled export has removed what it wrote; an existing file is as it was.
    if (result.canceled && interruption::requested())
        throw CliError::interrupted(interruption::signalNumber(), QStringLiteral("export interrupted, nothing was written"));

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("database"), database->path()},
                                   {QStringLiteral("file"), result.path},
                                   {QStringLiteral("format"), exportFormatSuffix(*format)},
                                   {QStringLiteral("exported"), qint64(result.written)}});
        return;
    }
    // The message uses result.path, the name actually written after any suffix was added, and the
    // written count.
    out << QStringLiteral("%1 contacts exported to %2\n").arg(result.written).arg(result.path);
}
