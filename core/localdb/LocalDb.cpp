#include "core/localdb/LocalDb.h"

#include "core/localdb/DatabaseCheck.h"
#include "core/localdb/LocalDbCombineRule.h"
#include "core/localdb/SearchText.h"
#include "core/localdb/Sqlite3Exception.h"
#include "core/localdb/Sqlite3Prepared.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <array>
#include <optional>

namespace {

using ColumnTable = std::array<QList<int>, pim::ENTITY_TYPE_LAST + 1>;

const ColumnTable &typeColumns()
{
    static const ColumnTable t = [] {
        ColumnTable c;
        // The schema itself: which "dataN" columns a row of each type fills, by column number.
        c[pim::code(pim::ENTITY_NAME)] = {1, 2, 3, 4, 5, 6, 7, 8};
        c[pim::code(pim::ENTITY_PHOTO)] = {4, 15};
        for (pim::EntityType type : {pim::ENTITY_PHONE, pim::ENTITY_EMAIL, pim::ENTITY_NICKNAME, pim::ENTITY_EVENT,
                                     pim::ENTITY_RELATION, pim::ENTITY_WEBSITE})
            c[pim::code(type)] = {1, 2, 3};
        c[pim::code(pim::ENTITY_GROUP)] = {1, 2};
        c[pim::code(pim::ENTITY_IM)] = {1, 2, 3, 5, 6};
        c[pim::code(pim::ENTITY_NOTE)] = {1};
        c[pim::code(pim::ENTITY_ORGANIZATION)] = {1, 2, 3, 4, 5, 6, 7, 9};
        c[pim::code(pim::ENTITY_POSTAL)] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        return c;
    }();
    return t;
}

QString columnList(const QList<int> &columns, const QString &pattern)
{
    QStringList parts;
    for (int c : columns)
        parts.append(pattern.arg(Entity::keyOfColumn(c)));
    return parts.join(QLatin1Char(','));
}

struct TypeStatements
{
    QString insert;
    QString insertWithId; // the same, the row's id given
    QString update;
};

const TypeStatements &statementsOf(pim::EntityType type)
{
    static const std::array<TypeStatements, pim::ENTITY_TYPE_LAST + 1> s = [] {
        std::array<TypeStatements, pim::ENTITY_TYPE_LAST + 1> r;
        for (int type = pim::ENTITY_TYPE_FIRST; type <= pim::ENTITY_TYPE_LAST; ++type) {
            const QList<int> &cols = typeColumns()[type];
            QStringList marks(cols.size(), QStringLiteral("?"));
            r[type].insert = QStringLiteral("insert into data(contact_id,type,src_id,%1) values(?,?,?,%2)")
                                 .arg(columnList(cols, QStringLiteral("%1")), marks.join(QLatin1Char(',')));
            r[type].insertWithId = QStringLiteral("insert into data(_id,contact_id,type,src_id,%1) values(?,?,?,?,%2)")
                                       .arg(columnList(cols, QStringLiteral("%1")), marks.join(QLatin1Char(',')));
            r[type].update = QStringLiteral("update data set src_id=?,%1 where _id=?")
                                 .arg(columnList(cols, QStringLiteral("%1=?")));
        }
        return r;
    }();
    return s[pim::code(type)];
}

// A type forged from a code that is not an entity type must not reach the tables below.
void requireEntityType(pim::EntityType type)
{
    (void)LocalDb::storableType(pim::code(type));
}

// hashSet: the photo's hash column already holds the hash of its bytes (hashing is the costly
// part of storing a photo, so it is done once).
void bindEntityValues(Sqlite3Sql &sql, pim::EntityType type, const Entity &entity, bool hashSet = false)
{
    for (int column : typeColumns()[pim::code(type)]) {
        if (type == pim::ENTITY_PHOTO && column == pim::photo::Bytes)
            sql.addBlobParam(entity.bytes(pim::photo::Bytes));
        else if (type == pim::ENTITY_PHOTO && column == pim::photo::Hash)
            sql.addTextParam(hashSet ? entity.text(pim::photo::Hash) : photoHash(entity));
        else
            sql.addTextParam(entity.text(column));
    }
}

// Result column positions of a data query, resolved once per query instead of per row.
struct DataColumns
{
    int id = -1;
    int type = -1;
    int srcId = -1;
    std::array<int, Entity::ColumnCount + 1> data{};

    explicit DataColumns(const Sqlite3Cursor &c)
        : id(c.columnIndex(QStringLiteral("_id")))
        , type(c.columnIndex(QStringLiteral("type")))
        , srcId(c.columnIndex(QStringLiteral("src_id")))
    {
        for (int i = 1; i <= Entity::ColumnCount; ++i)
            data[i] = c.columnIndex(Entity::keyOfColumn(i));
        if (id < 0 || type < 0 || srcId < 0 || data[1] < 0)
            throw Sqlite3Exception(-1, "the file is not a contact database (table data has unexpected columns)");
    }

    void read(const Sqlite3Cursor &c, Contact &contact) const
    {
        const std::optional<pim::EntityType> t = pim::entityTypeOf(c.getInt(type));
        if (!t)
            return; // rows of types this program does not know are left alone, not guessed at
        Entity entity(c.getInt64(id), c.getText(srcId));
        const QList<int> &columns = typeColumns()[pim::code(*t)];
        entity.reserve(columns.size());
        for (int column : columns) {
            const int index = data[column];
            if (index < 0)
                continue;
            entity.setValue(column,
                            column == pim::photo::Bytes ? QVariant(c.getBlob(index)) : QVariant(c.getText(index)));
        }
        contact.entities()[*t].append(entity);
    }
};

} // namespace

