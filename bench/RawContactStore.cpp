/*
 * Writes and reads the same contact rows as LocalDb, but through the SQLite C API alone, as a
 * baseline for the benchmark. The constructor opens an existing file and the destructor closes it.
 * insertAll prepares one contact insert and one data insert per entity type, then writes every
 * contact and its entities inside a single transaction, rolling back if anything throws. scanAll
 * runs one join query, looks up its result columns by name once, and folds every value it reads
 * into a row count and a checksum. The Statement wrapper finalises each prepared statement when it
 * leaves scope.
 */
#include "bench/RawContactStore.h"

#include "core/localdb/LocalDb.h"
#include "core/model/EntityType.h"

#include <sqlite3.h>

#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

[[noreturn]] void fail(sqlite3 *db, const char *what)
{
    // A null handle can only come from a failed allocation, so that case gets a fixed text instead
    // of sqlite3_errmsg.
    throw std::runtime_error(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

// Finalises on scope exit, so an exception in the middle of a loop leaks nothing.
class Statement
{
public:
    Statement() = default;
    Statement(sqlite3 *db, const QByteArray &sql)
    {
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail(db, sql.constData());
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(Statement &&other) noexcept
        : m_stmt(std::exchange(other.m_stmt, nullptr))
    {
    }
    // Swapping rather than finalising means the statement this object held goes to the moved-from
    // temporary and is finalised when that temporary dies, as in insertData[code] =
    // Statement(...).
    Statement &operator=(Statement &&other) noexcept
    {
        std::swap(m_stmt, other.m_stmt);
        return *this;
    }
    [[nodiscard]] sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes. utf8 is destroyed when this function returns,
    // which happens before the statement is stepped.
    sqlite3_bind_text64(stmt, index, utf8.constData(), quint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void stepDone(sqlite3 *db, sqlite3_stmt *stmt)
{
    if (sqlite3_step(stmt) != SQLITE_DONE)
        fail(db, "insert");
    // Resetting lets the same prepared statement be bound again for the next row. Bindings that
    // are not rebound keep their old values.
    sqlite3_reset(stmt);
}

// Three fixed placeholders (contact_id, type, src_id) are followed by one per column of the type,
// in columnsOfType order. For a type with two columns keyed a and b the result is "insert into
// data(contact_id,type,src_id,a,b) values(?,?,?,?,?)", which matches insertAll binding from index
// 4.
QByteArray insertSql(pim::EntityType type)
{
    QStringList names;
    QStringList marks;
    for (int column : LocalDb::columnsOfType(type)) {
        names.append(Entity::keyOfColumn(column));
        marks.append(QStringLiteral("?"));
    }
    return QStringLiteral("insert into data(contact_id,type,src_id,%1) values(?,?,?,%2)")
        .arg(names.join(u','), marks.join(u','))
        .toUtf8();
}

} // namespace

RawContactStore::RawContactStore(const QString &path)
{
    const QByteArray file = path.toUtf8();
    // Without SQLITE_OPEN_CREATE the file must already exist. A missing path fails here and
    // throws.
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        // The handle is closed even when the open fails, so nothing leaks before the throw.
        sqlite3_close_v2(m_db);
        throw std::runtime_error(message + ": " + file.toStdString());
    }
}

RawContactStore::~RawContactStore()
{
    sqlite3_close_v2(m_db);
}

void RawContactStore::exec(const char *sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(m_db, sql);
}

void RawContactStore::insertAll(const QList<Contact> &contacts, qsizetype count)
{
    Statement insertContact(m_db, "insert into contact(src_id,full_name) values(?,?)");
    // The array is indexed by pim::code(type) and sized so that codes 0 to ENTITY_TYPE_LAST fit.
    // Slots of codes that are not in allEntityTypes stay default-constructed with a null
    // statement.
    std::array<Statement, pim::ENTITY_TYPE_LAST + 1> insertData;
    for (pim::EntityType type : pim::allEntityTypes)
        insertData[pim::code(type)] = Statement(m_db, insertSql(type));

    // Every statement is prepared before "begin", so a prepare failure throws before any
    // transaction is open.
    exec("begin");
    try {
        for (qsizetype i = 0; i < count; ++i) {
            const Contact &contact = contacts.at(i);
            sqlite3_stmt *c = insertContact.get();
            bindText(c, 1, contact.srcId());
            bindText(c, 2, contact.fullName());
            stepDone(m_db, c);
            // This is the rowid of the contact row just inserted, which becomes contact_id for
            // each of that contact's data rows.
            const sqlite3_int64 contactId = sqlite3_last_insert_rowid(m_db);
            for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
                const pim::EntityType type = it.key();
                sqlite3_stmt *d = insertData[pim::code(type)].get();
                for (const Entity &entity : it.value()) {
                    sqlite3_bind_int64(d, 1, contactId);
                    sqlite3_bind_int(d, 2, pim::code(type));
                    bindText(d, 3, entity.srcId());
                    int index = 4;
                    for (int column : LocalDb::columnsOfType(type)) {
                        // The photo bytes column is bound as a blob and every other column as
                        // UTF-8 text, mirroring how scanAll reads them back.
                        if (column == pim::photo::Bytes) {
                            const QByteArray bytes = entity.bytes(pim::photo::Bytes);
                            sqlite3_bind_blob64(d, index, bytes.constData(), quint64(bytes.size()), SQLITE_TRANSIENT);
                        } else {
                            bindText(d, index, entity.text(column));
                        }
                        ++index;
                    }
                    stepDone(m_db, d);
                }
            }
        }
        exec("commit");
    } catch (...) {
        // A rollback failure is ignored so that the exception that was caught is the one rethrown.
        sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        throw;
    }
}

RawContactStore::ScanResult RawContactStore::scanAll()
{
    Statement query(m_db, "select d.*,c.full_name,c.src_id as csrc_id from data as d inner join contact as c "
                          "on d.contact_id=c._id order by contact_id asc, d._id asc");
    sqlite3_stmt *s = query.get();
    // Result columns by name, resolved once, as LocalDb does.
    const int columnCount = sqlite3_column_count(s);
    auto indexOf = [&](const char *name) {
        for (int i = 0; i < columnCount; ++i) {
            if (qstrcmp(sqlite3_column_name(s, i), name) == 0)
                return i;
        }
        throw std::runtime_error(std::string("no result column ") + name);
    };
    const int id = indexOf("_id");
    const int type = indexOf("type");
    const int contactId = indexOf("contact_id");
    const int srcId = indexOf("src_id");
    const int fullName = indexOf("full_name");
    const int contactSrcId = indexOf("csrc_id");
    // The array is indexed by column number from 1 to ColumnCount, so slot 0 is never used.
    std::array<int, Entity::ColumnCount + 1> data{};
    for (int column = 1; column <= Entity::ColumnCount; ++column)
        data[column] = indexOf(Entity::keyOfColumn(column).toLatin1().constData());

    // An SQL NULL gives a null pointer and so a null QString of size 0.
    auto text = [s](int index) {
        const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(s, index));
        return utf8 ? QString::fromUtf8(utf8, sqlite3_column_bytes(s, index)) : QString();
    };

    ScanResult result;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++result.rows;
        result.checksum += sqlite3_column_int64(s, id) + sqlite3_column_int(s, type)
                           + sqlite3_column_int64(s, contactId);
        result.checksum += text(srcId).size() + text(fullName).size() + text(contactSrcId).size();
        // Columns 1 to ColumnCount-1 are read as text. The photo bytes column is read separately
        // below as a blob.
        for (int column = 1; column < Entity::ColumnCount; ++column)
            result.checksum += text(data[column]).size();
        const int bytes = data[pim::photo::Bytes];
        const void *blob = sqlite3_column_blob(s, bytes);
        result.checksum
            += blob ? QByteArray(static_cast<const char *>(blob), sqlite3_column_bytes(s, bytes)).size() : 0;
    }
    // Any step result other than SQLITE_ROW ends the loop. Anything but SQLITE_DONE means an error
    // and throws.
    if (rc != SQLITE_DONE)
        fail(m_db, "select");
    return result;
}
