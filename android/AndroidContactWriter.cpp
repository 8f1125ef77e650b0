#include "android/AndroidContactWriter.h"

#include "android/AndroidBatchWriter.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidRecordFormat.h"
#include "core/model/EntityType.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTcpSocket>

#include <stdexcept>

namespace {

QString tr(const char *key)
{
    return QCoreApplication::translate("SyncBackupThread", key);
}

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

// The dialog gets a few updates a second, not one per contact.
constexpr qint64 kProgressEveryMs = 50;

// The values of an entity, condensed: what a transfer compares to tell an entity the merge
// really changed from one it only rewrote with the same values (a group membership whose row id
// came from another database, a person listed twice whose second entry is undone by the first).
QByteArray digest(const Entity &entity)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int column = 1; column <= Entity::ColumnCount; ++column) {
        const QVariant value = entity.value(column);
        if (!value.isValid())
            continue;
        hash.addData(QByteArray::number(column));
        hash.addData(value.typeId() == QMetaType::QByteArray ? QByteArray("b") : QByteArray("t"));
        hash.addData(value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result();
}

// The contact with every value the phone keeps in the form a reading of the phone gives it (an
// event's date as a date-time, a label word's code, a formatted address...). The cache mirrors
// the phone, so the merge must compare like with like: a birthday stored as a plain date would
// otherwise count as new on every transfer and reach the phone once more each time. Values the
// phone does not keep are dropped: the next reading of the phone would drop them from the cache
// anyway, and until then they would make the same entity differ from the phone's.
Contact asThePhoneHoldsIt(Contact contact)
{
    for (auto it = contact.entities().begin(); it != contact.entities().end(); ++it) {
        for (Entity &entity : it.value())
            entity = androidrecord::phoneForm(it.key(), entity);
    }
    return contact;
}

void appendOnce(QList<qint64> &ids, qint64 id)
{
    if (!ids.contains(id))
        ids.append(id);
}

// The identifier an entity goes under: the one it has when that names a record of this very
// contact on this phone; anything else would name another record, so the entity goes as a new
// one, under its local id.
QByteArray idOnPhone(pim::EntityType type, qint64 key, qint64 key2, QByteArrayView srcId, qint64 entityId)
{
    int idType = 0;
    qint64 idKey = 0;
    qint64 idKey2 = 0;
    if (androidrecord::parseEntityId(srcId, &idType, &idKey, &idKey2) && idType == pim::code(type) && idKey == key
        && idKey2 == key2)
        return srcId.toByteArray();
    return androidrecord::newEntityId(type, key, key2, entityId);
}

} // namespace

// What the merge phase leaves for the send phase. Stored entities are held as ids and read back
// from the cache when their batch is sent: the last value the merge wrote is what goes, and
// photos are not held for the whole run. A new contact's other entities are held as they are
// until the phone has named them.
struct AndroidContactWriter::Pending
{
    // Contacts the phone does not know yet, in merge order, each with its name record: names
    // are never merged, so the record made now is the one to send, and it is smaller than the
    // entity it comes from.
    struct NewContact
    {
        qint64 contactId = 0;
        qint64 nameId = 0;
        QByteArray record;
    };
    QList<NewContact> toCreate;
    QSet<qint64> creating;
    // Contact id -> entity type -> entity ids, names excluded (they go in the name pass).
    QMap<qint64, QMap<pim::EntityType, QList<qint64>>> written;
    // Contact id -> identifier of its name entity on the phone.
    QHash<qint64, QString> phoneIds;
    // Entity id -> digest of its values before this run, for the phone's entities it rewrote.
    QHash<qint64, QByteArray> before;
    // New contacts' entities the merge left unstored (all but names and photos), by contact:
    // stored with the identifiers the phone gives them, so each of these rows is written once
    // instead of being stored, read back and rewritten. Photos are stored at once: they are too
    // large to hold.
    QHash<qint64, EntityMap> held;
    QList<qint64> heldOrder; // oldest first
    qsizetype heldStart = 0; // heldOrder before this is stored already
};

AndroidContactWriter::Source AndroidContactWriter::listSource(QList<Contact> contacts)
{
    Source source;
    source.count = contacts.size();
    source.contactAt = [contacts = std::move(contacts)](qsizetype index) { return contacts.at(index); };
    return source;
}

AndroidContactWriter::AndroidContactWriter(AndroidContactsDb &cache, int port, Hooks hooks,
                                           simpleprotocol::Limits limits)
    : m_cache(cache)
    , m_port(port)
    , m_hooks(std::move(hooks))
    , m_limits(std::move(limits))
{
    m_limits.canceled = m_hooks.canceled;
}

bool AndroidContactWriter::canceled() const
{
    return m_hooks.canceled && m_hooks.canceled();
}

