/*
 * Implements two commands over phone backup folders. itunes-list finds the backup folders under a
 * root, either the default one or a --dir folder that must exist, and inspects each of them. Each
 * backup is printed as a tab-separated line, or as a JSON entry that also says whether it has
 * contacts. itunes-import runs ItunesContactImporter on one folder against an existing database.
 * It shows a Reading line and then an Importing line, polls interruption::requested to cancel, and
 * reports imported and merged counts.
 */
#include "cli/ItunesCommands.h"

#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "cli/DbResolver.h"
#include "cli/TerminalProgress.h"
#include "itunes/ItunesBackupFolder.h"
#include "itunes/ItunesContactImporter.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <exception>
#include <optional>

namespace {

// Name of the --dir option, used by options() and execute().
const QString kDir = QStringLiteral("dir");

// An invalid date gives an empty string, so the text line keeps all four tab-separated fields with
// an empty third one. A valid date becomes ISO 8601 text in UTC.
QString dateText(const QDateTime &when)
{
    return when.isValid() ? when.toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

QString ItunesListCommand::name() const
{
    return QStringLiteral("itunes-list");
}

QString ItunesListCommand::headline() const
{
    return QStringLiteral("List the iPhone backups on this computer.");
}

QString ItunesListCommand::summary() const
{
    return QStringLiteral("List the iPhone backups (made by iTunes, Finder or idevicebackup2) of the backup folder,\n"
                          "one a line, tab-separated: folder, device name, last backup date (UTC), \"encrypted\" or\n"
                          "\"not encrypted\". The folder is \"Apple Computer/MobileSync/Backup\" in the data home\n"
                          "unless --dir names another.");
}

QList<CliArgument> ItunesListCommand::arguments() const
{
    return {};
}

QList<CliOption> ItunesListCommand::options() const
{
    return {{kDir, QStringLiteral("FOLDER"), QStringLiteral("List the backups in FOLDER instead.")}};
}

void ItunesListCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const auto given = invocation.option(kDir);
    const QDir root = given ? QDir(*given) : itunes::defaultBackupRoot();
    // The default folder is simply empty until a backup is made; a folder the user named must exist.
    if (given && !QFileInfo(*given).isDir())
        throw CliError::failure(QStringLiteral("itunes-list: %1 is not a folder").arg(*given));

    QJsonArray backups;
    // Backups are printed in the order backupFolders returns them.
    for (const QString &folder : itunes::backupFolders(root)) {
        const itunes::BackupSummary backup = itunes::inspectBackup(folder);
        if (invocation.json()) {
            // hasContacts exists only in JSON; the text line has no column for it.
            QJsonObject entry{{QStringLiteral("folder"), backup.path},
                              {QStringLiteral("deviceName"), backup.deviceName},
                              {QStringLiteral("encrypted"), backup.encrypted},
                              {QStringLiteral("hasContacts"), backup.hasAddressBook}};
            // In JSON an invalid date leaves the key out, while the text line prints an empty
            // field instead.
            if (backup.lastBackup.isValid())
                entry.insert(QStringLiteral("lastBackup"), dateText(backup.lastBackup));
            backups.append(entry);
        } else {
            out << backup.path << u'\t' << backup.deviceName << u'\t' << dateText(backup.lastBackup) << u'\t'
                << (backup.encrypted ? QStringLiteral("encrypted") : QStringLiteral("not encrypted")) << u'\n';
        }
    }
    // root is reported as an absolute path even when --dir gave a relative one.
    if (invocation.json())
        writeJson(out, QJsonObject{{QStringLiteral("root"), root.absolutePath()}, {QStringLiteral("backups"), backups}});
}

QString ItunesImportCommand::name() const
{
    return QStringLiteral("itunes-import");
}

QString ItunesImportCommand::headline() const
{
    return QStringLiteral("Import the contacts of an iPhone backup into a database, merging by full name.");
}

QString ItunesImportCommand::summary() const
{
    return QStringLiteral("Import the contacts of an iPhone backup folder into DB. A contact whose full name DB\n"
                          "already holds is merged into it. The backup is only read, never changed. An encrypted\n"
                          "backup is refused. All or nothing on an error: DB is then left as it was.");
}

QList<CliArgument> ItunesImportCommand::arguments() const
{
    return {{QStringLiteral("FOLDER"), QStringLiteral("The backup folder of one device (see itunes-list).")},
            {QStringLiteral("DB"), DbResolver::argumentDescription()}};
}

void ItunesImportCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    // Made absolute so the importer and the JSON output name the same folder whatever the current
    // directory.
    const QString folder = QFileInfo(invocation.argument(0)).absoluteFilePath();
    const auto database = DbResolver::openExisting(invocation.argument(1));

    using Phase = itunes::ItunesContactImporter::Phase;
    // Both lines are built lazily on their first callback. Resetting an optional destroys its
    // TerminalProgress, which clears the drawn line at a chosen point.
    std::optional<TerminalProgress> reading;
    std::optional<TerminalProgress> writing;
    itunes::ItunesContactImporter::Hooks hooks;
    // Captures by reference; the optionals outlive the importer, which is destroyed at the end of
    // the try block.
    hooks.progress = [&](Phase phase, qsizetype done, qsizetype total) {
        if (phase == Phase::Reading) {
            if (!reading)
                reading.emplace(QStringLiteral("Reading"));
            reading->update(done, total);
        } else {
            // The first writing callback ends the reading line before the Importing line starts,
            // so the two never share the terminal line.
            if (!writing) {
                reading.reset();
                writing.emplace(QStringLiteral("Importing"));
            }
            writing->update(done, total);
        }
    };

    // A caught signal makes the importer stop at its next check.
    hooks.canceled = interruption::requested;

    itunes::ItunesContactImporter::Result result;
    try {
        // Built inside the try, so errors raised while constructing the importer go through the
        // same handlers as errors from run.
        itunes::ItunesContactImporter importer{QDir(folder), hooks};
        result = importer.run(*database);
    } catch (const itunes::BackupError &e) {
        throw CliError::failure(QStringLiteral("itunes-import: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception &e) {
        throw CliError::failure(
            QStringLiteral("itunes-import failed, nothing was imported: %1").arg(QString::fromUtf8(e.what())));
    }
    // Clearing the progress lines first keeps the cancel message or the counts from landing after
    // a half-drawn progress line.
    reading.reset();
    writing.reset();
    if (result.canceled)
        throw CliError::interrupted(interruption::signalNumber(),
                                    QStringLiteral("itunes-import interrupted, nothing was imported"));

    if (invocation.json()) {
        writeJson(out, QJsonObject{{QStringLiteral("folder"), folder},
                                   {QStringLiteral("database"), database->path()},
                                   {QStringLiteral("imported"), qint64(result.imported)},
                                   {QStringLiteral("merged"), qint64(result.merged)}});
        return;
    }
    // This importer reports only imported and merged counts; there are no unreadable cards,
    // problems or warnings as in import.
    out << QStringLiteral("%1 imported, %2 merged\n").arg(result.imported).arg(result.merged);
}