LocalDb::LocalDb(const QString &path, std::shared_ptr<AbsContactCombineRule> rule)
    : m_path(path)
    , m_rule(rule ? std::move(rule) : std::make_shared<LocalDbCombineRule>())
{
}

LocalDb::~LocalDb() = default;

pim::EntityType LocalDb::storableType(int code)
{
    const std::optional<pim::EntityType> type = pim::entityTypeOf(code);
    if (!type)
        throw Sqlite3Exception(-1, "unknown entity type " + std::to_string(code));
    return *type;
}

const QList<int> &LocalDb::columnsOfType(pim::EntityType type)
{
    static const QList<int> none;
    return pim::isEntityType(pim::code(type)) ? typeColumns()[pim::code(type)] : none;
}

void LocalDb::create()
{
    m_db.close();
    if (QFile::exists(m_path) && !QFile::remove(m_path))
        throw std::runtime_error(QStringLiteral("Cannot replace %1").arg(m_path).toStdString());
    QFile templateFile(QStringLiteral(":/res/db.db"));
    if (!templateFile.copy(m_path))
        throw std::runtime_error(templateFile.errorString().toUtf8().toStdString());
    QFile::setPermissions(m_path, QFile::ReadUser | QFile::WriteUser);
}

void LocalDb::ensureOpen()
{
    if (m_db.isOpen())
        return;
    // Checked before the first write: the index below must never go into another program's file.
    try {
        m_db.openThrow(m_path, Sqlite3DB::OpenReadWrite);
        searchtext::registerFunctions(m_db);
        const QString problem = contactSchemaProblem(m_db);
        if (!problem.isEmpty())
            throw DatabaseOpenError(m_path, SQLITE_ERROR, DatabaseOpenError::Problem::NotContactDatabase, problem);
        upgradeSchema();
    } catch (const DatabaseOpenError &) {
        m_db.close();
        throw;
    } catch (const Sqlite3Exception &e) {
        m_db.close();
        // The first statements are where a damaged file, another program's lock or a file that
        // is no database at all shows; say which, in words.
        throw DatabaseOpenError(m_path, e.code(), DatabaseOpenError::problemOf(e.code()),
                                QString::fromUtf8(sqlite3_errstr(e.code())));
    }
}

void LocalDb::upgradeSchema()
{
    // Address books of 100k contacts are ~150 MB in 1 KiB pages; SQLite's default 2 MB page
    // cache makes every index insert re-read pages, so large books would save ever slower.
    // Memory is taken only as pages are actually touched.
    setPageCacheKiB(kDefaultPageCacheKiB);
    // Name lookups ignore ASCII case; the template's binary-collated index cannot serve them,
    // so files made from it get this one on first open.
    try {
        m_db.executeThrow(Sqlite3Sql("create index if not exists index_contacts_full_name_nocase "
                                     "on contact(full_name collate nocase)"));
    } catch (const Sqlite3Exception &e) {
        // A read-only file still reads correctly, only name lookups are slower.
        if ((e.code() & 0xff) != SQLITE_READONLY)
            throw;
    }
}

void LocalDb::close()
{
    m_db.close();
}

bool LocalDb::remove()
{
    m_db.close();
    return QFile::remove(m_path);
}

void LocalDb::beginTransaction()
{
    ensureOpen();
    m_db.beginTran();
}

void LocalDb::endTransaction(bool commit)
{
    ensureOpen();
    if (commit)
        m_db.commitTran();
    else
        m_db.rollbackTran();
}

LocalDb::Transaction::Transaction(LocalDb &db)
    : m_db(db)
{
    m_db.beginTransaction();
    m_level = m_db.m_db.transactionDepth();
}

LocalDb::Transaction::~Transaction()
{
    if (m_committed)
        return;
    // Down to below this guard's level: a level opened inside it and left open goes too, so
    // nothing of this batch survives to be committed by an enclosing transaction.
    for (int depth = m_db.m_db.transactionDepth(); depth >= m_level;) {
        m_db.m_db.rollbackTran();
        const int after = m_db.m_db.transactionDepth();
        if (after >= depth)
            break; // closed connection: nothing left to undo
        depth = after;
    }
}

void LocalDb::Transaction::commit()
{
    if (m_committed)
        return;
    // Committing at another depth would end a level that is not this guard's.
    const int depth = m_db.m_db.transactionDepth();
    if (depth < m_level)
        throw Sqlite3Exception(SQLITE_ABORT, "the changes were not saved: an earlier error ended the transaction");
    if (depth > m_level)
        throw Sqlite3Exception(SQLITE_MISUSE,
                               "the changes were not saved: a transaction begun inside this one is still open");
    m_db.endTransaction(true);
    m_committed = true;
}

void LocalDb::setPageCacheKiB(int kib)
{
    ensureOpen();
    m_db.executeThrow(QStringLiteral("pragma cache_size=-%1").arg(std::max(kib, 64)));
}

PageCacheLimit::PageCacheLimit(LocalDb &db, int kib)
    : m_db(db)
{
    m_db.setPageCacheKiB(kib);
}

PageCacheLimit::~PageCacheLimit()
{
    try {
        m_db.setPageCacheKiB(LocalDb::kDefaultPageCacheKiB);
    } catch (const Sqlite3Exception &) {
        // A closed or broken connection gets the default again when it is next opened.
    }
}

QStringList LocalDb::suspendIndexes()
{
    return dropIndexes({});
}

QStringList LocalDb::suspendIndexesForMerge()
{
    // findContactIdByName and loadContact(s): without these a merge would scan whole tables.
    return dropIndexes({QStringLiteral("index_contacts_full_name_nocase"), QStringLiteral("index_data_contact")});
}