void AndroidContactWriter::report(const QString &status, int percent, const QString &text)
{
    if (m_hooks.progress)
        m_hooks.progress(status, percent, text);
}

QString AndroidContactWriter::successText() const
{
    const qsizetype transferred = m_plan.processed - m_plan.merged;
    if (m_plan.merged > 0)
        return tr("IDS_SUC_TRANSFER_%1_CONTACTS_TO_ANDROID_%2_MERGED").arg(transferred).arg(m_plan.merged);
    return tr("IDS_SUC_TRANSFER_%1_CONTACTS_TO_ANDROID").arg(m_plan.processed);
}

AndroidContactWriter::Outcome AndroidContactWriter::run(const Source &source)
{
    m_plan = {};
    try {
        LocalDb::Transaction transaction(m_cache); // rolled back unless committed below
        // Into a cache this run may double (a first transfer above all), the indexes the merge
        // does not read cost more kept up row by row than built again once at the end. A
        // rollback brings them back as they were.
        QStringList suspended;
        if (source.count >= m_cache.contactCount())
            suspended = m_cache.suspendIndexesForMerge();
        Pending pending;
        if (!merge(source, pending))
            return Outcome::Canceled;
        if (m_plan.sendsAnything()) {
            if (canceled())
                return Outcome::Canceled;
            send(pending);
        }
        m_cache.restoreIndexes(suspended);
        transaction.commit();
        return Outcome::Done;
    } catch (const simpleprotocol::TransferCanceled &) {
        return Outcome::Canceled;
    }
}

AndroidContactWriter::Outcome AndroidContactWriter::dryRun(const Source &source)
{
    m_plan = {};
    const LocalDb::Transaction transaction(m_cache); // never committed: the merge is only counted
    Pending pending;
    return merge(source, pending) ? Outcome::Done : Outcome::Canceled;
}

void AndroidContactWriter::storeHeld(Pending &pending, qint64 contactId)
{
    const auto held = pending.held.find(contactId);
    if (held == pending.held.end())
        return;
    for (auto type = held->begin(); type != held->end(); ++type) {
        for (Entity &entity : *type) {
            m_cache.insertEntity(contactId, type.key(), entity);
            appendOnce(pending.written[contactId][type.key()], entity.id());
        }
    }
    pending.held.erase(held);
}

