/*
 * Helpers for the Android sync tests: they find the peer scripts and data fixtures, pick loopback
 * ports, and run a Python companion simulator. FakeAdb puts the peers directory first on PATH and
 * keeps its state in its own directory: phones.json for the phone list, a "server" marker file,
 * and calls.log for recorded invocations. Every phone edit reads the whole config with config(),
 * changes it and writes it back with save(). compareCacheWithBook closes the cache, reopens its
 * SQLite file read-only and checks each book entity against the stored data rows. It returns an
 * empty string on a match, or a message describing the first difference.
 */
#include "AndroidTestSupport.h"

#include "android/AndroidLocalPort.h"

#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QTcpServer>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

namespace androidtest {

QString peersDir()
{
    return QStringLiteral(QCP_PEERS_DIR);
}

QString fixture(const QString &name)
{
    return QStringLiteral(QCP_ANDROID_DATA_DIR) + u'/' + name;
}

int freePort()
{
    // Listening on port 0 makes the system pick an unused port. The listener closes when it goes
    // out of scope, which frees the port for the caller.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        qFatal("no free port");
    return server.serverPort();
}

QString serialWithFreePort(const QString &name)
{
    // A port counts as free if a throwaway listener can bind it on loopback.
    const auto isFree = [](int port) {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, quint16(port));
    };
    QString serial = name;
    // Tries the plain name first, then "name-1", "name-2" and so on, until the port
    // androidLocalPort derives from the serial can be bound.
    for (int n = 1; !isFree(androidLocalPort(serial)); ++n)
        serial = QStringLiteral("%1-%2").arg(name).arg(n);
    return serial;
}

FakeAdb::FakeAdb()
    : m_oldPath(qgetenv("PATH"))
{
    // Prepending the peers directory means an adb found there wins over any installed one. The
    // state directory is exported through QCP_ADB_SIM_STATE.
    qputenv("PATH", QFile::encodeName(peersDir()) + ':' + m_oldPath);
    qputenv("QCP_ADB_SIM_STATE", QFile::encodeName(m_dir.path()));
    // Starts with an empty phone list and with the server marker present.
    save(QJsonObject{{QStringLiteral("phones"), QJsonArray()}});
    setServerRunning(true);
}

void FakeAdb::setServerRunning(bool running)
{
    // The server state is just whether this file exists; opening it for writing creates it.
    QFile server(m_dir.filePath(QStringLiteral("server")));
    if (!running)
        server.remove();
    else if (!server.open(QIODevice::WriteOnly))
        qFatal("cannot write the adb stand-in's server state");
}

bool FakeAdb::serverRunning() const
{
    return QFile::exists(m_dir.filePath(QStringLiteral("server")));
}

FakeAdb::~FakeAdb()
{
    // Puts back the PATH captured at construction and drops the state variable.
    qputenv("PATH", m_oldPath);
    qunsetenv("QCP_ADB_SIM_STATE");
}