QStringList LocalDb::dropIndexes(const QStringList &keep)
{
    ensureOpen();
    if (m_db.transactionDepth() == 0)
        throw Sqlite3Exception(SQLITE_MISUSE, "indexes are suspended only inside a transaction");
    QStringList definitions;
    QStringList names;
    {
        Sqlite3Cursor c = m_db.queryThrow(
            Sqlite3Sql("select name, sql from sqlite_master where type='index' and sql is not null order by name"));
        while (c.moveNext()) {
            if (keep.contains(c.getText(0)))
                continue;
            names.append(c.getText(0));
            definitions.append(c.getText(1));
        }
    }
    for (const QString &name : std::as_const(names))
        m_db.executeThrow(QStringLiteral("drop index \"%1\"").arg(QString(name).replace(u'"', QStringLiteral("\"\""))));
    return definitions;
}

qint64 LocalDb::contactCount()
{
    ensureOpen();
    Sqlite3Cursor c = m_db.queryThrow(Sqlite3Sql("select count(*) from contact"));
    return c.moveNext() ? c.getInt64(0) : 0;
}

void LocalDb::restoreIndexes(const QStringList &definitions)
{
    ensureOpen();
    for (const QString &definition : definitions)
        m_db.executeThrow(definition);
}

void LocalDb::insertContact(Contact &contact)
{
    ensureOpen();
    contact.setId(inserter(0).text(contact.srcId()).text(contact.fullName()).execute());
}

Sqlite3Prepared &LocalDb::inserter(int typeCode)
{
    static_assert(std::tuple_size_v<decltype(m_inserts)> > pim::ENTITY_TYPE_LAST);
    std::unique_ptr<Sqlite3Prepared> &slot = m_inserts.at(std::size_t(typeCode));
    if (slot)
        return *slot;
    return prepared(slot, typeCode == 0 ? QStringLiteral("insert into contact(src_id,full_name) values(?,?)")
                                        : statementsOf(pim::EntityType(typeCode)).insert);
}

Sqlite3Prepared &LocalDb::prepared(std::unique_ptr<Sqlite3Prepared> &slot, const QString &sql)
{
    if (!slot)
        slot = std::make_unique<Sqlite3Prepared>(m_db, sql.toUtf8());
    return *slot;
}

void LocalDb::updateContact(const Contact &contact)
{
    ensureOpen();
    Sqlite3Sql sql("update contact set src_id=?, full_name=? where _id=?");
    sql.addTextParam(contact.srcId());
    sql.addTextParam(contact.fullName());
    sql.addInt64Param(contact.id());
    m_db.executeThrow(sql);
}

void LocalDb::updateContactSrcId(qint64 contactId, const QString &srcId)
{
    ensureOpen();
    prepared(m_contactSrcIdUpdate, QStringLiteral("update contact set src_id=? where _id=?"))
        .utf8(srcId.toUtf8())
        .int64(contactId)
        .execute();
}

void LocalDb::deleteContact(qint64 contactId)
{
    ensureOpen();
    // Both statements or neither: a contact row without its data would vanish from every list.
    Transaction transaction(*this);
    m_db.executeThrow(QStringLiteral("delete from data where contact_id=%1").arg(contactId));
    m_db.executeThrow(QStringLiteral("delete from contact where _id=%1").arg(contactId));
    transaction.commit();
}

qint64 LocalDb::findContactIdByName(const QString &name)
{
    ensureOpen();
    // Contacts without a name are different people: never merge them into one another.
    if (name.isEmpty())
        return 0;
    // "=" with NOCASE: the whole name, ASCII case ignored, no wildcards; served by an index.
    Sqlite3Sql sql("select _id,src_id from contact where full_name=? collate nocase order by _id limit 1");
    sql.addTextParam(name);
    Sqlite3Cursor c = m_db.queryThrow(sql);
    return c.moveNext() ? c.getInt64(0) : 0;
}

Contact LocalDb::loadContact(qint64 contactId)
{
    ensureOpen();
    // The id is bound rather than written into the text so the statement is compiled once:
    // merged saving loads a contact per incoming contact.
    Sqlite3Sql contactSql("select * from contact where _id=?");
    contactSql.addInt64Param(contactId);
    Sqlite3Cursor c = m_db.queryThrow(contactSql);
    if (!c.moveNext())
        return {};
    Contact contact(c.getInt64(QStringLiteral("_id")), c.getText(QStringLiteral("src_id")),
                    c.getText(QStringLiteral("full_name")));

    // The index's own order: rows come without a sort step, which would copy every photo once
    // more; entities are grouped by type in the contact anyway, each type in row order.
    Sqlite3Sql dataSql("select * from data where contact_id=? order by type asc, _id asc");
    dataSql.addInt64Param(contactId);
    Sqlite3Cursor d = m_db.queryThrow(dataSql);
    const DataColumns columns(d);
    while (d.moveNext())
        columns.read(d, contact);
    return contact;
}

