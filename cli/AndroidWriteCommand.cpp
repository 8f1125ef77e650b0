/*
 * Implements android-write. It opens the source database, connects to the phone and reads the
 * phone into its cache. It then runs an AndroidContactWriter over that cache, or over a temporary
 * copy for --dry-run, with every contact of the source, and reports the writer's plan. The order
 * matters: the cache must hold the phone's current contents before the writer merges by full name.
 * The source must not be the cache itself, since the read replaces it.
 */
#include "cli/AndroidWriteCommand.h"

#include "android/AndroidContactWriter.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidDeviceId.h"
#include "android/AndroidLocalPort.h"
#include "core/folders/DataFolders.h"
#include "cli/AndroidTarget.h"
#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "core/localdb/ContactCopy.h"
#include "cli/ContactJson.h"
#include "cli/DbResolver.h"
#include "cli/TerminalProgress.h"
#include "files/export/ContactSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTextStream>

#include <exception>

namespace {

bool sameFile(const QString &a, const QString &b)
{
    // canonicalFilePath is empty for a file that does not exist, so two missing paths never
    // compare as the same file.
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

} // namespace

QString AndroidWriteCommand::name() const
{
    return QStringLiteral("android-write");
}

QString AndroidWriteCommand::headline() const
{
    return QStringLiteral("Transfer every contact of a database to an Android phone, merging by full name.");
}

QString AndroidWriteCommand::summary() const
{
    return QStringLiteral("Transfer every contact of DB to an Android phone.\n"
                          "The phone is read into its cache first; a contact whose full name the phone already has\n"
                          "is merged into it, and only what is new goes to the phone. All or nothing for the cache:\n"
                          "after an error it is read again from the phone the next time.\n"
                          "--dry-run shows what would be sent and sends nothing.");
}

QList<CliArgument> AndroidWriteCommand::arguments() const
{
    return {{QStringLiteral("DB"), DbResolver::argumentDescription()},
            {QStringLiteral("SERIAL|IP"), QStringLiteral("adb serial of a USB phone, or the phone's WiFi address.")}};
}

QList<CliOption> AndroidWriteCommand::options() const
{
    return androidPortOptions()
           + QList<CliOption>{{QStringLiteral("dry-run"), QString(),
                               QStringLiteral("Merge into a copy of the phone's cache and show what would be sent.")}};
}

void AndroidWriteCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const auto source = DbResolver::openExisting(invocation.argument(0));
    // Parsed before connecting, so a bad --port fails without contacting the phone.
    const std::optional<int> givenPort = androidPortOption(invocation);
    const bool dryRun = invocation.option(QStringLiteral("dry-run")).has_value();
    const auto [connector, deviceId] = connectAndroidTarget(invocation.argument(1).trimmed(), invocation);
    // Unlike android-read, there is no --db here: the identifier always names the cache file, so
    // an unusable one is always fatal.
    if (!isUsableDeviceId(deviceId))
        throw CliError::failure(QStringLiteral("the phone gave an unusable identifier '%1'").arg(deviceId));
    const int port = givenPort.value_or(androidLocalPort(deviceId));
    const QString cachePath = dataSubFolder(QString::fromUtf16(kAndroidCacheFolder), true).filePath(deviceId);
    // Writing the cache into itself is refused, because the read below would replace DB before its
    // contacts are taken as the source.
    if (sameFile(source->path(), cachePath))
        throw CliError::usage(QStringLiteral("DB is the phone's own cache (%1)").arg(cachePath));

    (void)readAndroidPhoneIntoCache(cachePath, connector, port);

    // A dry run merges into a copy, so the cache stays exactly what the phone holds.
    QTemporaryDir scratch;
    // The QTemporaryDir is declared outside the if so that the copy lives until execute ends, past
    // the writer that works on it; the directory is removed when scratch goes out of scope.
    QString writePath = cachePath;
    if (dryRun) {
        writePath = scratch.filePath(QStringLiteral("cache.db"));
        // A scratch directory that could not be created and a failed copy both stop the dry run
        // before anything is merged.
        if (!scratch.isValid() || !QFile::copy(cachePath, writePath))
            throw CliError::failure(QStringLiteral("cannot copy the phone's cache %1").arg(cachePath));
    }

