#include "core/localdb/ContactCopy.h"

#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"

QHash<qint64, QString> groupNamesById(LocalDb &db)
{
    QHash<qint64, QString> names;
    for (const ContactGroup &group : db.listGroups())
        names.insert(group.id(), group.name());
    return names;
}

Contact prepareForCopy(Contact contact, const QHash<qint64, QString> &sourceGroups)
{
    // Row ids belong to the source file; in the destination they would name unrelated rows.
    contact.setId(0);
    for (QList<Entity> &list : contact.entities()) {
        for (Entity &entity : list)
            entity.setId(0);
    }
    QList<Entity> memberships;
    for (Entity membership : contact.entities().value(pim::ENTITY_GROUP)) {
        bool isId = false;
        const qint64 groupId = membership.text(pim::group::RowId).toLongLong(&isId);
        // The destination finds or makes its group by name; the source's group id means nothing there.
        membership.removeValue(pim::group::RowId);
        if (isId) {
            // A membership of a deleted group is no membership any more: do not bring the group back.
            const auto group = sourceGroups.constFind(groupId);
            if (group == sourceGroups.cend())
                continue;
            membership.setValue(pim::group::Name, *group);
        } else if (membership.text(pim::group::Name).isEmpty()) {
            continue;
        }
        memberships.append(membership);
    }
    if (memberships.isEmpty())
        contact.entities().remove(pim::ENTITY_GROUP);
    else
        contact.entities()[pim::ENTITY_GROUP] = memberships;
    return contact;
}

ContactCopier::Result ContactCopier::run(const QList<Contact> &contacts, const QHash<qint64, QString> &sourceGroups,
                                         LocalDb &target, const Progress &progress)
{
    Result result;
    const qsizetype total = contacts.size();
    LocalDb::Transaction transaction(target);
    for (const Contact &contact : contacts) {
        if (progress && !progress(result.copied + 1, total)) {
            result.canceled = true;
            break;
        }
        const bool merged = target.saveContacts(prepareForCopy(contact, sourceGroups)).merged;
        ++result.copied;
        if (merged)
            ++result.merged;
    }
    transaction.commit(); // a stop keeps what was stored before it
    return result;
}
