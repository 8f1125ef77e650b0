/*
 * Reads a whole phone into the contact cache over the companion's line protocol. run() installs
 * the companion, starts the phone's sending service, connects a TCP socket and hands it to
 * receive(). receive() parses "$word:" lines inside one transaction with the cache's indexes
 * suspended. It stores each name record as a new contact and files the entities that follow under
 * it by the phone's contact key. Only "$bye:" restores the indexes and commits. refreshCache()
 * runs a reader against a staging database and keeps the result only when the read finished.
 */
#include "android/AndroidContactReader.h"

#include "android/AndroidContactsDb.h"
#include "android/AndroidRecordFormat.h"
#include "core/localdb/StagedFile.h"
#include "core/log/LogCategories.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTcpSocket>

#include <stdexcept>

namespace {

QString tr(const char *key)
{
    return QCoreApplication::translate("SyncRestoreThread", key);
}

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

// A thousand contacts must not queue a thousand repaints; the dialog gets a few a second.
constexpr qint64 kProgressEveryMs = 50;

} // namespace

AndroidContactReader::AndroidContactReader(AndroidContactsDb &cache, int port, Hooks hooks,
                                           simpleprotocol::Limits limits)
    : m_cache(cache)
    , m_port(port)
    , m_hooks(std::move(hooks))
    , m_limits(std::move(limits))
{
    // The protocol's reads check this same hook, so a cancel can also stop a blocking read;
    // receive() catches the TransferCanceled they throw.
    m_limits.canceled = m_hooks.canceled;
}

bool AndroidContactReader::canceled() const
{
    // An unset hook means the transfer is never canceled.
    return m_hooks.canceled && m_hooks.canceled();
}

void AndroidContactReader::report(const QString &status, qint64 done, qint64 total, const QString &text)
{
    if (m_hooks.progress)
        m_hooks.progress(status, done, total, text);
}

AndroidContactReader::Outcome AndroidContactReader::run()
{
    using namespace simpleprotocol;
    // Reset here so the accessors describe this run only, even when it fails before receive()
    // starts.
    m_total = 0;
    m_received = 0;
    const PAndroidConnector connector = m_cache.connector();
    if (!connector)
        raise(QStringLiteral("No connection to the phone."));

    // A total of 0 tells the dialog the count is still unknown.
    report(tr("IDS_SYNC_CHECK_APK"), 0, 0);
    connector->installCompanion();
    if (canceled())
        return Outcome::Canceled;

    report(tr("IDS_SYNC_START_SERVICE"), 0, 0);
    const QString host = connector->startBackup(m_port);
    QTcpSocket socket;
    // The buffer never needs more than one line; a peer that sends more without a line feed is
    // refused by the reader instead of filling memory.
    socket.setReadBufferSize(m_limits.maxLineBytes + 64 * 1024);
    socket.connectToHost(host, quint16(m_port));
    if (!socket.waitForConnected(companion::kConnectTimeoutMs)) {
        // The message names the host and port that failed, so the user can see where the
        // connection was attempted.
        raise(QCoreApplication::translate("QObject", "IDS_ANDROID_CONNECT_FAIL%0:%1")
                  .arg(host, QString::number(m_port)));
    }
    if (canceled())
        return Outcome::Canceled;

    report(tr("IDS_SYNC_BACKING"), 0, 0);
    return receive(socket);
}