QList<Contact> LocalDb::loadContacts(const QList<qint64> &contactIds)
{
    ensureOpen();
    QList<Contact> result;
    // SQLite takes a limited number of parameters per statement.
    constexpr qsizetype kPerQuery = 500;
    for (qsizetype first = 0; first < contactIds.size(); first += kPerQuery) {
        const QList<qint64> ids = contactIds.mid(first, kPerQuery);
        const QString marks = QStringList(ids.size(), QStringLiteral("?")).join(u',');
        QHash<qint64, qsizetype> rowOf;
        QList<Contact> found(ids.size());
        Sqlite3Sql contactSql(QStringLiteral("select _id,src_id,full_name from contact where _id in (%1)").arg(marks));
        Sqlite3Sql dataSql(
            QStringLiteral("select * from data where contact_id in (%1) order by contact_id asc, type asc, _id asc")
                .arg(marks));
        for (qsizetype i = 0; i < ids.size(); ++i) {
            rowOf.insert(ids.at(i), i);
            contactSql.addInt64Param(ids.at(i));
            dataSql.addInt64Param(ids.at(i));
        }
        {
            Sqlite3Cursor c = m_db.queryThrow(contactSql);
            while (c.moveNext()) {
                if (const auto it = rowOf.constFind(c.getInt64(0)); it != rowOf.cend())
                    found[*it] = Contact(c.getInt64(0), c.getText(1), c.getText(2));
            }
        }
        Sqlite3Cursor d = m_db.queryThrow(dataSql);
        const DataColumns columns(d);
        const int contactIdCol = d.columnIndex(QStringLiteral("contact_id"));
        qint64 current = 0;
        qsizetype row = -1;
        while (d.moveNext()) {
            const qint64 contactId = d.getInt64(contactIdCol);
            if (contactId != current) {
                current = contactId;
                row = rowOf.value(contactId, -1);
            }
            if (row >= 0 && found.at(row).id() == contactId)
                columns.read(d, found[row]);
        }
        for (Contact &contact : found) {
            if (contact.id() != 0)
                result.append(std::move(contact));
        }
    }
    return result;
}

namespace {

// Whether rows of a type store a column: typeColumns as bits, for a test made per value.
bool storesColumn(int typeCode, int column)
{
    static const std::array<quint32, pim::ENTITY_TYPE_LAST + 1> masks = [] {
        std::array<quint32, pim::ENTITY_TYPE_LAST + 1> m{};
        for (std::size_t type = 0; type < m.size(); ++type) {
            for (int c : typeColumns()[type])
                m[type] |= quint32(1) << c;
        }
        return m;
    }();
    return typeCode >= 0 && typeCode < int(masks.size()) && column >= 1 && column <= Entity::ColumnCount
           && (masks[std::size_t(typeCode)] & (quint32(1) << column)) != 0;
}

} // namespace

qint64 LocalDb::EntityRow::contactId() const
{
    return m_cursor.getInt64(m_positions.contactId);
}

QByteArrayView LocalDb::EntityRow::srcId() const
{
    return m_cursor.textView(m_positions.srcId);
}

QByteArrayView LocalDb::EntityRow::value(int column) const
{
    if (!storesColumn(m_typeCode, column) || m_positions.data[column] < 0)
        return {};
    const int index = m_positions.data[column];
    return column == pim::photo::Bytes ? m_cursor.blobView(index) : m_cursor.textView(index);
}

void LocalDb::forEachEntityRow(const QList<qint64> &entityIds, const std::function<void(const EntityRow &)> &row)
{
    ensureOpen();
    // SQLite takes a limited number of parameters per statement.
    constexpr qsizetype kPerQuery = 500;
    for (qsizetype first = 0; first < entityIds.size(); first += kPerQuery) {
        const qsizetype count = std::min(kPerQuery, entityIds.size() - first);
        const auto [lowest, highest] = std::minmax_element(entityIds.cbegin() + first, entityIds.cbegin() + first + count);
        Sqlite3Sql sql;
        if (*highest - *lowest < 2 * count) {
            // Ids close together (rows written one contact after another): one walk over the
            // range costs less than looking each up; rows in it that were not asked for are left out.
            sql = Sqlite3Sql(QStringLiteral("select * from data where _id between ? and ?"));
            sql.addInt64Param(*lowest);
            sql.addInt64Param(*highest);
        } else {
            sql = Sqlite3Sql(QStringLiteral("select * from data where _id in (%1)")
                                 .arg(QStringList(count, QStringLiteral("?")).join(u',')));
            for (qsizetype i = first; i < first + count; ++i)
                sql.addInt64Param(entityIds.at(i));
        }
        const QSet<qint64> wanted(entityIds.cbegin() + first, entityIds.cbegin() + first + count);
        Sqlite3Cursor c = m_db.queryThrow(sql);
        EntityRow::Positions positions;
        positions.id = c.columnIndex(QStringLiteral("_id"));
        positions.contactId = c.columnIndex(QStringLiteral("contact_id"));
        positions.type = c.columnIndex(QStringLiteral("type"));
        positions.srcId = c.columnIndex(QStringLiteral("src_id"));
        positions.data[0] = -1;
        for (int column = 1; column <= Entity::ColumnCount; ++column)
            positions.data[column] = c.columnIndex(Entity::keyOfColumn(column));
        if (positions.id < 0 || positions.contactId < 0 || positions.type < 0 || positions.srcId < 0)
            throw Sqlite3Exception(-1, "the file is not a contact database (table data has unexpected columns)");
        EntityRow current(c, positions);
        while (c.moveNext()) {
            current.m_id = c.getInt64(positions.id);
            if (!wanted.contains(current.m_id))
                continue;
            current.m_typeCode = c.getInt(positions.type);
            row(current);
        }
    }
}

void LocalDb::appendContactFilter(Sqlite3Sql &sql, qint64 groupId, const QString &keyword)
{
    if (groupId != 0 || !keyword.isEmpty())
        sql.appendSql(QStringLiteral(" where 1=1"));
    if (groupId != 0) {
        sql.appendSql(QStringLiteral(" and contact_id in (select contact_id from data where type=? and %1=?)")
                          .arg(Entity::keyOfColumn(pim::group::RowId)));
        sql.addIntParam(pim::code(pim::ENTITY_GROUP));
        sql.addTextParam(QString::number(groupId));
    }
    if (!keyword.isEmpty()) {
        // One list of ids, tested while the rows are read in their stored order ("+" keeps SQLite
        // from walking an index instead): looking each id up in the index and sorting the rows
        // afterwards costs more than the comparisons themselves.
        sql.appendSql(QStringLiteral(" and +contact_id in ("));
        appendKeywordIds(sql, keyword);
        sql.appendSql(QStringLiteral(")"));
    }
}