QJsonObject FakeAdb::config() const
{
    // A missing file, or contents that are not a JSON object, both give an empty object.
    QFile file(m_dir.filePath(QStringLiteral("phones.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void FakeAdb::save(const QJsonObject &config) const
{
    // Writes to a temporary name first, then renames it over phones.json. Any failure ends the
    // test through qFatal.
    QFile file(m_dir.filePath(QStringLiteral("phones.json.tmp")));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the adb stand-in's state");
    file.write(QJsonDocument(config).toJson());
    file.close();
    // Replaced in one step: the stand-in polled meanwhile must never find no file (no phones).
    if (std::rename(QFile::encodeName(file.fileName()).constData(),
                    QFile::encodeName(m_dir.filePath(QStringLiteral("phones.json"))).constData())
        != 0)
        qFatal("cannot replace the adb stand-in's state");
}

void FakeAdb::addPhone(const QString &serial, const QString &book, bool companionInstalled, const QStringList &simArgs,
                       const QString &state)
{
    // Appends without checking for duplicates, so adding a serial twice leaves two entries. A
    // phone counts as having the companion when the package name below appears in its package
    // list.
    QJsonObject c = config();
    QJsonArray phones = c.value(QStringLiteral("phones")).toArray();
    QJsonArray packages;
    if (companionInstalled)
        packages.append(QStringLiteral("com.quillmarten.contactssync"));
    phones.append(QJsonObject{{QStringLiteral("serial"), serial},
                              {QStringLiteral("state"), state},
                              {QStringLiteral("book"), book},
                              {QStringLiteral("packages"), packages},
                              {QStringLiteral("sim_args"), QJsonArray::fromStringList(simArgs)}});
    c.insert(QStringLiteral("phones"), phones);
    save(c);
}

void FakeAdb::setPhoneState(const QString &serial, const QString &state)
{
    QJsonObject c = config();
    QJsonArray phones;
    // Rebuilds the array, updating every entry whose serial matches. An unknown serial changes
    // nothing, but the file is still rewritten.
    for (const QJsonValue &phone : c.value(QStringLiteral("phones")).toArray()) {
        QJsonObject p = phone.toObject();
        if (p.value(QStringLiteral("serial")).toString() == serial)
            p.insert(QStringLiteral("state"), state);
        phones.append(p);
    }
    c.insert(QStringLiteral("phones"), phones);
    save(c);
}

void FakeAdb::removePhone(const QString &serial)
{
    QJsonObject c = config();
    QJsonArray kept;
    // Drops every entry with that serial and keeps the rest in order.
    for (const QJsonValue &phone : c.value(QStringLiteral("phones")).toArray()) {
        if (phone.toObject().value(QStringLiteral("serial")).toString() != serial)
            kept.append(phone);
    }
    c.insert(QStringLiteral("phones"), kept);
    save(c);
}

void FakeAdb::setModeArgs(const QString &serial, const QString &mode, const QStringList &simArgs)
{
    QJsonObject c = config();
    QJsonArray phones;
    for (const QJsonValue &value : c.value(QStringLiteral("phones")).toArray()) {
        QJsonObject phone = value.toObject();
        if (phone.value(QStringLiteral("serial")).toString() == serial)
            phone.insert(QStringLiteral("sim_args_") + mode, QJsonArray::fromStringList(simArgs));
        phones.append(phone);
    }
    c.insert(QStringLiteral("phones"), phones);
    save(c);
}

void FakeAdb::set(const QString &key, const QString &value)
{
    QJsonObject c = config();
    // Sets a top-level string value and replaces any earlier value under that key.
    c.insert(key, value);
    save(c);
}

QList<QStringList> FakeAdb::calls() const
{
    QList<QStringList> result;
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // Each non-empty line is one call, with its fields separated by tabs. If there is no calls.log
    // yet, the result is an empty list.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            result.append(QString::fromUtf8(line).split(u'\t'));
    }
    return result;
}

bool FakeAdb::companionInstalled(const QString &serial) const
{
    // The first entry with a matching serial decides the answer; an unknown serial gives false.
    for (const QJsonValue &phone : config().value(QStringLiteral("phones")).toArray()) {
        const QJsonObject p = phone.toObject();
        if (p.value(QStringLiteral("serial")).toString() == serial)
            return p.value(QStringLiteral("packages")).toArray().contains(QStringLiteral("com.quillmarten.contactssync"));
    }
    return false;
}

SimProcess::~SimProcess()
{
    // Kills a simulator that is still running and waits up to five seconds for it to exit.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void SimProcess::start(const QStringList &arguments, const QString &readyFile)
{
    // The simulator's stderr goes to the test's own output.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("python3"),
                    QStringList{peersDir() + QStringLiteral("/android_sim.py")} + arguments
                        + QStringList{QStringLiteral("--ready"), readyFile});
    if (!m_process.waitForStarted(10000))
        qFatal("cannot start the companion simulator");
    // Polls every 10 ms, up to 1000 times (about ten seconds), for the ready file. The file
    // appearing is the only sign that the simulator is listening.
    for (int i = 0; i < 1000 && !QFile::exists(readyFile); ++i)
        QThread::msleep(10);
    if (!QFile::exists(readyFile))
        qFatal("the companion simulator did not start listening");
}

void writeEmptyBook(const QString &path, const QString &id)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    // A book with the given id and no contacts.
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("device"), QStringLiteral("Empty Phone")},
                                         {QStringLiteral("id"), id},
                                         {QStringLiteral("next_key"), 9000},
                                         {QStringLiteral("contacts"), QJsonArray()}})
                   .toJson());
}

QList<QByteArray> receivedLines(const QString &logPath)
{
    QFile file(logPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A file ending in a newline splits into a trailing empty element, which is dropped here, so
    // "a\nb\n" gives two lines. Empty lines in the middle are kept.
    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void generateBook(const QString &path, int count, int photosEvery)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QStringLiteral("python3"),
                  {peersDir() + QStringLiteral("/android_sim.py"), QStringLiteral("generate"), QStringLiteral("--count"),
                   QString::number(count), QStringLiteral("--photos-every"), QString::number(photosEvery),
                   QStringLiteral("--out"), path});
    // Waits up to a minute; a timeout or a non-zero exit ends the test.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("cannot generate an address book");
}

