#include "android/AndroidChangeSender.h"

#include "android/AndroidBatchWriter.h"
#include "android/AndroidContactsDb.h"
#include "android/AndroidRecordFormat.h"
#include "core/model/EntityType.h"

#include <QCoreApplication>
#include <QTcpSocket>

#include <stdexcept>

namespace {

QString tr(const char *key)
{
    return QCoreApplication::translate("AndroidSendChangesThread", key);
}

[[noreturn]] void raise(const QString &message)
{
    throw std::runtime_error(message.toUtf8().toStdString());
}

struct ContactKeys
{
    qint64 key = 0;
    qint64 key2 = 0;
};

// The contact's numbers on the phone, from its own identifier or its name's.
bool phoneKeys(const Contact &contact, ContactKeys &keys)
{
    if (androidrecord::parseEntityId(contact.srcId(), nullptr, &keys.key, &keys.key2))
        return true;
    const QList<Entity> &names = contact.entities(pim::ENTITY_NAME);
    return !names.isEmpty() && androidrecord::parseEntityId(names.first().srcId(), nullptr, &keys.key, &keys.key2);
}

// The entity's identifier when it names a record of this contact on the phone; empty otherwise.
QString phoneIdOf(pim::EntityType type, const ContactKeys &keys, const Entity &entity)
{
    int idType = 0;
    qint64 key = 0;
    qint64 key2 = 0;
    if (androidrecord::parseEntityId(entity.srcId(), &idType, &key, &key2) && idType == pim::code(type) && key == keys.key
        && key2 == keys.key2) {
        return entity.srcId();
    }
    return {};
}

// The record of an entity for this contact: its phone identifier when it has one, else a new one.
QString recordOf(pim::EntityType type, const ContactKeys &keys, Entity entity)
{
    entity.setSrcId(phoneIdOf(type, keys, entity));
    return androidrecord::encodeEntity(type, keys.key, keys.key2, entity);
}

} // namespace

AndroidChangeSender::AndroidChangeSender(AndroidContactsDb &cache, int port, Hooks hooks, simpleprotocol::Limits limits)
    : m_cache(cache)
    , m_port(port)
    , m_hooks(std::move(hooks))
    , m_limits(std::move(limits))
{
    m_limits.canceled = m_hooks.canceled;
}

bool AndroidChangeSender::canceled() const
{
    return m_hooks.canceled && m_hooks.canceled();
}

void AndroidChangeSender::report(const QString &status, int percent)
{
    if (m_hooks.progress)
        m_hooks.progress(status, percent, QString());
}

template <typename Conversation>
AndroidChangeSender::Outcome AndroidChangeSender::converse(Conversation &&conversation)
{
    const PAndroidConnector connector = m_cache.connector();
    if (!connector)
        raise(QStringLiteral("No connection to the phone."));
    report(tr("IDS_SYNC_START_SERVICE"), 0);
    try {
        QTcpSocket socket;
        socket.setReadBufferSize(m_limits.maxLineBytes + 64 * 1024);
        androidwrite::connectReceiver(socket, *connector, m_port);
        if (canceled())
            return Outcome::Canceled;
        androidwrite::BatchWriter batch(socket, m_limits);
        conversation(batch);
        socket.disconnectFromHost();
    } catch (const simpleprotocol::TransferCanceled &) {
        return Outcome::Canceled;
    }
    return Outcome::Done;
}

