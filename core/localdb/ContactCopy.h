#pragma once

#include "core/model/Contact.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LocalDb;

// The database's groups, id -> name.
[[nodiscard]] QHash<qint64, QString> groupNamesById(LocalDb &db);

// A contact of a source database made fit to be saved into another database (or sent to a
// phone): no row ids, group memberships by name.
[[nodiscard]] Contact prepareForCopy(Contact contact, const QHash<qint64, QString> &sourceGroups);

// Copies contacts of one database (or phone) into another with the merged save, in one
// transaction: the loop of the command line's copy and of the window's backup.
class ContactCopier final
{
public:
    // Called before each contact with its 1-based number; false stops the copy.
    using Progress = std::function<bool(qsizetype current, qsizetype total)>;

    struct Result
    {
        qsizetype copied = 0; // stored, new or merged
        qsizetype merged = 0; // of those, merged into a stored contact of the same name
        bool canceled = false;
    };

    // `sourceGroups` names the groups the contacts' memberships point to (groupNamesById of the
    // source). A stop keeps what was copied before it. An error rolls the whole copy back and
    // is rethrown.
    static Result run(const QList<Contact> &contacts, const QHash<qint64, QString> &sourceGroups, LocalDb &target,
                      const Progress &progress = {});
    // The contacts of `source` (of one group when `groupId` is not 0), in the order of its search,
    // read a few hundred at a time by a thread of its own ("contact-reader") while the batch
    // before is saved: a large book is never held whole. `source` must stay unused by others
    // while this runs. A read error, raised once the contacts read before it are saved, rolls the
    // whole copy back like any other.
    static Result run(LocalDb &source, qint64 groupId, LocalDb &target, const Progress &progress = {});

private:
    // `contactAt(i)` for i in 0..total-1; nothing for a contact that has gone meanwhile.
    static Result copy(qsizetype total, const std::function<std::optional<Contact>(qsizetype)> &contactAt,
                       const QHash<qint64, QString> &sourceGroups, LocalDb &target, const Progress &progress);
};