void LocalDb::appendKeywordIds(Sqlite3Sql &sql, const QString &keyword)
{
    // The keyword is literal text ("%" and "_" are not wildcards), compared without regard to
    // case or accents, in the full name the list shows, in data1 of every entity but photos and
    // memberships, and in the job title and department. A number also finds a phone number
    // however it is punctuated. An id may come more than once.
    const bool number = searchtext::isPhoneNumberLike(keyword);
    sql.appendSql(QStringLiteral("select _id from contact where %1(full_name,?)"
                                 " union all select contact_id from data where type not in (?,?) and "
                                 "(%1(%2,?) or (type=? and (%1(%3,?) or %1(%4,?)))%5)")
                      .arg(QLatin1StringView(searchtext::kFoldedContains), Entity::keyOfColumn(1),
                           Entity::keyOfColumn(pim::organization::Title),
                           Entity::keyOfColumn(pim::organization::Department),
                           number ? QStringLiteral(" or (type=? and %1(%2,?))")
                                        .arg(QLatin1StringView(searchtext::kDigitsContains),
                                             Entity::keyOfColumn(pim::phone::Number))
                                  : QString()));
    sql.addTextParam(keyword);
    sql.addIntParam(pim::code(pim::ENTITY_GROUP));
    sql.addIntParam(pim::code(pim::ENTITY_PHOTO));
    sql.addTextParam(keyword);
    sql.addIntParam(pim::code(pim::ENTITY_ORGANIZATION));
    sql.addTextParam(keyword);
    sql.addTextParam(keyword);
    if (number) {
        sql.addIntParam(pim::code(pim::ENTITY_PHONE));
        sql.addTextParam(searchtext::digitsOf(keyword));
    }
}

QList<Contact> LocalDb::searchContacts(qint64 groupId, const QString &keyword)
{
    ensureOpen();
    Sqlite3Sql sql("select d.*,c.full_name,c.src_id as csrc_id from data as d "
                   "inner join contact as c on d.contact_id=c._id");
    appendContactFilter(sql, groupId, keyword);
    sql.appendSql(QStringLiteral(" order by contact_id asc, d._id asc"));
    QList<Contact> result = readJoinedContacts(sql);
    std::stable_sort(result.begin(), result.end(), contactLessThan);
    return result;
}

QList<Contact> LocalDb::loadContactSlots(const QList<qint64> &ids)
{
    ensureOpen();
    QList<Contact> result(ids.size());
    if (ids.isEmpty())
        return result;
    QStringList numbers;
    numbers.reserve(ids.size());
    for (const qint64 id : ids)
        numbers.append(QString::number(id));
    // Numbers of our own, written into the text: one statement for the whole batch. The order is
    // the index's own (entities keep their row order within a type), so SQLite streams the rows
    // instead of sorting the batch, pictures and all, in a temporary tree first.
    Sqlite3Sql sql("select d.*,c.full_name,c.src_id as csrc_id from data as d "
                   "inner join contact as c on d.contact_id=c._id where d.contact_id in (");
    sql.appendSql(numbers.join(u',') + QStringLiteral(") order by d.contact_id asc, d.type asc, d._id asc"));
    QHash<qint64, qsizetype> slotOf;
    slotOf.reserve(ids.size());
    for (qsizetype i = ids.size(); i-- > 0;)
        slotOf.insert(ids.at(i), i); // the first place of an id listed twice
    for (Contact &contact : readJoinedContacts(sql)) {
        const qsizetype slot = slotOf.value(contact.id());
        result[slot] = std::move(contact);
    }
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const qsizetype first = slotOf.value(ids.at(i));
        if (first != i)
            result[i] = result.at(first);
    }
    return result;
}

QList<Contact> LocalDb::readJoinedContacts(const Sqlite3Sql &sql)
{
    Sqlite3Cursor c = m_db.queryThrow(sql);
    const DataColumns columns(c);
    const int contactIdCol = c.columnIndex(QStringLiteral("contact_id"));
    const int nameCol = c.columnIndex(QStringLiteral("full_name"));
    const int csrcCol = c.columnIndex(QStringLiteral("csrc_id"));

    QList<Contact> result;
    Contact current;
    while (c.moveNext()) {
        const qint64 contactId = c.getInt64(contactIdCol);
        if (contactId != current.id()) {
            if (current.id() != 0)
                result.append(std::move(current));
            current = Contact(contactId, c.getText(csrcCol), c.getText(nameCol));
        }
        columns.read(c, current);
    }
    if (current.id() != 0)
        result.append(std::move(current));
    return result;
}

QList<qint64> LocalDb::searchContactIds(qint64 groupId, const QString &keyword)
{
    ensureOpen();
    // Contact rows that have a data row passing the filters, as the joined search finds them.
    Sqlite3Sql sql("select _id,full_name from contact where _id in (select contact_id from data");
    appendContactFilter(sql, groupId, keyword);
    sql.appendSql(QStringLiteral(") order by _id asc"));
    QList<std::pair<qint64, QString>> rows;
    Sqlite3Cursor c = m_db.queryThrow(sql);
    while (c.moveNext())
        rows.append({c.getInt64(0), c.getText(1)});
    // The search's order: by full name, ties in row order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        return QString::compare(a.second, b.second, Qt::CaseSensitive) < 0;
    });
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const auto &row : rows)
        ids.append(row.first);
    return ids;
}