AndroidChangeSender::Outcome AndroidChangeSender::sendChanges(const Contact &contact, const EntityChangeList &changes)
{
    ContactKeys keys;
    const bool known = phoneKeys(contact, keys);
    const QList<Entity> &names = contact.entities(pim::ENTITY_NAME);
    if (!known && (names.isEmpty() || names.first().id() == 0)) {
        // The phone makes a contact from a name record; without one there is nothing to attach
        // the changes to.
        raise(QStringLiteral("\"%1\" has no name, so it cannot be created on the phone.").arg(contact.fullName()));
    }
    return converse([&](androidwrite::BatchWriter &batch) {
        report(tr("IDS_SENGING_CHANGES_TO_DEVICE"), 99);
        qint64 createdName = 0;
        if (!known) {
            Entity name = names.first();
            name.setSrcId(QString());
            batch.begin();
            batch.entity(androidrecord::encodeEntity(pim::ENTITY_NAME, contact.id(), contact.id(), name), contact.id(),
                         name.id());
            const QList<androidwrite::Mapping> mappings = batch.end();
            const QString &newId = mappings.first().newId; // end() guarantees the name was mapped
            m_cache.updateContactSrcId(contact.id(), newId);
            m_cache.updateEntitySrcId(name.id(), newId);
            androidrecord::parseEntityId(newId, nullptr, &keys.key, &keys.key2);
            createdName = name.id();
        }
        if (canceled())
            throw simpleprotocol::TransferCanceled();

        batch.begin();
        for (const EntityChange &change : changes) {
            const pim::EntityType type = change.type;
            if (type == pim::ENTITY_NAME && (change.action == ACTION_ADDED || change.entity.id() == createdName))
                continue; // the phone has it from the name record
            switch (change.action) {
            case ACTION_ADDED:
            case ACTION_UPDATED:
                if (change.entity.id() == 0)
                    raise(QStringLiteral("A change of \"%1\" was not stored first.").arg(contact.fullName()));
                batch.entity(recordOf(type, keys, change.entity), contact.id(), change.entity.id());
                break;
            case ACTION_DELETED: {
                // Only what the phone has can be deleted there; and "$del:" of a name removes
                // the whole contact, which an edit never means.
                const QString id = phoneIdOf(type, keys, change.entity);
                if (type != pim::ENTITY_NAME && !id.isEmpty())
                    batch.command(u"$del:", id);
                break;
            }
            }
        }
        for (const androidwrite::Mapping &mapping : batch.end())
            m_cache.updateEntitySrcId(mapping.entityId, mapping.newId);
    });
}

AndroidChangeSender::Outcome AndroidChangeSender::deleteContacts(const QList<Contact> &contacts)
{
    return converse([&](androidwrite::BatchWriter &batch) {
        report(tr("IDS_SENGING_CHANGES_TO_DEVICE"), 99);
        batch.begin();
        for (const Contact &contact : contacts) {
            const QList<Entity> &names = contact.entities(pim::ENTITY_NAME);
            int type = 0;
            // A contact the phone never had has nothing to delete there.
            if (!names.isEmpty() && androidrecord::parseEntityId(names.first().srcId(), &type) && type == pim::code(pim::ENTITY_NAME))
                batch.command(u"$del:", names.first().srcId());
        }
        // The phone confirms the batch like any other; a phone that fails must not pass for done.
        (void)batch.end();
    });
}

AndroidChangeSender::Outcome AndroidChangeSender::sendGroups(const QList<Contact> &contacts)
{
    return converse([&](androidwrite::BatchWriter &batch) {
        report(tr("IDS_SENGING_CHANGES_TO_DEVICE"), 99);
        batch.begin();
        for (const Contact &contact : contacts) {
            ContactKeys keys;
            if (!phoneKeys(contact, keys))
                continue;
            // Out of every group first: a contact belongs to one group at a time, and the
            // membership it had must not stay beside the new one.
            batch.command(u"$ungroup:", QString::number(keys.key));
            const QList<Entity> &groups = contact.entities(pim::ENTITY_GROUP);
            if (!groups.isEmpty()) {
                Entity membership = groups.first();
                if (membership.id() == 0)
                    raise(QStringLiteral("The group of \"%1\" was not stored first.").arg(contact.fullName()));
                membership.setSrcId(QString()); // the old membership is gone with "$ungroup:"
                batch.entity(androidrecord::encodeEntity(pim::ENTITY_GROUP, keys.key, keys.key2, membership),
                             contact.id(), membership.id());
            }
        }
        for (const androidwrite::Mapping &mapping : batch.end())
            m_cache.updateEntitySrcId(mapping.entityId, mapping.newId);
    });
}