    const QHash<qint64, QString> groups = groupNamesById(*source);
    LocalDbContactSource contacts(*source, 0);
    AndroidContactWriter::Source writerSource;
    writerSource.count = contacts.count();
    // Contacts are fetched and prepared one at a time as the writer asks for them. The lambda
    // holds contacts and groups by reference, and both stay alive until execute returns.
    writerSource.contactAt = [&contacts, &groups](qsizetype index) {
        return prepareForCopy(contacts.contactAt(index), groups);
    };

    TerminalProgress terminal(dryRun ? QStringLiteral("Merging") : QStringLiteral("Transferring"));
    AndroidContactWriter::Hooks hooks;
    // The writer reports a percentage, so the progress line runs to 100.
    hooks.progress = [&terminal](const QString &, int percent, const QString &) { terminal.update(percent, 100); };
    hooks.canceled = interruption::requested;
    AndroidContactsDb cache(writePath, connector);
    AndroidContactWriter writer(cache, port, hooks);
    AndroidContactWriter::Outcome outcome = AndroidContactWriter::Outcome::Done;
    try {
        outcome = dryRun ? writer.dryRun(writerSource) : writer.run(writerSource);
    } catch (const std::exception &e) {
        throw CliError::failure(QStringLiteral("transfer failed, the phone's cache is unchanged: %1")
                                    .arg(QString::fromUtf8(e.what())));
    }
    // Closed before the outcome is judged, so the interrupted path below also leaves the database
    // closed.
    cache.close();
    if (outcome == AndroidContactWriter::Outcome::Canceled) {
        throw CliError::interrupted(interruption::signalNumber(),
                                    QStringLiteral("transfer interrupted, the phone's cache is unchanged; the phone may "
                                                   "hold part of what was sent: read it again to see"));
    }

    const AndroidContactWriter::Plan &plan = writer.plan();
    // Contacts merged into a phone contact with the same full name are not counted as transferred:
    // 10 processed with 3 merged gives 7 transferred.
    const qsizetype transferred = plan.processed - plan.merged;
    if (invocation.json()) {
        QJsonObject entities;
        // entitiesPerType maps each entity type to a count; the JSON keys are the type names.
        for (auto it = plan.entitiesPerType.cbegin(); it != plan.entitiesPerType.cend(); ++it)
            entities.insert(ContactJson::typeName(it.key()), qint64(it.value()));
        writeJson(out, QJsonObject{{QStringLiteral("device"), deviceId},
                                   {QStringLiteral("cache"), cachePath},
                                   {QStringLiteral("dryRun"), dryRun},
                                   {QStringLiteral("transferred"), qint64(transferred)},
                                   {QStringLiteral("merged"), qint64(plan.merged)},
                                   {QStringLiteral("notTransferred"), qint64(plan.notTransferred)},
                                   {QStringLiteral("newContacts"), qint64(plan.newContacts)},
                                   {QStringLiteral("changedContacts"), qint64(plan.changedContacts)},
                                   {QStringLiteral("entities"), entities}});
        return;
    }
    if (dryRun) {
        out << QStringLiteral("Dry run, nothing was sent to %1.\n").arg(deviceId);
        out << QStringLiteral("New contacts: %1\n").arg(plan.newContacts);
        out << QStringLiteral("Merged contacts with new data: %1\n").arg(plan.changedContacts);
        out << QStringLiteral("Entities to send:");
        // An empty plan still prints a complete line, ending in none.
        if (plan.entitiesPerType.isEmpty())
            out << QStringLiteral(" none");
        for (auto it = plan.entitiesPerType.cbegin(); it != plan.entitiesPerType.cend(); ++it)
            out << QStringLiteral(" %1 %2").arg(ContactJson::typeName(it.key())).arg(it.value());
        out << '\n';
        out << QStringLiteral("Would be: %1 transferred, %2 merged\n").arg(transferred).arg(plan.merged);
    } else {
        out << QStringLiteral("%1 transferred, %2 merged\n").arg(transferred).arg(plan.merged);
    }
    // Reached only for text output; the JSON form carries this count as notTransferred.
    if (plan.notTransferred > 0)
        out << QStringLiteral("%1 contacts without any name were left out\n").arg(plan.notTransferred);
}