bool AndroidContactWriter::merge(const Source &source, Pending &pending)
{
    LocalDb::Deferral deferral;
    deferral.defers = [](pim::EntityType type) { return type != pim::ENTITY_PHOTO; };
    // A contact listed twice: the second merges into all of the first.
    deferral.beforeMergingInto = [this, &pending](qint64 contactId) { storeHeld(pending, contactId); };
    const QString merging = tr("IDS_MERGING_CONTACTS");
    const QString countText = tr("Contacts:%1/%2");
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (qsizetype index = 0; index < source.count; ++index) {
        if (canceled())
            return false;
        const Contact incoming = asThePhoneHoldsIt(source.contactAt(index));
        if (incoming.entities(pim::ENTITY_NAME).isEmpty() && incoming.fullName().trimmed().isEmpty()) {
            // Nothing to call it by: the phone cannot create it, and the cache must not hold
            // what the phone does not.
            ++m_plan.notTransferred;
            continue;
        }
        ++m_plan.processed;
        if (sinceReport.elapsed() >= kProgressEveryMs || index + 1 == source.count) {
            report(merging, int(qint64(index + 1) * 33 / source.count), countText.arg(index + 1).arg(source.count));
            sinceReport.restart();
        }

        Contact before;
        LocalDb::SaveResult saved = m_cache.saveContacts(incoming, &before, &deferral);
        const Contact &stored = saved.stored;
        const EntityMap &written = saved.written;
        if (saved.merged)
            ++m_plan.merged;

        Entity name;
        if (const QList<Entity> &names = stored.entities(pim::ENTITY_NAME); !names.isEmpty()) {
            name = names.first();
        } else {
            // A contact known only by its full name: the phone creates contacts from a name
            // record, so it gets one.
            name.setValue(pim::name::Display, stored.fullName());
            name.setValue(pim::name::First, stored.fullName());
            m_cache.insertEntity(stored.id(), pim::ENTITY_NAME, name);
        }

        int type = 0;
        const bool known = androidrecord::parseEntityId(name.srcId(), &type) && type == pim::code(pim::ENTITY_NAME);
        if (known) {
            pending.phoneIds.insert(stored.id(), name.srcId());
            for (auto it = written.cbegin(); it != written.cend(); ++it) {
                if (it.key() == pim::ENTITY_NAME)
                    continue;
                for (const Entity &entity : it.value()) {
                    if (!pending.before.contains(entity.id())) {
                        const QList<Entity> &old = before.entities(it.key());
                        const auto found = std::find_if(old.cbegin(), old.cend(),
                                                        [&entity](const Entity &e) { return e.id() == entity.id(); });
                        if (found != old.cend())
                            pending.before.insert(entity.id(), digest(*found));
                    }
                    appendOnce(pending.written[stored.id()][it.key()], entity.id());
                }
            }
        } else {
            // Not on the phone yet (new, or cached without ever being sent): the name first,
            // then everything the contact holds, not only what this merge wrote.
            if (!pending.creating.contains(stored.id())) {
                pending.creating.insert(stored.id());
                Entity unknown = name;
                unknown.setSrcId(QString()); // whatever it held, it names nothing on this phone
                pending.toCreate.append({stored.id(), name.id(),
                                         androidrecord::encodeEntityBytes(pim::ENTITY_NAME, stored.id(), stored.id(), unknown)});
            }
            for (auto it = stored.entities().cbegin(); it != stored.entities().cend(); ++it) {
                if (it.key() == pim::ENTITY_NAME)
                    continue;
                for (const Entity &entity : it.value())
                    appendOnce(pending.written[stored.id()][it.key()], entity.id());
            }
            if (!saved.deferred.isEmpty()) {
                pending.held.insert(stored.id(), std::move(saved.deferred));
                pending.heldOrder.append(stored.id());
                while (pending.held.size() > std::max<qsizetype>(m_heldLimit, 0))
                    storeHeld(pending, pending.heldOrder.at(pending.heldStart++));
            }
        }
    }

    // What the merge rewrote to the values it had before the run is not news to the phone.
    for (auto contact = pending.written.begin(); contact != pending.written.end();) {
        if (!pending.creating.contains(contact.key())) {
            const Contact current = m_cache.loadContact(contact.key());
            for (auto type = contact->begin(); type != contact->end();) {
                const QList<Entity> &stored = current.entities(type.key());
                type->removeIf([&](qint64 id) {
                    const auto old = pending.before.constFind(id);
                    if (old == pending.before.cend())
                        return false;
                    const auto now = std::find_if(stored.cbegin(), stored.cend(), [id](const Entity &e) { return e.id() == id; });
                    return now != stored.cend() && digest(*now) == *old;
                });
                type = type->isEmpty() ? contact->erase(type) : std::next(type);
            }
        }
        contact = contact->isEmpty() ? pending.written.erase(contact) : std::next(contact);
    }
    pending.before.clear();

    m_plan.newContacts = pending.toCreate.size();
    if (!pending.toCreate.isEmpty())
        m_plan.entitiesPerType[pim::ENTITY_NAME] = pending.toCreate.size();
    for (auto contact = pending.written.cbegin(); contact != pending.written.cend(); ++contact) {
        if (!pending.creating.contains(contact.key()))
            ++m_plan.changedContacts;
        for (auto type = contact->cbegin(); type != contact->cend(); ++type)
            m_plan.entitiesPerType[type.key()] += type->size();
    }
    for (const EntityMap &held : std::as_const(pending.held)) {
        for (auto type = held.cbegin(); type != held.cend(); ++type)
            m_plan.entitiesPerType[type.key()] += type->size();
    }
    return true;
}