QList<ContactSummary> LocalDb::listContactSummaries(qint64 groupId, const QString &keyword)
{
    ensureOpen();
    // The contacts holding the keyword first, apart. A few are then read through the index by
    // their ids; many by the plain scan below, which skips the rows of the others.
    std::optional<QSet<qint64>> hits;
    if (!keyword.isEmpty()) {
        Sqlite3Sql idSql;
        appendKeywordIds(idSql, keyword);
        Sqlite3Cursor c = m_db.queryThrow(idSql);
        hits.emplace();
        while (c.moveNext())
            hits->insert(c.getInt64(0));
        if (hits->isEmpty())
            return {};
    }
    // Two plain scans in row order instead of a join walked through an index: on a large book
    // that is several times faster, and only the few columns a row shows are decoded.
    Sqlite3Sql dataSql("select contact_id,type,data1,data2 from data");
    appendContactFilter(dataSql, groupId, QString());
    constexpr qsizetype kFewHits = 2000;
    if (hits && hits->size() <= kFewHits) {
        QStringList numbers;
        numbers.reserve(hits->size());
        for (const qint64 id : std::as_const(*hits))
            numbers.append(QString::number(id)); // numbers of our own, written into the text
        dataSql.appendSql((groupId != 0 ? QStringLiteral(" and contact_id in (") : QStringLiteral(" where contact_id in ("))
                          + numbers.join(u',') + u')');
    }
    dataSql.appendSql(QStringLiteral(" order by _id asc"));

    QList<ContactSummary> rows;
    QHash<qint64, qsizetype> rowOf;
    {
        Sqlite3Cursor c = m_db.queryThrow(dataSql);
        while (c.moveNext()) {
            const qint64 contactId = c.getInt64(0);
            if (hits && !hits->contains(contactId))
                continue;
            auto it = rowOf.constFind(contactId);
            if (it == rowOf.cend()) {
                it = rowOf.insert(contactId, rows.size());
                rows.append(ContactSummary(contactId, QString(), QString()));
            }
            ContactSummary &row = rows[*it];
            const std::optional<pim::EntityType> type = pim::entityTypeOf(c.getInt(1));
            if (!type)
                continue;
            switch (*type) {
            case pim::ENTITY_PHONE:
                row.offerPhone(c.getText(2), c.getText(3).toInt());
                break;
            case pim::ENTITY_EMAIL:
                if (row.email().isEmpty())
                    row.setEmail(c.getText(2));
                break;
            case pim::ENTITY_POSTAL:
                if (row.address().isEmpty())
                    row.setAddress(c.getText(2));
                break;
            case pim::ENTITY_PHOTO:
                row.setHasPhoto(true);
                break;
            case pim::ENTITY_ORGANIZATION:
                if (row.organization().isEmpty())
                    row.setOrganization(c.getText(2));
                break;
            default:
                break;
            }
        }
    }

    // Data rows whose contact row is gone are not listed, as with the joined search.
    QList<bool> named(rows.size(), false);
    Sqlite3Cursor c = m_db.queryThrow(Sqlite3Sql("select _id,src_id,full_name from contact"));
    while (c.moveNext()) {
        const auto it = rowOf.constFind(c.getInt64(0));
        if (it == rowOf.cend())
            continue;
        rows[*it].setSrcId(c.getText(1));
        rows[*it].setFullName(c.getText(2));
        named[*it] = true;
    }
    QList<ContactSummary> result;
    result.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (named.at(i))
            result.append(std::move(rows[i]));
    std::stable_sort(result.begin(), result.end(), [](const ContactSummary &a, const ContactSummary &b) {
        return QString::compare(a.fullName(), b.fullName(), Qt::CaseSensitive) < 0;
    });
    return result;
}

QByteArray LocalDb::loadPhotoBytes(qint64 contactId)
{
    ensureOpen();
    Sqlite3Sql sql("select data15 from data where contact_id=? and type=? order by _id asc limit 1");
    sql.addInt64Param(contactId);
    sql.addIntParam(pim::code(pim::ENTITY_PHOTO));
    Sqlite3Cursor c = m_db.queryThrow(sql);
    return c.moveNext() ? c.getBlob(0) : QByteArray();
}

namespace {

// Binds what follows the row id in an entity insert (either statement of statementsOf). A
// photo gets the hash of its bytes first: that is what is stored, so callers see it too.
Sqlite3Prepared &bindInsert(Sqlite3Prepared &insert, qint64 contactId, pim::EntityType type, Entity &entity)
{
    if (type == pim::ENTITY_PHOTO)
        entity.setValue(pim::photo::Hash, photoHash(entity));
    insert.int64(contactId).int64(pim::code(type)).text(entity.srcId());
    for (int column : typeColumns()[pim::code(type)]) {
        if (type == pim::ENTITY_PHOTO && column == pim::photo::Bytes)
            insert.blob(entity.bytes(pim::photo::Bytes));
        else
            insert.text(entity.text(column));
    }
    return insert;
}

} // namespace

void LocalDb::insertEntity(qint64 contactId, pim::EntityType type, Entity &entity)
{
    requireEntityType(type);
    ensureOpen();
    entity.setId(bindInsert(inserter(pim::code(type)), contactId, type, entity).execute());
}

qint64 LocalDb::nextEntityId()
{
    ensureOpen();
    // Ids are never given twice: past the largest ever given, not only the largest stored now.
    Sqlite3Cursor c = m_db.queryThrow(
        Sqlite3Sql("select max(coalesce((select seq from sqlite_sequence where name='data'),0),"
                   "coalesce((select max(_id) from data),0))+1"));
    return c.moveNext() ? c.getInt64(0) : 1;
}

