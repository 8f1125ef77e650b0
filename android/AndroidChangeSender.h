#pragma once

#include "android/SimpleProtocol.h"
#include "core/model/Contact.h"
#include "core/model/EntityChange.h"

#include <QList>
#include <QString>

#include <functional>

class AndroidContactsDb;

// Carries one change, already made in the phone's contact cache, to the phone: the edit of one
// contact, the deletion of contacts, or their group membership. Identifiers the phone gives
// new records are stored in the cache as they come, inside the caller's transaction if there
// is one. Widget-free: the sending thread and the tests use it.
class AndroidChangeSender final
{
public:
    enum class Outcome { Done, Canceled };

    struct Hooks
    {
        // status, percent 0..100, text.
        std::function<void(const QString &, int, const QString &)> progress;
        std::function<bool()> canceled;
    };

    AndroidChangeSender(AndroidContactsDb &cache, int port, Hooks hooks, simpleprotocol::Limits limits = {});

    // The changes of one contact, as stored in the cache. A contact the phone does not know yet
    // is first created there from its name.
    Outcome sendChanges(const Contact &contact, const EntityChangeList &changes);
    // Removes the contacts from the phone; contacts it never had are left out.
    Outcome deleteContacts(const QList<Contact> &contacts);
    // Puts each contact into the group of its group-membership entity, or into none.
    Outcome sendGroups(const QList<Contact> &contacts);

private:
    bool canceled() const;
    void report(const QString &status, int percent);
    template <typename Conversation>
    Outcome converse(Conversation &&conversation);

    AndroidContactsDb &m_cache;
    int m_port;
    Hooks m_hooks;
    simpleprotocol::Limits m_limits;
};
