#pragma once

#include "android/SimpleProtocol.h"
#include "core/model/Contact.h"
#include "core/model/EntityChange.h"
#include "ui/common/ReportingThread.h"

#include <QList>

class AndroidContactsDb;

// Carries one change of the phone's cache to the phone under a progress dialog: the edit of one
// contact, deleted contacts, or group memberships (one kind per run, chosen by a setter). The
// conversation is AndroidChangeSender's. Success closes the dialog without a message; on
// failure the caller reads the phone again.
class AndroidSendChangesThread final : public ReportingThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AndroidSendChangesThread)

public:
    enum Kind { KindEdit = 0, KindDelete = 1, KindGroup = 2 };

    AndroidSendChangesThread(ProgressForm *form, AndroidContactsDb *cache, int port, QObject *parent = nullptr,
                             simpleprotocol::Limits limits = {});

    // `contact` as stored in the cache; the thread keeps a copy.
    void setChanges(const Contact &contact, const EntityChangeList &changes);
    void setDeleteContacts(const QList<Contact> &contacts);
    void setGroupContacts(const QList<Contact> &contacts);

    [[nodiscard]] Kind kind() const { return m_kind; }

protected:
    void work() override;

private:
    Kind m_kind = KindEdit;
    AndroidContactsDb *m_cache;
    int m_port;
    simpleprotocol::Limits m_limits;
    Contact m_contact;
    EntityChangeList m_changes;
    QList<Contact> m_contacts;
};