QJsonObject loadBook(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Returns an empty object if the file is missing or is not a JSON object.
    return QJsonDocument::fromJson(file.readAll()).object();
}

namespace {

// The label words the books use, with their codes, kept apart from the program's table.
int wordCode(int table, const QString &word)
{
    // The key is the table number and the word joined by a colon; for example, wordCode(3, "work")
    // looks up "3:work" and returns 3. Words not in the table give 0. The hash is built once, on
    // first use.
    static const QHash<QString, int> codes{
        {QStringLiteral("3:home"), 1},      {QStringLiteral("3:mobile"), 2},      {QStringLiteral("3:work"), 3},
        {QStringLiteral("3:work mobile"), 17}, {QStringLiteral("3:other"), 0},    {QStringLiteral("3:pager"), 6},
        {QStringLiteral("4:home"), 1},      {QStringLiteral("4:work"), 2},        {QStringLiteral("4:other"), 0},
        {QStringLiteral("4:mobile"), 4},    {QStringLiteral("6:birthday"), 3},    {QStringLiteral("6:anniversary"), 1},
        {QStringLiteral("8:work"), 2},      {QStringLiteral("8:home"), 1},        {QStringLiteral("99:skype"), 4},
        {QStringLiteral("99:qq"), 5},       {QStringLiteral("99:jabber"), 8},     {QStringLiteral("99:icq"), 7},
        {QStringLiteral("10:work"), 1},     {QStringLiteral("11:parnet"), 9},     {QStringLiteral("11:sister"), 13},
        {QStringLiteral("11:spouse"), 14},  {QStringLiteral("12:home"), 1},       {QStringLiteral("12:work"), 2},
        {QStringLiteral("13:blog"), 2},     {QStringLiteral("13:homepage"), 1},
    };
    return codes.value(QString::number(table) + u':' + word, 0);
}

// One data row joined with its contact. columns[1] to columns[15] hold data1 to data15, and index
// 0 is never filled.
struct Row
{
    int type = 0;
    qint64 contactId = 0;
    QString contactSrcId;
    QString fullName;
    QVariant columns[16];
};

QString text(const QVariant &v)
{
    // Values are compared as text, so a NULL column (an invalid QVariant) equals an empty expected
    // field.
    return v.toString();
}

// What the cache must hold for one book entity: column -> value.
QMap<int, QVariant> expectedColumns(int type, const QJsonArray &fieldsJson, const QHash<QString, qint64> &groups)
{
    // Pads the field list to eight entries so f[0] to f[7] can be indexed freely; missing fields
    // count as empty strings.
    QStringList f;
    for (const QJsonValue &v : fieldsJson)
        f.append(v.toString());
    while (f.size() < 8)
        f.append(QString());
    QMap<int, QVariant> e;
    using namespace pim;
    // A custom label takes priority. Fields ["", "Gym", ...] give CustomLabel "Gym" and Label "0",
    // while ["home", "", ...] give an empty CustomLabel and Label set to wordCode(table, "home").
    const auto label = [&](int table) {
        e[labelled::CustomLabel] = f[1];
        e[labelled::Label] = QString::number(f[1].isEmpty() ? wordCode(table, f[0]) : 0);
    };
    const std::optional<EntityType> known = entityTypeOf(type);
    // An unknown type code yields no expected columns, so only its type and contact are checked.
    if (!known)
        return e;
    switch (*known) {
    case ENTITY_NAME: {
        e[name::Prefix] = f[0];
        e[name::First] = f[1];
        e[name::Middle] = f[2];
        e[name::Last] = f[3];
        e[name::Suffix] = f[4];
        // The display name is built from the same fields with the program's formatFullName, so the
        // check follows its formatting rules.
        Entity person;
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            person.setValue(it.key(), it.value());
        e[name::Display] = formatFullName(person);
        break;
    }
    case ENTITY_PHOTO:
        // The book stores photos as base64; here they are decoded to raw bytes, which are later
        // compared byte for byte.
        e[photo::Bytes] = QByteArray::fromBase64(f[0].toLatin1());
        break;
    case ENTITY_PHONE:
    case ENTITY_EMAIL:
    case ENTITY_RELATION:
    case ENTITY_WEBSITE:
        label(type);
        e[labelled::Value] = f[2];
        break;
    case ENTITY_NICKNAME:
        // The nickname label is always "1", whatever the first two fields hold.
        e[nickname::Label] = QStringLiteral("1");
        e[nickname::Name] = f[2];
        break;
    case ENTITY_EVENT:
        label(type);
        // A date gains a midnight time part, so "1990-05-01" is expected as "1990-05-01T00:00:00";
        // an empty date stays empty.
        e[event::Date] = f[2].isEmpty() ? QString() : f[2] + QStringLiteral("T00:00:00");
        break;
    case ENTITY_GROUP:
        e[group::Name] = f[0];
        // The group row id is looked up by name in contact_group, and is "-1" when no group has
        // that name.
        e[group::RowId] = QString::number(groups.value(f[0], -1));
        break;
    case ENTITY_IM:
        label(type);
        e[im::CustomProtocol] = f[3];
        // IM protocols use table 99. As with labels, a custom protocol in f[3] forces the protocol
        // code to "0".
        e[im::Protocol] = QString::number(f[3].isEmpty() ? wordCode(99, f[2]) : 0);
        e[im::Handle] = f[4];
        break;
    case ENTITY_NOTE:
        e[note::Text] = f[0];
        break;
    case ENTITY_ORGANIZATION:
        label(type);
        e[organization::Company] = f[2];
        e[organization::Department] = f[3];
        e[organization::Title] = f[4];
        break;
    case ENTITY_POSTAL: {
        label(type);
        e[postal::Country] = f[2];
        e[postal::Region] = f[3];
        e[postal::City] = f[4];
        e[postal::Street] = f[5];
        e[postal::Postcode] = f[6];
        // The formatted address is built from every column set so far, label included, using the
        // program's formatAddress.
        Entity address;
        for (auto it = e.cbegin(); it != e.cend(); ++it)
            address.setValue(it.key(), it.value());
        e[postal::Formatted] = formatAddress(address);
        break;
    }
    default:
        break;
    }
    return e;
}

class ReadOnlyDb final
{
public:
    explicit ReadOnlyDb(const QString &path)
    {
        // Opens read-only, so the checks cannot change the cache; a failure to open ends the test.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~ReadOnlyDb() { sqlite3_close(m_db); }
    ReadOnlyDb(const ReadOnlyDb &) = delete;
    ReadOnlyDb &operator=(const ReadOnlyDb &) = delete;

    // Returns the first column of the first row, or -1 if there is no row or the statement did not
    // prepare.
    qint64 scalar(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        qint64 value = -1;
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    }

    sqlite3 *handle() const { return m_db; }

private:
    sqlite3 *m_db = nullptr;
};

QVariant columnValue(sqlite3_stmt *stmt, int index)
{
    // NULL maps to an invalid QVariant and BLOB to bytes. Every other type is read as UTF-8 text,
    // so SQLite converts numbers to their text form.
    switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, index)),
                          sqlite3_column_bytes(stmt, index));
    default:
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, index)),
                                 sqlite3_column_bytes(stmt, index));
    }
}

} // namespace