void LocalDb::insertEntityWithId(qint64 contactId, pim::EntityType type, Entity &entity)
{
    requireEntityType(type);
    if (entity.id() <= 0)
        throw Sqlite3Exception(-1, "an entity stored under its own id needs one");
    ensureOpen();
    std::unique_ptr<Sqlite3Prepared> &slot = m_insertsWithId.at(std::size_t(pim::code(type)));
    Sqlite3Prepared &insert = prepared(slot, statementsOf(type).insertWithId);
    (void)bindInsert(insert.int64(entity.id()), contactId, type, entity).execute();
}

void LocalDb::updateEntity(pim::EntityType type, const Entity &entity)
{
    requireEntityType(type);
    ensureOpen();
    Sqlite3Sql sql(statementsOf(type).update);
    sql.addTextParam(entity.srcId());
    bindEntityValues(sql, type, entity);
    sql.addInt64Param(entity.id());
    m_db.executeThrow(sql);
}

void LocalDb::updateEntitySrcId(qint64 entityId, const QString &srcId)
{
    ensureOpen();
    // Bound as UTF-8, the file's encoding: identifiers are short ASCII, and SQLite would otherwise
    // convert each one when the statement runs.
    prepared(m_entitySrcIdUpdate, QStringLiteral("update data set src_id=? where _id=?"))
        .utf8(srcId.toUtf8())
        .int64(entityId)
        .execute();
}

namespace {

// The pairs as one JSON object, {"row id": "identifier", ...}, for one statement over all of
// them: json_each gives each pair as key and value without parsing anything further.
QByteArray srcIdsAsJson(const LocalDb::SrcIds &srcIds)
{
    static constexpr char kHex[] = "0123456789abcdef";
    qsizetype size = 2;
    for (const auto &pair : srcIds)
        size += 32 + pair.second.size() * 6;
    QByteArray json(size, Qt::Uninitialized);
    char *out = json.data();
    *out++ = '{';
    bool first = true;
    for (const auto &[rowId, srcId] : srcIds) {
        if (!first)
            *out++ = ',';
        first = false;
        *out++ = '"';
        out = std::to_chars(out, out + 24, rowId).ptr;
        *out++ = '"';
        *out++ = ':';
        *out++ = '"';
        const QByteArray utf8 = srcId.toUtf8(); // JSON text may hold any character but these below
        for (const char c : utf8) {
            if (c == '"' || c == '\\') {
                *out++ = '\\';
                *out++ = c;
            } else if (static_cast<unsigned char>(c) < 0x20) {
                *out++ = '\\';
                *out++ = 'u';
                *out++ = '0';
                *out++ = '0';
                *out++ = kHex[(c >> 4) & 0xf];
                *out++ = kHex[c & 0xf];
            } else {
                *out++ = c;
            }
        }
        *out++ = '"';
    }
    *out++ = '}';
    json.truncate(out - json.constData());
    return json;
}

} // namespace

void LocalDb::updateContactSrcIds(const SrcIds &srcIds)
{
    updateSrcIds(m_contactSrcIdsUpdate, QStringLiteral("contact"), srcIds);
}

void LocalDb::updateEntitySrcIds(const SrcIds &srcIds)
{
    updateSrcIds(m_entitySrcIdsUpdate, QStringLiteral("data"), srcIds);
}

void LocalDb::updateSrcIds(std::unique_ptr<Sqlite3Prepared> &slot, const QString &table, const SrcIds &srcIds)
{
    // One statement for the whole list: run once per row, SQLite would set up and free the
    // statement's memory for every row, which costs more than the update itself.
    if (srcIds.isEmpty())
        return;
    ensureOpen();
    prepared(slot, QStringLiteral("update %1 set src_id=j.value from json_each(?) as j where %1._id=cast(j.key as integer)")
                       .arg(table))
        .utf8(srcIdsAsJson(srcIds))
        .execute();
}

void LocalDb::deleteEntity(qint64 entityId)
{
    ensureOpen();
    m_db.executeThrow(QStringLiteral("delete from data where _id=%1").arg(entityId));
}

void LocalDb::readEntityValues(const Sqlite3Cursor &cursor, pim::EntityType type, Entity &entity)
{
    for (int column : columnsOfType(type)) {
        const QString &key = Entity::keyOfColumn(column);
        entity.setValue(column,
                        column == pim::photo::Bytes ? QVariant(cursor.getBlob(key)) : QVariant(cursor.getText(key)));
    }
}

int LocalDb::countContacts(qint64 groupId)
{
    ensureOpen();
    Sqlite3Sql sql("select count(distinct contact_id) from data");
    appendContactFilter(sql, groupId, QString());
    Sqlite3Cursor c = m_db.queryThrow(sql);
    return c.moveNext() ? c.getInt(0) : 0;
}

QHash<qint64, int> LocalDb::countGroupMembers()
{
    ensureOpen();
    const QString groupColumn = Entity::keyOfColumn(pim::group::RowId);
    Sqlite3Sql sql(QStringLiteral("select %1,count(distinct contact_id) from data where type=? group by %1")
                       .arg(groupColumn));
    sql.addIntParam(pim::code(pim::ENTITY_GROUP));
    QHash<qint64, int> counts;
    Sqlite3Cursor c = m_db.queryThrow(sql);
    while (c.moveNext())
        counts.insert(c.getText(0).toLongLong(), c.getInt(1));
    return counts;
}

