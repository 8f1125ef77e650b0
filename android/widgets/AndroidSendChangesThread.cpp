/*
 * Sends one kind of change from the phone's cache to the phone. Each setter records its kind
 * together with that kind's data, and the setter called last before the run decides what is sent.
 * work builds an AndroidChangeSender over the cache and port, passing ReportingThread's progress
 * and cancel check as hooks. It then calls the sender method matching m_kind and marks success
 * only when the outcome is Done.
 */
#include "android/widgets/AndroidSendChangesThread.h"

#include "android/AndroidChangeSender.h"

AndroidSendChangesThread::AndroidSendChangesThread(ProgressForm *form, AndroidContactsDb *cache, int port,
                                                   QObject *parent, simpleprotocol::Limits limits)
    : ReportingThread(form, parent)
    , m_cache(cache)
    , m_port(port)
    , m_limits(std::move(limits))
{
}

void AndroidSendChangesThread::setChanges(const Contact &contact, const EntityChangeList &changes)
{
    m_kind = KindEdit;
    m_contact = contact;
    m_changes = changes;
}

void AndroidSendChangesThread::setDeleteContacts(const QList<Contact> &contacts)
{
    m_kind = KindDelete;
    m_contacts = contacts;
}

void AndroidSendChangesThread::setGroupContacts(const QList<Contact> &contacts)
{
    m_kind = KindGroup;
    m_contacts = contacts;
}

void AndroidSendChangesThread::work()
{
    AndroidChangeSender::Hooks hooks;
    hooks.progress = [this](const QString &status, int percent, const QString &text) {
        progressPercent(status, percent, text);
    };
    hooks.canceled = [this] { return canceled(); };
    AndroidChangeSender sender(*m_cache, m_port, hooks, m_limits);
    // Starts as Canceled, so a kind the switch does not match ends the run without success.
    AndroidChangeSender::Outcome outcome = AndroidChangeSender::Outcome::Canceled;
    switch (m_kind) {
    case KindEdit:
        outcome = sender.sendChanges(m_contact, m_changes);
        break;
    case KindDelete:
        outcome = sender.deleteContacts(m_contacts);
        break;
    case KindGroup:
        outcome = sender.sendGroups(m_contacts);
        break;
    }
    // Any outcome other than Done leaves the thread unsucceeded, so the caller's run reports
    // failure.
    if (outcome == AndroidChangeSender::Outcome::Done)
        succeed();
}
