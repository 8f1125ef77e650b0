#pragma once

#include "core/localdb/Sqlite3DB.h"
#include "core/model/Contact.h"
#include "core/model/ContactSummary.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class AbsContactCombineRule;
class Sqlite3Prepared;

// One contact database file. Opens lazily; every SQL failure throws Sqlite3Exception.
// Not locked: one thread at a time uses it.
class LocalDb
{
public:
    // A null rule means the local databases' rule.
    explicit LocalDb(const QString &path, std::shared_ptr<AbsContactCombineRule> rule = {});
    virtual ~LocalDb();
    LocalDb(const LocalDb &) = delete;
    LocalDb &operator=(const LocalDb &) = delete;

    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] const std::shared_ptr<AbsContactCombineRule> &rule() const { return m_rule; }

    // Replaces whatever is at path with an empty database from the built-in template.
    void create();
    void ensureOpen();
    void close();
    // Closes and deletes the file; true when it was deleted.
    bool remove();
    void beginTransaction();
    void endTransaction(bool commit);

    // A transaction for the length of a scope: begun on construction, rolled back by the
    // destructor unless commit() was called, so an exception or an early return undoes the batch.
    // Inside an open transaction it joins it as a savepoint: its commit() keeps the work for the
    // enclosing level to commit or roll back, its rollback undoes only its own work.
    class Transaction final
    {
    public:
        explicit Transaction(LocalDb &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

        // Ends this level keeping its work. Once it has succeeded, further calls do nothing.
        // When it throws, the transaction stays open and the destructor rolls it back. Throws
        // too when this level was already ended (SQLite aborts a transaction after some errors)
        // or a level begun inside it is still open.
        void commit();
        [[nodiscard]] bool committed() const { return m_committed; }

    private:
        LocalDb &m_db;
        int m_level = 0; // the nesting depth this guard opened
        bool m_committed = false;
    };

    // SQLite's page cache for this connection. The default keeps merging into books of 100k
    // contacts fast; a load that only appends (reading a phone) needs little, and then memory
    // does not grow with the size of the phone.
    static constexpr int kDefaultPageCacheKiB = 128 * 1024;
    void setPageCacheKiB(int kib);
    // For loading many rows inside the caller's transaction: drops the indexes and returns
    // their definitions; restoreIndexes builds each again in one sorted pass, which costs far
    // less than keeping six indexes up to date row by row. A rollback brings them back too.
    [[nodiscard]] QStringList suspendIndexes();
    // The same for a merge of many contacts (saveContacts): keeps the indexes a merge reads, by
    // full name and by contact, and drops the others.
    [[nodiscard]] QStringList suspendIndexesForMerge();
    void restoreIndexes(const QStringList &definitions);
    // Contacts stored; for a writer that weighs what a suspension of indexes would save.
    [[nodiscard]] qint64 contactCount();

    void insertContact(Contact &contact);
    void updateContact(const Contact &contact);
    void updateContactSrcId(qint64 contactId, const QString &srcId);
    void deleteContact(qint64 contactId);
    // Whole-name match, ignoring the case of ASCII letters; 0 when none (or the name is empty).
    [[nodiscard]] qint64 findContactIdByName(const QString &name);
    [[nodiscard]] Contact loadContact(qint64 contactId);
    // Several contacts with one query instead of two per contact, in the order of the ids (each
    // id once); ids that name no contact are left out.
    [[nodiscard]] QList<Contact> loadContacts(const QList<qint64> &contactIds);
    // Contacts with at least one data row, optionally in a group and/or holding the keyword
    // in data1 of an entity other than a photo or group membership; sorted by full name.
    [[nodiscard]] QList<Contact> searchContacts(qint64 groupId, const QString &keyword);
    // The ids of the same contacts, same filters and order, without reading their data: for a
    // loop that loads them one at a time (loadContact).
    [[nodiscard]] QList<qint64> searchContactIds(qint64 groupId, const QString &keyword);
    // The contacts of `ids`, one per id and in that order, read in one pass; an id whose contact
    // is gone gives a contact without id. For a loop that reads a large book a few hundred
    // contacts at a time and must keep its place.
    [[nodiscard]] QList<Contact> loadContactSlots(const QList<qint64> &ids);
    // The same contacts, same filters and order, as list rows only: what a contact list needs
    // to show 100k contacts at once. Picture bytes are left in the database (loadPhotoBytes).
    [[nodiscard]] QList<ContactSummary> listContactSummaries(qint64 groupId, const QString &keyword);
    // How many contacts searchContacts(groupId, "") lists, counted without reading them.
    [[nodiscard]] int countContacts(qint64 groupId);
    // The number of listed contacts of every group that has some, by group id.
    [[nodiscard]] QHash<qint64, int> countGroupMembers();
    // The bytes of the contact's first photo; empty when it has none.
    [[nodiscard]] QByteArray loadPhotoBytes(qint64 contactId);

    // One data row as the file holds it, for a writer that turns rows straight into bytes
    // without building entities. Its views point into SQLite's memory and are valid only while
    // the row is being handled.
    class EntityRow final
    {
    public:
        [[nodiscard]] qint64 id() const { return m_id; }
        [[nodiscard]] qint64 contactId() const;
        [[nodiscard]] int typeCode() const { return m_typeCode; }
        [[nodiscard]] QByteArrayView srcId() const;
        // The stored bytes of a column (UTF-8 text; the picture's bytes for a photo's), read as
        // loadContact reads them: empty for NULL and for a column the row's type does not store.
        [[nodiscard]] QByteArrayView value(int column) const;

    private:
        friend class LocalDb;
        // Where each column sits in the query's result.
        struct Positions
        {
            int id = -1;
            int contactId = -1;
            int type = -1;
            int srcId = -1;
            std::array<int, Entity::ColumnCount + 1> data{};
        };
        EntityRow(const Sqlite3Cursor &cursor, const Positions &positions)
            : m_cursor(cursor)
            , m_positions(positions)
        {
        }
        const Sqlite3Cursor &m_cursor;
        const Positions &m_positions;
        // Read once per row: every value read looks at the type.
        qint64 m_id = 0;
        int m_typeCode = 0;
    };
    // Calls `row` for each stored entity of `entityIds` (ids that name no row are skipped), in
    // no particular order.
    void forEachEntityRow(const QList<qint64> &entityIds, const std::function<void(const EntityRow &)> &row);

    void insertEntity(qint64 contactId, pim::EntityType type, Entity &entity);
    // The id the next inserted entity gets; from it up, ids are free for insertEntityWithId.
    [[nodiscard]] qint64 nextEntityId();
    // Stores the entity under its own id, which must be free: for a writer that names rows
    // before it stores them (see nextEntityId).
    void insertEntityWithId(qint64 contactId, pim::EntityType type, Entity &entity);
    void updateEntity(pim::EntityType type, const Entity &entity);
    void updateEntitySrcId(qint64 entityId, const QString &srcId);
    // (row id, identifier) pairs: the identifiers a phone gave the records of a batch.
    using SrcIds = QList<std::pair<qint64, QString>>;
    void updateContactSrcIds(const SrcIds &srcIds);
    void updateEntitySrcIds(const SrcIds &srcIds);
    void deleteEntity(qint64 entityId);
    static void readEntityValues(const Sqlite3Cursor &cursor, pim::EntityType type, Entity &entity);

    [[nodiscard]] QList<ContactGroup> listGroups();
    // These three expect an open connection inside the caller's transaction.
    [[nodiscard]] qint64 ensureGroup(const QString &name);
    void deleteGroup(qint64 groupId);
    void removeGroupMembership(qint64 contactId);
    Entity setContactGroup(qint64 contactId, qint64 groupId, const QString &groupName);

    struct SaveResult
    {
        Contact stored;      // the contact as the database now holds it
        bool merged = false; // a stored contact of the same full name took the incoming one
        EntityMap written;   // every entity inserted or updated, by type
        EntityMap deferred;  // with a Deferral: the new contact's entities left to the caller
    };
    // For a writer that stores a new contact's entities itself, later, once it knows more of
    // them: a transfer to a phone stores them with the identifiers the phone gives them, and so
    // writes each row once instead of twice.
    struct Deferral
    {
        // The types (never the name) whose entities a new contact's save leaves unstored; they
        // come back merged, without ids, in SaveResult::deferred.
        std::function<bool(pim::EntityType)> defers;
        // Called with the id of a stored contact the save is about to merge into, before it is
        // read: the caller stores what it still holds of that contact, so the merge sees it all.
        std::function<void(qint64 contactId)> beforeMergingInto;
    };
    // Stores one incoming contact, merging it into a stored contact of the same full name.
    // All of it or nothing: it runs in its own transaction, joining the caller's when one is open.
    // previous, when given, receives the stored contact as it was before (empty when it is new).
    SaveResult saveContacts(const Contact &incoming, Contact *previous = nullptr, const Deferral *deferral = nullptr);

    // The columns stored for an entity type, as column numbers; empty for unknown types.
    [[nodiscard]] static const QList<int> &columnsOfType(pim::EntityType type);
    // The type of a code read from outside; throws, as a write of that code would, when the code
    // is not an entity type.
    [[nodiscard]] static pim::EntityType storableType(int code);

protected:
    Sqlite3DB &db() { return m_db; }

private:
    void upgradeSchema();
    // Drops every index whose name is not in keep; returns their definitions.
    [[nodiscard]] QStringList dropIndexes(const QStringList &keep);
    static void appendContactFilter(Sqlite3Sql &sql, qint64 groupId, const QString &keyword);
    // A query of the ids of the contacts that hold the keyword (the search's comparison).
    static void appendKeywordIds(Sqlite3Sql &sql, const QString &keyword);
    // Runs a query of data rows joined with their contact's full_name and src_id (as csrc_id),
    // ordered by contact_id: the contacts, in that order.
    [[nodiscard]] QList<Contact> readJoinedContacts(const Sqlite3Sql &sql);
    void readRow(const Sqlite3Cursor &cursor, Contact &contact) const;

    // Stores the identifiers of rows of `table` ("contact" or "data") with the statement in slot.
    void updateSrcIds(std::unique_ptr<Sqlite3Prepared> &slot, const QString &table, const SrcIds &srcIds);
    // typeCode: an entity type's code, or 0 for the contact row itself.
    Sqlite3Prepared &inserter(int typeCode);
    // The statement in slot, compiled on first use.
    Sqlite3Prepared &prepared(std::unique_ptr<Sqlite3Prepared> &slot, const QString &sql);

    Sqlite3DB m_db;
    QString m_path;
    std::shared_ptr<AbsContactCombineRule> m_rule;
    // Inserts are the bulk of reading a phone: one compiled statement per entity type (index 0:
    // contacts), bound straight from the values. Declared after m_db, so they go first.
    std::array<std::unique_ptr<Sqlite3Prepared>, 16> m_inserts;
    std::array<std::unique_ptr<Sqlite3Prepared>, 16> m_insertsWithId;
    // A transfer to a phone stores an identifier for every record it sent.
    std::unique_ptr<Sqlite3Prepared> m_contactSrcIdUpdate;
    std::unique_ptr<Sqlite3Prepared> m_entitySrcIdUpdate;
    std::unique_ptr<Sqlite3Prepared> m_contactSrcIdsUpdate;
    std::unique_ptr<Sqlite3Prepared> m_entitySrcIdsUpdate;
};

// Lowers a database's page cache for a load that only appends, and restores the default however
// the load ends. 4 MiB keeps reading a phone as fast as with the full cache.
class PageCacheLimit final
{
public:
    explicit PageCacheLimit(LocalDb &db, int kib = 4096);
    ~PageCacheLimit();
    PageCacheLimit(const PageCacheLimit &) = delete;
    PageCacheLimit &operator=(const PageCacheLimit &) = delete;

private:
    LocalDb &m_db;
};
