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
    return copy(
        contacts.size(), [&contacts](qsizetype i) { return std::optional<Contact>(contacts.at(i)); }, sourceGroups,
        target, progress);
}

ContactCopier::Result ContactCopier::run(LocalDb &source, qint64 groupId, LocalDb &target, const Progress &progress)
{
    const QHash<qint64, QString> sourceGroups = groupNamesById(source);
    // Into itself: every contact is read before the first save can change it.
    if (&source == &target)
        return run(source.searchContacts(groupId, QString()), sourceGroups, target, progress);
    const QList<qint64> ids = source.searchContactIds(groupId, QString());
    // A few hundred at a time: one query each, and memory that does not grow with the book.
    constexpr qsizetype kBatch = 256;
    QList<Contact> batch;
    qsizetype batchStart = 0;
    const auto contactAt = [&](qsizetype i) -> std::optional<Contact> {
        if (i < batchStart || i >= batchStart + batch.size()) {
            batchStart = i;
            batch = source.loadContactSlots(ids.mid(i, kBatch));
        }
        Contact contact = std::move(batch[i - batchStart]);
        if (contact.id() == 0)
            return std::nullopt; // deleted since the ids were read
        return contact;
    };
    return copy(ids.size(), contactAt, sourceGroups, target, progress);
}

ContactCopier::Result ContactCopier::copy(qsizetype total,
                                          const std::function<std::optional<Contact>(qsizetype)> &contactAt,
                                          const QHash<qint64, QString> &sourceGroups, LocalDb &target,
                                          const Progress &progress)
{
    Result result;
    LocalDb::Transaction transaction(target);
    for (qsizetype i = 0; i < total; ++i) {
        if (progress && !progress(i + 1, total)) {
            result.canceled = true;
            break;
        }
        std::optional<Contact> contact = contactAt(i);
        if (!contact)
            continue;
        const bool merged = target.saveContacts(prepareForCopy(std::move(*contact), sourceGroups)).merged;
        ++result.copied;
        if (merged)
            ++result.merged;
    }
    transaction.commit(); // a stop keeps what was stored before it
    return result;
}