QList<ContactGroup> LocalDb::listGroups()
{
    ensureOpen();
    Sqlite3Cursor c = m_db.queryThrow(Sqlite3Sql("select * from contact_group order by name asc"));
    const int idCol = c.columnIndex(QStringLiteral("_id"));
    const int nameCol = c.columnIndex(QStringLiteral("name"));
    QList<ContactGroup> groups;
    while (c.moveNext())
        groups.append(ContactGroup(c.getInt64(idCol), c.getText(nameCol)));
    return groups;
}

qint64 LocalDb::ensureGroup(const QString &name)
{
    // Whole name, ASCII case ignored, no wildcards: "A_B" must not land in group "AxB".
    Sqlite3Sql find("select _id from contact_group where name=? collate nocase order by _id limit 1");
    find.addTextParam(name);
    Sqlite3Cursor c = m_db.queryThrow(find);
    if (c.moveNext())
        return c.getInt64(0);
    Sqlite3Sql insert("insert into contact_group(name) values(?)");
    insert.addTextParam(name);
    m_db.executeThrow(insert);
    return m_db.lastInsertId();
}

void LocalDb::deleteGroup(qint64 groupId)
{
    ensureOpen();
    m_db.executeThrow(QStringLiteral("delete from contact_group where _id=%1").arg(groupId));
}

void LocalDb::removeGroupMembership(qint64 contactId)
{
    m_db.executeThrow(QStringLiteral("delete from data where type=%1 and contact_id=%2")
                          .arg(pim::code(pim::ENTITY_GROUP))
                          .arg(contactId));
}

Entity LocalDb::setContactGroup(qint64 contactId, qint64 groupId, const QString &groupName)
{
    removeGroupMembership(contactId);
    Sqlite3Sql sql(QStringLiteral("insert into data(type,contact_id,%1,%2) values(?,?,?,?)")
                       .arg(Entity::keyOfColumn(pim::group::RowId), Entity::keyOfColumn(pim::group::Name)));
    sql.addIntParam(pim::code(pim::ENTITY_GROUP));
    sql.addInt64Param(contactId);
    sql.addTextParam(QString::number(groupId));
    sql.addTextParam(groupName);
    m_db.executeThrow(sql);
    Entity membership(m_db.lastInsertId(), QString());
    membership.setValue(pim::group::RowId, QVariant(qulonglong(groupId)));
    membership.setValue(pim::group::Name, groupName);
    return membership;
}

LocalDb::SaveResult LocalDb::saveContacts(const Contact &incoming, Contact *previous, const Deferral *deferral)
{
    ensureOpen();
    const qint64 existingId = findContactIdByName(incoming.fullName());
    if (deferral && existingId != 0 && deferral->beforeMergingInto)
        deferral->beforeMergingInto(existingId);
    if (previous)
        *previous = Contact();
    // On an exception the guard rolls back and the original message reaches the caller: the
    // user must see why the save failed.
    Transaction transaction(*this);
    SaveResult saved;
    Contact &result = saved.stored;
    bool &merged = saved.merged;
    EntityMap &written = saved.written;
    // Entities left to the caller take negative ids while the merge runs, so that a second
    // entity of a single-valued type updates the first as a stored one would.
    const bool deferring = deferral && existingId == 0 && deferral->defers;
    qint64 unstored = 0;
    {
        if (existingId != 0) {
            merged = true;
            result = loadContact(existingId);
            if (previous)
                *previous = result;
        } else {
            merged = false;
            result = Contact(0, QString(), incoming.fullName());
            insertContact(result);
            const QList<Entity> names = incoming.entities(pim::ENTITY_NAME);
            if (!names.isEmpty()) {
                Entity name = names.first();
                name.setSrcId(QString());
                insertEntity(result.id(), pim::ENTITY_NAME, name);
                result.entities()[pim::ENTITY_NAME].append(name);
                written[pim::ENTITY_NAME].append(name);
            }
        }
        for (auto it = incoming.entities().cbegin(); it != incoming.entities().cend(); ++it) {
            const pim::EntityType type = it.key();
            const bool deferred = deferring && type != pim::ENTITY_NAME && deferral->defers(type);
            for (const Entity &entity : it.value()) {
                Entity out;
                if (!mergeEntityIntoList(*m_rule, type, result.entities()[type], entity, out))
                    continue;
                if (type == pim::ENTITY_GROUP)
                    out.setValue(pim::group::RowId, QString::number(ensureGroup(out.text(pim::group::Name))));
                if (out.id() == 0) {
                    if (deferred)
                        out.setId(--unstored);
                    else
                        insertEntity(result.id(), type, out);
                    result.entities()[type].last() = out; // the merge appended it without an id
                } else {
                    if (!deferred)
                        updateEntity(type, out);
                    // The merge changed a copy (and of a single-valued type appended one): the
                    // result must show what the row now holds, once.
                    QList<Entity> &list = result.entities()[type];
                    bool replaced = false;
                    for (qsizetype i = 0; i < list.size();) {
                        if (list.at(i).id() != out.id()) {
                            ++i;
                        } else if (!replaced) {
                            list[i++] = out;
                            replaced = true;
                        } else {
                            list.removeAt(i);
                        }
                    }
                }
                if (!deferred)
                    written[type].append(out);
            }
            if (deferred) {
                QList<Entity> held = result.entities().take(type);
                for (Entity &entity : held)
                    entity.setId(0);
                if (!held.isEmpty())
                    saved.deferred.insert(type, std::move(held));
            }
        }
        // Entity types with nothing stored leave no empty list behind in the result.
        result.entities().removeIf([](const auto &entry) { return entry.value().isEmpty(); });
        transaction.commit();
    }
    return saved;
}