AndroidContactReader::Outcome AndroidContactReader::receive(QIODevice &socket)
{
    using namespace simpleprotocol;
    m_total = 0;
    m_received = 0;
    const PageCacheLimit pageCache(m_cache);
    // Nothing is committed on cancel or exception, which is what keeps the header's promise that
    // the cache is left as it was.
    LocalDb::Transaction transaction(m_cache);
    try {
        // The suspended indexes are brought back only at "$bye:", just before the commit.
        const QStringList indexes = m_cache.suspendIndexes();
        QHash<qint64, qint64> contactIds; // phone's contact key -> local contact id
        QElapsedTimer sinceReport;
        sinceReport.start();
        const QString receiving = tr("IDS_RECEIVING_CONTACTS_FROM_ANDROID");
        const QString countText = tr("Contacts: %1/%2");
        QList<QByteArrayView> parts;
        bool countSeen = false;
        bool spoken = false; // a line of the protocol has come
        // An empty line is never the companion's; nor is a first line that is no "$word:".
        const auto readProtocolLine = [&] {
            QByteArray line = readLineBytes(socket, m_limits);
            // Later lines are no longer held to the "$word:" shape here; checkCommand alone judges
            // them.
            if (line.isEmpty() || (!spoken && (!line.startsWith('$') || !line.contains(':'))))
                raise(foreignPeerMessage());
            spoken = true;
            return checkCommand(std::move(line));
        };
        for (;;) {
            const QByteArray line = readProtocolLine();
            if (line.startsWith("$device:")) {
                // The offset 8 is the length of "$device:"; the rest is Base64 text.
                m_deviceName = fromBase64Text(QByteArrayView(line).sliced(8));
            } else if (line.startsWith("$version:")) {
                // A version of 1 or lower fails, and so does an unparsable one, since toInt then
                // gives 0.
                if (QByteArrayView(line).sliced(9).toInt() <= 1)
                    raise(tr("IDS_DAEMON_APK_OLDER_THAN_%1").arg(QString::fromUtf16(companion::kVersion)));
            } else if (line.startsWith("$count:")) {
                // A negative count is clamped: "$count:-5" gives 0.
                m_total = std::max<qint64>(0, QByteArrayView(line).sliced(7).toLongLong());
                countSeen = true;
            } else if (line.startsWith("$batch:")) {
                for (;;) {
                    const QByteArray record = readProtocolLine();
                    if (record.startsWith("$end:")) {
                        // Each "$end:" is answered with "$batch:" before the next line is read.
                        writeCommand(socket, u"$batch:", u"", true, m_limits);
                        break;
                    }
                    // Lines other than "$ent:" inside a batch are ignored.
                    if (!record.startsWith("$ent:"))
                        continue;
                    androidrecord::splitFields(QByteArrayView(record).sliced(5), parts);
                    int typeCode = 0;
                    qint64 contactKey = 0;
                    if (!androidrecord::parseEntityId(parts.first(), &typeCode, &contactKey))
                        raise(QStringLiteral("Invalid:%1").arg(QString::fromLatin1(record.left(200))));
                    const std::optional<pim::EntityType> type = pim::entityTypeOf(typeCode);
                    const QString srcId = QString::fromLatin1(parts.first());
                    Entity entity(0, srcId);
                    if (type)
                        androidrecord::decodeEntity(parts, *type, entity);
                    // Only name records create contacts and advance m_received. With "$count:3"
                    // announced, a fourth name aborts the whole read.
                    if (type == pim::ENTITY_NAME) {
                        // A phone that goes past its own count would fill the disk for ever.
                        if (countSeen && m_received >= m_total)
                            raise(QStringLiteral("The phone sent more contacts than the %1 it announced; "
                                                 "nothing of this reading was kept.")
                                      .arg(m_total));
                        Contact contact(0, srcId, formatFullName(entity));
                        m_cache.insertContact(contact);
                        // A repeated contact key replaces the mapping, so the entities that follow
                        // go to the newer contact.
                        contactIds.insert(contactKey, contact.id());
                        ++m_received;
                        // The last announced contact is always reported, whatever the timer says.
                        if (sinceReport.elapsed() >= kProgressEveryMs || m_received == m_total) {
                            report(receiving, m_received, m_total, countText.arg(m_received).arg(m_total));
                            sinceReport.restart();
                        }
                    } else if (type == pim::ENTITY_GROUP && !entity.text(pim::group::Name).isEmpty()) {
                        // The phone's row id is replaced by the local group found or made under
                        // that name. A group with an empty name keeps its value.
                        entity.setValue(pim::group::RowId, m_cache.ensureGroup(entity.text(pim::group::Name)));
                    }
                    // The name entity itself also reaches this point and is stored under the
                    // contact just created.
                    const qint64 contactId = contactIds.value(contactKey, 0);
                    if (contactId == 0) {
                        // No contact to file it under: a row of contact 0 would only be dead
                        // weight in the cache, never shown and never sent back.
                        qCDebug(lcAndroid, "Android Sync, entity before its name, skipped: %s", parts.first().toByteArray().constData());
                        continue;
                    }
                    // A code this program does not know fails the read, as the store refuses it.
                    m_cache.insertEntity(contactId, LocalDb::storableType(typeCode), entity);
                }
            } else if (line.startsWith("$bye:")) {
                // "$bye:" is the only way to Done. Unknown top-level commands are skipped by the
                // loop.
                m_cache.restoreIndexes(indexes);
                transaction.commit();
                socket.close();
                return Outcome::Done;
            }
        }
    } catch (const TransferCanceled &) {
        // Only cancellation is caught here. Any other exception reaches the caller with the
        // transaction uncommitted.
        qCDebug(lcAndroid, "Sync from Android, User canceled.");
        return Outcome::Canceled;
    }
}

AndroidContactReader::Refreshed AndroidContactReader::refreshCache(const QString &cachePath,
                                                                   const PAndroidConnector &connector, int port,
                                                                   Hooks hooks, simpleprotocol::Limits limits)
{
    Refreshed result;
    // The callback's return value says whether the staging file replaces the cache. result keeps
    // its defaults (Canceled, zero counts) until the reader has run.
    refreshCacheFile(cachePath, [&](const QString &staging) {
        AndroidContactsDb db(staging, connector);
        db.create();
        AndroidContactReader reader(db, port, std::move(hooks), std::move(limits));
        result.outcome = reader.run();
        result.deviceName = reader.deviceName();
        result.total = reader.total();
        result.received = reader.received();
        db.close();
        return result.outcome == Outcome::Done;
    });
    return result;
}
