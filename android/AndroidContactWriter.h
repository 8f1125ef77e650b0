#pragma once

#include "android/SimpleProtocol.h"
#include "core/model/Contact.h"

#include <QMap>
#include <QString>

#include <functional>

class AndroidContactsDb;

// Transfers contacts to an Android phone: merges each into the phone's contact cache with the
// cache's merge rule, then sends the phone only what the merge wrote (new contacts by name
// first, then the new or changed entities) in batches of at most 20 contacts, and stores the
// identifiers the phone gives the new records. All inside one cache transaction, committed only
// when the phone has confirmed everything. Widget-free: the transfer thread and the command
// line both use it.
class AndroidContactWriter final
{
public:
    enum class Outcome { Done, Canceled };

    struct Hooks
    {
        // status, percent 0..100, text.
        std::function<void(const QString &, int, const QString &)> progress;
        std::function<bool()> canceled;
    };

    // The contacts to transfer, handed out one at a time: a large book need not sit in memory.
    struct Source
    {
        qsizetype count = 0;
        std::function<Contact(qsizetype)> contactAt;
    };
    [[nodiscard]] static Source listSource(QList<Contact> contacts);

    // What the merge wrote, counted: what a transfer sends, or would send.
    struct Plan
    {
        qsizetype processed = 0;      // contacts merged into the cache
        qsizetype merged = 0;         // of these, found in the cache already
        qsizetype notTransferred = 0; // contacts without any name, left out
        qsizetype newContacts = 0;    // contacts the phone learns by name first
        qsizetype changedContacts = 0; // contacts known to the phone that get entities
        QMap<pim::EntityType, qsizetype> entitiesPerType; // records sent, names included
        [[nodiscard]] bool sendsAnything() const { return newContacts > 0 || !entitiesPerType.isEmpty(); }
    };

    static constexpr qsizetype kBatchContacts = 20;
    // New contacts whose entities are held in memory until the phone has named them, at most (a
    // typical one takes under 1 KiB): past it the oldest are stored at once and sent as stored
    // rows, so that memory stays bounded on the largest books.
    static constexpr qsizetype kHeldContacts = 50000;

    AndroidContactWriter(AndroidContactsDb &cache, int port, Hooks hooks, simpleprotocol::Limits limits = {});

    // The whole transfer. Throws std::exception with the message to show; the cache is then as
    // it was before (the phone may hold part of what was sent; reading it again rebuilds the
    // cache). Cancelling also rolls the cache back.
    Outcome run(const Source &source);
    // The merge alone, rolled back: what run() would send, without contacting the phone.
    Outcome dryRun(const Source &source);

    [[nodiscard]] const Plan &plan() const { return m_plan; }
    // Another bound than kHeldContacts, for tests of the path past it.
    void setHeldContactLimit(qsizetype limit) { m_heldLimit = limit; }
    // The catalogue's success text for the finished run.
    [[nodiscard]] QString successText() const;

private:
    struct Pending;
    bool canceled() const;
    void report(const QString &status, int percent, const QString &text = {});
    bool merge(const Source &source, Pending &pending);
    // Stores the entities the merge held back for a new contact, as any other written entity.
    void storeHeld(Pending &pending, qint64 contactId);
    void send(Pending &pending);

    AndroidContactsDb &m_cache;
    int m_port;
    Hooks m_hooks;
    simpleprotocol::Limits m_limits;
    Plan m_plan;
    qsizetype m_heldLimit = kHeldContacts;
};
