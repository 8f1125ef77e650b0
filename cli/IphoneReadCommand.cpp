/*
 * Implements iphone-read. It takes the UDID given as an argument, or the single phone attached by
 * USB, and validates it. The target is the phone's cache database by default, or with --db a new
 * file that must not exist yet. IOSCacheReader then refreshes that file under the chosen replace
 * policy and polls interruption::requested to stop early. Failures become CliError values, and the
 * result is reported with a note when no contacts came over.
 */
#include "cli/IphoneReadCommand.h"

#include "cli/CliError.h"
#include "cli/Interruption.h"
#include "ios/IOSCacheReader.h"
#include "ios/IOSCachePath.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTextStream>

#include <libimobiledevice/libimobiledevice.h>

#include <exception>

namespace {

// Name of the --db option, shared by options() and execute().
const QString kDb = QStringLiteral("db");

// The identifiers of the iPhones attached by USB.
QStringList attachedUdids()
{
    // Filled by libimobiledevice. When the listing call fails nothing is read and the empty list
    // makes chooseUdid report that no phone is attached.
    idevice_info_t *devices = nullptr;
    int count = 0;
    QStringList udids;
    if (idevice_get_device_list_extended(&devices, &count) != IDEVICE_E_SUCCESS)
        return udids;
    for (int i = 0; i < count; ++i) {
        // Only usbmuxd (USB) connections are kept; entries of any other connection type are
        // dropped.
        if (devices[i]->conn_type == CONNECTION_USBMUXD)
            udids << QString::fromLatin1(devices[i]->udid);
    }
    // The device list is freed only after every UDID has been copied into a QString.
    idevice_device_list_extended_free(devices);
    // A UDID reported more than once would otherwise count as several phones and trigger the usage
    // error.
    udids.removeDuplicates();
    return udids;
}

QString chooseUdid(const CliInvocation &invocation)
{
    // An explicit UDID skips the device scan, so one phone can be named while several are
    // attached.
    if (invocation.argumentCount() > 0)
        return invocation.argument(0);
    const QStringList udids = attachedUdids();
    if (udids.isEmpty())
        throw CliError::failure(QStringLiteral("no iPhone is attached (is usbmuxd running and the phone unlocked?)"));
    // Several phones is a usage error, not a failure: the user must add the UDID argument, and the
    // message lists the candidates.
    if (udids.size() > 1)
        throw CliError::usage(QStringLiteral("several iPhones are attached; name one: ") + udids.join(QStringLiteral(", ")));
    return udids.first();
}

} // namespace

QString IphoneReadCommand::name() const
{
    return QStringLiteral("iphone-read");
}

QString IphoneReadCommand::headline() const
{
    return QStringLiteral("Read an iPhone attached by USB into its cache database.");
}

QString IphoneReadCommand::summary() const
{
    return QStringLiteral("Read the contacts of an iPhone attached by USB into its cache database, the one the\n"
                          "window shows (ios_cache/UDID in the data folder), or with --db into a new database file.\n"
                          "Without UDID the one attached iPhone is read.");
}

QList<CliArgument> IphoneReadCommand::arguments() const
{
    return {{QStringLiteral("UDID"), QStringLiteral("Identifier of the iPhone; optional when only one is attached."), true}};
}

QList<CliOption> IphoneReadCommand::options() const
{
    return {{kDb, QStringLiteral("PATH"), QStringLiteral("Write into this new database file; an existing file is never replaced.")}};
}

void IphoneReadCommand::execute(const CliInvocation &invocation, QTextStream &out)
{
    const QString udid = chooseUdid(invocation);
    // Applies to a given UDID and to a detected one alike, before the UDID is used to build a file
    // path.
    if (!isValidUdid(udid))
        throw CliError::usage(QStringLiteral("'%1' is not an iPhone identifier").arg(udid));

    QString path = iosCacheDbPath(udid);
    // By default the cache database may be replaced by the fresh read.
    StagedFile::Replace replace = StagedFile::Replace::Existing;
    if (const auto db = invocation.option(kDb)) {
        // Made absolute so the existence check, the reader and the printed path all refer to the
        // same file.
        path = QFileInfo(*db).absoluteFilePath();
        // QFileInfo::exists follows links and is false for a dangling symlink, so isSymLink is
        // checked as well to refuse any link at that path.
        if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
            throw CliError::failure(QStringLiteral("'%1' already exists; give the path of a new file").arg(path));
        replace = StagedFile::Replace::Never;
    }

    IOSCacheReader reader(udid);
    // The reader polls this function, so a caught signal stops the read at its next check.
    reader.setCanceled(interruption::requested);
    try {
        // The interrupted error is thrown inside the try, which is why CliError is caught and
        // rethrown below instead of being wrapped.
        if (reader.refresh(path, replace) == IOSCacheReader::Outcome::Canceled)
            throw CliError::interrupted(interruption::signalNumber(),
                                        QStringLiteral("reading interrupted, the last complete read is kept"));
    } catch (const CliError &) {
        // Lets the interrupted error out unchanged, ahead of the generic handler that would turn
        // it into a "cannot read" failure.
        throw;
    } catch (const std::exception &e) {
        throw CliError::failure(QStringLiteral("cannot read the iPhone %1: %2").arg(udid, QString::fromUtf8(e.what())));
    }

    // An iPhone that keeps its contacts in iCloud sends none over USB.
    const QString emptyNote = reader.contactCount() == 0
        ? QStringLiteral("The iPhone sent no contacts; its contacts are probably kept in iCloud.")
        : QString();
    if (invocation.json()) {
        // The note key is added only when zero contacts arrived.
        QJsonObject result{{QStringLiteral("udid"), udid},
                           {QStringLiteral("deviceName"), reader.deviceName()},
                           {QStringLiteral("contacts"), qint64(reader.contactCount())},
                           {QStringLiteral("path"), path}};
        if (!emptyNote.isEmpty())
            result.insert(QStringLiteral("note"), emptyNote);
        writeJson(out, result);
        return;
    }
    // arg(int) fills %1 first; the multi-string arg then fills %2, %3 and %4 in one pass, so a
    // device name containing "%3" is not substituted again.
    out << QStringLiteral("Read %1 contacts from '%2' (%3) into %4\n")
               .arg(reader.contactCount())
               .arg(reader.deviceName(), udid, path);
    if (!emptyNote.isEmpty())
        out << emptyNote << u'\n';
}