void AndroidContactWriter::send(Pending &pending)
{
    const PAndroidConnector connector = m_cache.connector();
    if (!connector)
        raise(QStringLiteral("No connection to the phone."));
    report(tr("IDS_SYNC_START_SERVICE"), 0);
    QTcpSocket socket;
    // Answers are single lines; a peer that sends more without a line feed is refused.
    socket.setReadBufferSize(m_limits.maxLineBytes + 64 * 1024);
    androidwrite::connectReceiver(socket, *connector, m_port);
    androidwrite::BatchWriter batch(socket, m_limits);
    const QString sending = tr("IDS_SEND_CHANGES_TO_ANDROID");

    // Name pass: the phone creates each new contact from its name and answers with the name's
    // identifier, whose contact numbers the contact's other entities then use.
    const qsizetype createCount = pending.toCreate.size();
    for (qsizetype start = 0; start < createCount; start += kBatchContacts) {
        if (canceled())
            throw simpleprotocol::TransferCanceled();
        batch.begin();
        const qsizetype end = std::min(start + kBatchContacts, createCount);
        for (qsizetype i = start; i < end; ++i) {
            const Pending::NewContact &created = pending.toCreate.at(i);
            batch.entity(created.record, created.contactId, created.nameId);
        }
        LocalDb::SrcIds contactSrcIds;
        LocalDb::SrcIds nameSrcIds;
        for (const androidwrite::Mapping &mapping : batch.end()) {
            contactSrcIds.append({mapping.contactId, mapping.newId});
            nameSrcIds.append({mapping.entityId, mapping.newId});
            pending.phoneIds.insert(mapping.contactId, mapping.newId);
        }
        m_cache.updateContactSrcIds(contactSrcIds);
        m_cache.updateEntitySrcIds(nameSrcIds);
        report(sending, int(qint64(end) * 33 / createCount + 33));
    }

    // Entity pass, in ascending contact id. Each batch's stored entities are read with one
    // query and made into records straight from their rows; held ones are stored once the phone
    // has answered, under ids given them now.
    QList<qint64> contactIds = pending.written.keys();
    for (auto held = pending.held.cbegin(); held != pending.held.cend(); ++held) {
        if (!pending.written.contains(held.key()))
            contactIds.append(held.key());
    }
    std::sort(contactIds.begin(), contactIds.end());
    const qsizetype count = contactIds.size();
    // The id the next held entity is stored under. Only this pass inserts rows from here on, and
    // in the order of these ids, so one query serves the whole pass.
    qint64 nextId = pending.held.isEmpty() ? 0 : m_cache.nextEntityId();
    for (qsizetype start = 0; start < count; start += kBatchContacts) {
        if (canceled())
            throw simpleprotocol::TransferCanceled();
        batch.begin();
        const qsizetype end = std::min(start + kBatchContacts, count);
        struct Item
        {
            qint64 contactId;
            pim::EntityType type;
            qint64 entityId;
            qint64 key; // the contact's numbers on the phone
            qint64 key2;
            Entity *held; // null for a stored entity
        };
        QList<Item> items;
        QList<qint64> storedIds;
        QHash<qint64, qsizetype> itemOf;
        for (qsizetype i = start; i < end; ++i) {
            const qint64 contactId = contactIds.at(i);
            qint64 key = 0;
            qint64 key2 = 0;
            if (!androidrecord::parseEntityId(pending.phoneIds.value(contactId), nullptr, &key, &key2))
                raise(QStringLiteral("Contact %1 has no identifier on the phone.").arg(contactId));
            const auto written = pending.written.constFind(contactId);
            const auto held = pending.held.find(contactId);
            const auto *writtenTypes = written == pending.written.cend() ? nullptr : &*written;
            EntityMap *heldTypes = held == pending.held.end() ? nullptr : &*held;
            for (const pim::EntityType type : pim::allEntityTypes) {
                if (writtenTypes) {
                    for (const qint64 entityId : writtenTypes->value(type)) {
                        itemOf.insert(entityId, items.size());
                        items.append({contactId, type, entityId, key, key2, nullptr});
                        storedIds.append(entityId);
                    }
                }
                const auto entities = heldTypes ? heldTypes->find(type) : EntityMap::iterator();
                if (heldTypes && entities != heldTypes->end()) {
                    for (Entity &entity : *entities) {
                        entity.setId(nextId++);
                        itemOf.insert(entity.id(), items.size());
                        items.append({contactId, type, entity.id(), key, key2, &entity});
                    }
                }
            }
        }
        QHash<qint64, QByteArray> records;
        records.reserve(items.size());
        m_cache.forEachEntityRow(storedIds, [&](const LocalDb::EntityRow &row) {
            const auto found = itemOf.constFind(row.id());
            if (found == itemOf.cend())
                return;
            const Item &item = items.at(*found);
            if (item.held || row.contactId() != item.contactId || row.typeCode() != pim::code(item.type))
                return;
            records.insert(row.id(), androidrecord::encodeStoredEntity(
                                         item.type, idOnPhone(item.type, item.key, item.key2, row.srcId(), row.id()), row));
        });
        for (const Item &item : std::as_const(items)) {
            if (item.held) {
                Entity &entity = *item.held;
                entity.setSrcId(QString::fromLatin1(
                    idOnPhone(item.type, item.key, item.key2, entity.srcId().toLatin1(), entity.id())));
                batch.entity(androidrecord::encodeEntityBytes(item.type, item.key, item.key2, entity), item.contactId,
                             item.entityId);
            } else if (auto record = records.find(item.entityId); record != records.end()) {
                batch.entity(*record, item.contactId, item.entityId);
            }
        }
        LocalDb::SrcIds entitySrcIds;
        for (const androidwrite::Mapping &mapping : batch.end()) {
            const auto found = itemOf.constFind(mapping.entityId);
            if (found != itemOf.cend() && items.at(*found).held)
                items.at(*found).held->setSrcId(mapping.newId);
            else
                entitySrcIds.append({mapping.entityId, mapping.newId});
        }
        // In the order their ids were given, so each goes at the end of the table.
        for (const Item &item : std::as_const(items)) {
            if (item.held)
                m_cache.insertEntityWithId(item.contactId, item.type, *item.held);
        }
        m_cache.updateEntitySrcIds(entitySrcIds);
        for (qsizetype i = start; i < end; ++i)
            pending.held.remove(contactIds.at(i));
        report(sending, int(qint64(end) * 33 / count + 67));
    }
    socket.disconnectFromHost();
}
