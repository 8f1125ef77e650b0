#pragma once

#include "core/model/Entity.h"
#include "core/model/EntityType.h"
#include "ios/IOSSyncHandler.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <utility>

class LocalDb;

// Turns the contacts records of a pull into contacts and data rows of a LocalDb. Runs inside
// the caller's transaction. Items (phones, e-mails, ...) are stored under their person whatever
// the order the phone sends them in: an item whose person has not arrived yet waits for it.
class IOSSyncContactHandler final : public IOSSyncHandler
{
public:
    explicit IOSSyncContactHandler(LocalDb *db);

    void handleRecords(PlistValue records) override;

    // Contacts stored so far in this pull.
    [[nodiscard]] qsizetype contactCount() const { return m_contactIdByRecordId.size(); }
    // Items still waiting for a person this pull has not carried (yet); dropped at the end.
    [[nodiscard]] qsizetype pendingItemCount() const { return m_pendingItemCount; }

private:
    void handlePerson(const QString &recordId, const PlistValue &record);
    void handleItem(const QString &recordId, const QString &kind, const PlistValue &record);
    void storeItem(qint64 contactId, pim::EntityType type, const Entity &item);

    LocalDb *m_db;
    QMap<QString, qint64> m_contactIdByRecordId;
    // Parent record id -> items naming it that arrived before it.
    QHash<QString, QList<std::pair<pim::EntityType, Entity>>> m_pendingByParent;
    qsizetype m_pendingItemCount = 0;
};