int contactCount(LocalDb &cache)
{
    // The cache is closed before its file is read through a separate read-only connection.
    cache.close();
    return int(ReadOnlyDb(cache.path()).scalar("SELECT count(*) FROM contact"));
}

int dataRowCount(LocalDb &cache)
{
    cache.close();
    return int(ReadOnlyDb(cache.path()).scalar("SELECT count(*) FROM data"));
}

QString compareCacheWithBook(LocalDb &cache, const QJsonObject &book)
{
    // Closes the cache before opening its file read-only.
    cache.close();
    ReadOnlyDb db(cache.path());
    // Maps group name to row _id; if two groups share a name, the later row wins.
    QHash<QString, qint64> groups;
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(), "SELECT _id, name FROM contact_group", -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW)
            groups.insert(columnValue(stmt, 1).toString(), sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
    }
    // Keyed by the data row's src_id, which must match the identifier built from the book below.
    QHash<QString, Row> rows; // by the entity's src_id
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db.handle(),
                           "SELECT d.type, d.contact_id, c.src_id, c.full_name, d.src_id, d.data1, d.data2, d.data3, "
                           "d.data4, d.data5, d.data6, d.data7, d.data8, d.data9, d.data10, d.data11, d.data12, "
                           "d.data13, d.data14, d.data15 FROM data d LEFT JOIN contact c ON c._id = d.contact_id",
                           -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            Row row;
            row.type = sqlite3_column_int(stmt, 0);
            row.contactId = sqlite3_column_int64(stmt, 1);
            row.contactSrcId = columnValue(stmt, 2).toString();
            row.fullName = columnValue(stmt, 3).toString();
            // Result columns 5 to 19 are data1 to data15, hence the offset 4 + column.
            for (int column = 1; column <= 15; ++column)
                row.columns[column] = columnValue(stmt, 4 + column);
            const QString srcId = columnValue(stmt, 4).toString();
            // Two rows with the same src_id fail at once rather than one replacing the other.
            if (rows.contains(srcId))
                return QStringLiteral("two rows with the identifier %1").arg(srcId);
            rows.insert(srcId, row);
        }
        sqlite3_finalize(stmt);
    }
    const QJsonArray contacts = book.value(QStringLiteral("contacts")).toArray();
    if (db.scalar("SELECT count(*) FROM contact") != contacts.size())
        return QStringLiteral("%1 contacts in the cache, %2 in the book")
            .arg(db.scalar("SELECT count(*) FROM contact"))
            .arg(contacts.size());
    qsizetype entityCount = 0;
    for (const QJsonValue &contactValue : contacts) {
        const QJsonObject contact = contactValue.toObject();
        const qint64 key = contact.value(QStringLiteral("key")).toInteger();
        // key2 defaults to key when the book omits it.
        const qint64 key2 = contact.value(QStringLiteral("key2")).toInteger(key);
        QString nameId;
        // A contact's src_id is expected to be the id of its first name entity. For key 7, no key2
        // and a name entity with key 3, that id is "1/7/7/3". With no name entity the expected id
        // stays empty, which matches a row whose contact is missing from the LEFT JOIN.
        for (const QJsonValue &entityValue : contact.value(QStringLiteral("entities")).toArray()) {
            const QJsonObject entity = entityValue.toObject();
            if (entity.value(QStringLiteral("type")).toInt() == pim::code(pim::ENTITY_NAME) && nameId.isEmpty())
                nameId = QStringLiteral("1/%1/%2/%3").arg(key).arg(key2).arg(entity.value(QStringLiteral("key")).toInteger());
        }
        for (const QJsonValue &entityValue : contact.value(QStringLiteral("entities")).toArray()) {
            ++entityCount;
            const QJsonObject entity = entityValue.toObject();
            const int type = entity.value(QStringLiteral("type")).toInt();
            // For example, type 5, key 7, key2 7 and entity key 12 give "5/7/7/12".
            const QString id = QStringLiteral("%1/%2/%3/%4")
                                   .arg(type)
                                   .arg(key)
                                   .arg(key2)
                                   .arg(entity.value(QStringLiteral("key")).toInteger());
            if (!rows.contains(id))
                return QStringLiteral("entity %1 missing from the cache").arg(id);
            const Row &row = rows.value(id);
            if (row.type != type)
                return QStringLiteral("entity %1 stored as type %2").arg(id).arg(row.type);
            if (row.contactSrcId != nameId)
                return QStringLiteral("entity %1 filed under contact %2, expected %3").arg(id, row.contactSrcId, nameId);
            const QMap<int, QVariant> expected =
                expectedColumns(type, entity.value(QStringLiteral("fields")).toArray(), groups);
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                // Only the columns the book defines are compared; any other data columns are
                // ignored.
                const QVariant &actual = row.columns[it.key()];
                const bool same = it.key() == pim::photo::Bytes ? actual.toByteArray() == it.value().toByteArray()
                                                                : text(actual) == text(it.value());
                if (!same) {
                    // Both values are cut to 80 characters so that photo bytes and long text stay
                    // readable.
                    return QStringLiteral("entity %1 data%2: cache '%3', book '%4'")
                        .arg(id)
                        .arg(it.key())
                        .arg(text(actual).left(80), text(it.value()).left(80));
                }
            }
            // The contact row's full_name must equal the display name computed for its name
            // entity.
            if (type == pim::code(pim::ENTITY_NAME) && row.fullName != expected.value(pim::name::Display).toString())
                return QStringLiteral("contact %1 full name '%2', expected '%3'")
                    .arg(id, row.fullName, expected.value(pim::name::Display).toString());
        }
    }
    // Every book entity has been found by now, so a higher row count means the cache holds extra
    // data rows.
    if (rows.size() != entityCount)
        return QStringLiteral("%1 data rows in the cache, %2 entities in the book").arg(rows.size()).arg(entityCount);
    return {};
}

} // namespace androidtest
