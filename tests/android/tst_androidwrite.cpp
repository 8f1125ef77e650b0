// Transferring contacts to a phone: the real writer against the adb stand-in and the companion
// simulator over real sockets. Whatever is written is checked on the phone's own book, and the
// cache must mirror it field by field.

#include "WriteTestSupport.h"

#include "android/AndroidBatchWriter.h"
#include "android/AndroidContactWriter.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QTranslator>

#include <cstring>

using namespace androidtest;

namespace {

// Drives the contact writer against a simulated phone and checks both what the phone received and
// what the cache kept. transfer() wraps AndroidContactWriter::run and turns any thrown exception
// into the error of a WriteResult. SimulatedPhone keeps every line sent to it, so tests count
// "$ent:" lines by prefix and by batch and then compare the cache with the phone's book. The
// parser and batch tests bypass sockets: parseBatchAnswer gets raw answer bytes, and BatchWriter
// writes to a ScriptedPeer that replays a canned answer. The fault and cancel tests check that the
// cache, its indexes and the book match their state before the transfer.
struct WriteResult
{
    AndroidContactWriter::Outcome outcome = AndroidContactWriter::Outcome::Canceled;
    QString error;
    QString success;
    AndroidContactWriter::Plan plan;
};

// The defaults give no limits, no cancel hook and the writer's own held-contact bound.
WriteResult transfer(SimulatedPhone &phone, const QList<Contact> &contacts, simpleprotocol::Limits limits = {},
                     std::function<bool()> canceled = {}, qsizetype heldLimit = AndroidContactWriter::kHeldContacts)
{
    // outcome starts at Canceled and keeps that value when run throws, so a failure shows as a
    // non-empty error with outcome Canceled.
    WriteResult result;
    AndroidContactWriter::Hooks hooks;
    hooks.canceled = std::move(canceled);
    AndroidContactWriter writer(phone.cache(), phone.port(), hooks, std::move(limits));
    writer.setHeldContactLimit(heldLimit);
    try {
        result.outcome = writer.run(AndroidContactWriter::listSource(contacts));
        result.success = writer.successText();
    } catch (const std::exception &e) {
        result.error = QString::fromUtf8(e.what());
    }
    // The plan is read after the try block, so a failed run still reports it.
    result.plan = writer.plan();
    return result;
}

// The "$ent:" lines of each batch the phone received, by the type of record.
QList<int> recordsPerBatch(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    // Each "$batch:" line opens a new count, and later lines with the prefix add to it; prefixed
    // lines before the first batch are ignored because counts is still empty.
    QList<int> counts;
    for (const QByteArray &line : lines) {
        if (line == "$batch:")
            counts.append(0);
        else if (line.startsWith(prefix) && !counts.isEmpty())
            ++counts.last();
    }
    // Batches with none of the prefix are dropped, so 45 name records sent as 20, 20 and 5 give
    // {20, 20, 5} whatever else the batches held.
    counts.removeAll(0);
    return counts;
}

// Counts the lines with the prefix across all batches.
qsizetype countLines(const QList<QByteArray> &lines, const QByteArray &prefix)
{
    return std::count_if(lines.cbegin(), lines.cend(), [&](const QByteArray &l) { return l.startsWith(prefix); });
}

// The contact gets id 0, an empty source id and a display name from formatFullName; the extra
// entities are added in the order given.
Contact namedContact(const QString &first, const QString &last, std::initializer_list<std::pair<pim::EntityType, Entity>> entities)
{
    Entity name = testing::entity({{pim::name::First, first}, {pim::name::Last, last}});
    name.setValue(pim::name::Display, formatFullName(name));
    Contact contact(0, QString(), formatFullName(name));
    contact.addEntity(pim::ENTITY_NAME, name);
    for (const auto &[type, entity] : entities)
        contact.addEntity(type, entity);
    return contact;
}

// The cache's indexes by name: a transfer that drops some while it writes must leave every one
// of them behind, whether it commits, fails or is cancelled.
QStringList indexNames(LocalDb &db)
{
    // Opens the cache file directly, outside LocalDb.
    Sqlite3DB raw;
    raw.openThrow(db.path(), Sqlite3DB::OpenReadWrite);
    Sqlite3Cursor c = raw.queryThrow(
        Sqlite3Sql("select name from sqlite_master where type='index' and sql is not null order by name"));
    QStringList names;
    while (c.moveNext())
        names.append(c.getText(0));
    return names;
}

Entity phoneNumber(const QString &number, int label = 2)
{
    // With the default label 2 the phone line comes out with "mobile" in its label field, as the
    // expected line in mergeThatAddsANumber shows; the custom label is empty.
    return testing::entity({{pim::phone::Number, number}, {pim::phone::Label, QString::number(label)},
                            {pim::phone::CustomLabel, QString()}});
}

} // namespace

namespace {

// A peer that answers from a script and keeps what it is sent.
class ScriptedPeer final : public QIODevice
{
public:
    // The device opens itself in read-write mode, and reads consume the scripted answer from
    // m_read onward.
    explicit ScriptedPeer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        open(QIODevice::ReadWrite);
    }
    [[nodiscard]] bool isSequential() const override { return true; }
    // The unread rest of the script plus whatever QIODevice itself has buffered.
    [[nodiscard]] qint64 bytesAvailable() const override { return m_answer.size() - m_read + QIODevice::bytesAvailable(); }
    [[nodiscard]] bool canReadLine() const override
    {
        // A line can be read once any newline remains in the unread script.
        return m_answer.indexOf('\n', m_read) >= 0 || QIODevice::canReadLine();
    }

    QByteArray written;

protected:
    // Copies at most max bytes; at the end of the script it returns 0, which QIODevice treats as
    // no data rather than an error.
    qint64 readData(char *data, qint64 max) override
    {
        const qint64 n = std::min<qint64>(max, m_answer.size() - m_read);
        std::memcpy(data, m_answer.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char *data, qint64 size) override
    {
        // Everything written is kept, and each write reports full success.
        written.append(data, size);
        return size;
    }

private:
    QByteArray m_answer;
    qint64 m_read = 0;
};

} // namespace

class TestAndroidWrite final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    void splitsBatchAnswersBySentIdentifiers_data()
    {
        // Each expected entry is the index of the matched identifier in the sent list, a colon,
        // and the new identifier.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("expected"); // "record index:new identifier"
        QTest::addColumn<QString>("error");
        const QString a = QStringLiteral("1/12/12/-57=>1/9000/9000/9001");
        const QString b = QStringLiteral("3/13/13/-58=>3/9002/9002/9003");
        const QStringList both{QStringLiteral("0:1/9000/9000/9001"), QStringLiteral("1:3/9002/9002/9003")};
        // The same two answers concatenated, separated by a semicolon, or reversed with a space; a
        // reversed answer keeps its order in the result.
        QTest::newRow("concatenated") << a + b << both << QString();
        QTest::newRow("separated") << a + u';' + b << both << QString();
        QTest::newRow("in the other order, spaced") << b + u' ' + a << QStringList{both[1], both[0]} << QString();
        QTest::newRow("no mapping") << QString() << QStringList() << QString();
        // A foreign record in front and one at the end fail with different wording, "not sent" and
        // "not one", so the test matches each row's own text.
        QTest::newRow("a record that was not sent, first")
            << QStringLiteral("4/77/77/-9=>4/1/1/1") + a + b << QStringList() << QStringLiteral("not sent");
        QTest::newRow("a record that was not sent, last")
            << a + b + QStringLiteral("4/77/77/-9=>4/1/1/1") << QStringList() << QStringLiteral("not one");
        QTest::newRow("a new identifier of three numbers")
            << QStringLiteral("1/12/12/-57=>1/9000/9000") << QStringList() << QStringLiteral("not one");
    }

    void splitsBatchAnswersBySentIdentifiers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        // The third identifier is sent but never mapped in any row, and no row fails for it.
        const QList<QByteArrayView> sent{"1/12/12/-57", "3/13/13/-58", "3/13/13/70"};
        // Either the answer parses and matches the expected list exactly, or parseBatchAnswer
        // throws a runtime_error whose text contains the row's error; a row expecting an error
        // that parses fails at the QVERIFY2.
        try {
            QStringList got;
            // toLatin1 keeps every character here, since all the answers are ASCII.
            const QByteArray bytes = answer.toLatin1();
            for (const auto &[record, id] : androidwrite::parseBatchAnswer(bytes, sent))
                got.append(QString::number(record) + u':' + QString::fromLatin1(id));
            QVERIFY2(error.isEmpty(), "an answer that cannot be read was accepted");
            QCOMPARE(got, expected);
        } catch (const std::runtime_error &e) {
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    // The computer's side of one batch against a scripted answer: only records sent as new get
    // an identifier, and each of them must get one.
    void batchAnswerMapsOnlyTheNewRecordsSent_data()
    {
        // The answer is one line beginning with "$batch:", replayed by the peer after the batch is
        // written.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("mapped");
        QTest::addColumn<QString>("error");
        const QByteArray known = "3/5/5/70=>3/5/5/9999";
        const QByteArray fresh = "3/5/5/-71=>3/5/5/1000";
        QTest::newRow("the new record mapped") << QByteArray("$batch:") + fresh << QStringList{QStringLiteral("71:3/5/5/1000")}
                                               << QString();
        // A mapping for the record sent with its positive id 70 is ignored rather than refused, so
        // only 71 shows up.
        QTest::newRow("a record the phone knew, mapped too: left alone")
            << QByteArray("$batch:") + known + fresh << QStringList{QStringLiteral("71:3/5/5/1000")} << QString();
        QTest::newRow("the new record not mapped")
            << QByteArray("$batch:") + known << QStringList() << QStringLiteral("did not confirm the new record 3/5/5/-71");
        QTest::newRow("the new record mapped twice")
            << QByteArray("$batch:") + fresh + fresh << QStringList() << QStringLiteral("confirmed 3/5/5/-71 twice");
    }

    void batchAnswerMapsOnlyTheNewRecordsSent()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, mapped);
        QFETCH(QString, error);
        // The newline ends the answer line so the writer can read it.
        ScriptedPeer peer(answer + '\n');
        const simpleprotocol::Limits limits;
        androidwrite::BatchWriter batch(peer, limits);
        batch.begin();
        // The text carries the record identifier, a label and the base64 value; the third argument
        // comes back as mapping.entityId, 71 for the second call.
        batch.entity(QStringLiteral("3/5/5/70,mobile,,") + QString::fromLatin1(QByteArray("1").toBase64()), 5, 70);
        batch.entity(QStringLiteral("3/5/5/-71,mobile,,") + QString::fromLatin1(QByteArray("2").toBase64()), 5, 71);
        // entity() only buffers; nothing reaches the peer before end().
        QVERIFY(peer.written.isEmpty()); // the batch goes in one write, at its end
        const auto checkWritten = [&peer] {
            QCOMPARE(peer.written, QByteArray("$batch:\n$ent:3/5/5/70,mobile,,MQ==\n$ent:3/5/5/-71,mobile,,Mg==\n$end:\n"));
        };
        try {
            QStringList got;
            // end() writes the whole batch, reads the answer and returns one mapping for each
            // record sent as new; a missing or doubled mapping throws.
            for (const androidwrite::Mapping &mapping : batch.end())
                got << QString::number(mapping.entityId) + u':' + mapping.newId;
            // The bytes are checked on both paths, so the batch goes out in full however its
            // answer is judged; MQ== and Mg== are the base64 of "1" and "2".
            checkWritten();
            QVERIFY2(error.isEmpty(), "an answer that must fail was taken");
            QCOMPARE(got, mapped);
        } catch (const std::runtime_error &e) {
            checkWritten();
            QVERIFY2(!error.isEmpty(), e.what());
            QVERIFY2(QString::fromUtf8(e.what()).contains(error), e.what());
        }
    }

    void transfersNewContactsInBatchesOfTwenty_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<qsizetype>("heldLimit");
        const qsizetype all = AndroidContactWriter::kHeldContacts;
        QTest::newRow("answers concatenated") << QString() << all;
        QTest::newRow("answers separated") << QStringLiteral(";") << all;
        // Past the bound, new contacts are stored at once and go as stored rows: batches mix both.
        QTest::newRow("most stored before the send") << QString() << qsizetype(7);
        QTest::newRow("all stored before the send") << QString() << qsizetype(0);
    }

    // 45 contacts are sent, and the name records split 20, 20 and 5. Every cache row is sent once,
    // each new record is keyed by its negated cache row id, and the book afterwards holds exactly
    // the source's contents. The cache mirrors the book, and its index list is unchanged.
    void transfersNewContactsInBatchesOfTwenty()
    {
        QFETCH(QString, separator);
        QFETCH(qsizetype, heldLimit);
        SimulatedPhone phone(0);
        phone.setRestoreArgs({QStringLiteral("--separator"), separator});
        QJsonObject source;
        const QList<Contact> contacts = phone.sourceContacts(45, 3, &source);
        // Every type, nicknames and organizations with their labels included.
        const QMap<QString, QStringList> expected = bookContents(source);
        // The index names are taken before the transfer so they can be compared after it; at least
        // five means there are indexes to lose.
        const QStringList indexes = indexNames(phone.cache());
        QVERIFY(indexes.size() >= 5);

        const WriteResult result = transfer(phone, contacts, {}, {}, heldLimit);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.success, QStringLiteral("Successfully transferred 45 contacts to Android."));
        const QList<QByteArray> lines = phone.received();
        QCOMPARE(recordsPerBatch(lines, "$ent:1/"), (QList<int>{20, 20, 5}));
        // Every other record went once, in batches of at most 20 contacts, under the phone's keys.
        QCOMPARE(countLines(lines, "$ent:"), qsizetype(dataRowCount(phone.cache())));
        // Each new record goes under its row's id in the cache (negated), once.
        QList<qint64> sentRows;
        for (const QByteArray &line : lines) {
            if (line.startsWith("$ent:") && !line.startsWith("$ent:1/"))
                QVERIFY2(line.split('/').at(1).toLongLong() >= 9000, line.left(60).constData());
            if (line.startsWith("$ent:"))
                sentRows.append(-line.split(',').at(0).split('/').at(3).toLongLong());
        }
        std::sort(sentRows.begin(), sentRows.end());
        QList<qint64> cachedRows;
        for (const Contact &contact : phone.cache().searchContacts(0, QString())) {
            for (const QList<Entity> &entities : contact.entities())
                for (const Entity &entity : entities)
                    cachedRows.append(entity.id());
        }
        std::sort(cachedRows.begin(), cachedRows.end());
        // Both lists sorted, so equality means the same set of row ids with the same repeats.
        QCOMPARE(sentRows, cachedRows);
        QCOMPARE(bookContents(phone.book()), expected);
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        QCOMPARE(indexNames(phone.cache()), indexes);
    }

    void mergeThatAddsANumber_data()
    {
        QTest::addColumn<bool>("phoneKnowsIt");
        QTest::addColumn<int>("nameRecords");
        QTest::addColumn<int>("records");
        QTest::newRow("known to the phone: no name record") << true << 0 << 1;
        // In the cache but never on the phone (its sending failed): nothing may stay only in
        // the cache, so it goes by name first, with all it holds.
        QTest::newRow("only in the cache: by name first, with its note") << false << 1 << 3;
    }

    // A contact already in the cache gains a new number. If it came from the phone, only that
    // number is sent; if it exists only in the cache, its name, note and number all go. Both cases
    // count as one merged contact and nothing new.
    void mergeThatAddsANumber()
    {
        QFETCH(bool, phoneKnowsIt);
        QFETCH(int, nameRecords);
        QFETCH(int, records);
        SimulatedPhone phone(3);
        Contact known = phone.cache().searchContacts(0, QString()).first();
        if (!phoneKnowsIt) {
            const Contact local = namedContact(QStringLiteral("Nilufar"), QStringLiteral("Karimova"), {});
            Contact stored(0, QString(), local.fullName());
            // insertContact gives stored its id, which the two entities below are attached to.
            phone.cache().insertContact(stored);
            Entity name = local.entities(pim::ENTITY_NAME).first();
            phone.cache().insertEntity(stored.id(), pim::ENTITY_NAME, name);
            Entity note = testing::entity({{pim::note::Text, QStringLiteral("met in Samarkand")}});
            phone.cache().insertEntity(stored.id(), pim::ENTITY_NOTE, note);
            // Reloading gives the contact its cache-assigned ids for the name and note.
            known = phone.cache().loadContact(stored.id());
        }
        known.addEntity(pim::ENTITY_PHONE, phoneNumber(QStringLiteral("+49 170 5550123")));
        // The name's source id before the transfer; its second and third parts appear in the
        // expected phone line below.
        const QString nameId = known.entities(pim::ENTITY_NAME).first().srcId();

        const WriteResult result = transfer(phone, {known});

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.success,
                 QStringLiteral("Successfully transferred 0 contacts to Android,with 1 repeated contacts merged."));
        const QList<QByteArray> lines = phone.received();
        QCOMPARE(countLines(lines, "$ent:1/"), nameRecords);
        QCOMPARE(countLines(lines, "$ent:"), records);
        if (phoneKnowsIt) {
            // Under the contact numbers of the cached name's identifier.
            const QStringList keys = nameId.split(u'/');
            // The expected line is "$ent:3/" with the name's second and third parts, then "/-" and
            // the cache id the new number was given, then ",mobile,," and the number in base64.
            QVERIFY(lines.contains("$ent:3/" + keys[1].toLatin1() + '/' + keys[2].toLatin1() + "/-"
                                   + QByteArray::number(phone.cache().loadContact(known.id()).entities(pim::ENTITY_PHONE).last().id())
                                   + ",mobile,," + QByteArray("+49 170 5550123").toBase64()));
        }
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Five contacts equal to the cached ones, apart from group row ids, all merge, and the writer
    // finishes with Done without starting the phone's restore.
    void allMergedContactsLeaveThePhoneAlone()
    {
        SimulatedPhone phone(5);
        QList<Contact> same = phone.cache().searchContacts(0, QString());
        // As from another database: group memberships by name, without this cache's row ids.
        for (Contact &contact : same) {
            // Only group memberships lose their row id; the group stays named in each membership.
            for (Entity &membership : contact.entities()[pim::ENTITY_GROUP])
                membership.removeValue(pim::group::RowId);
        }

        const WriteResult result = transfer(phone, same);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcome, AndroidContactWriter::Outcome::Done);
        QCOMPARE(result.success,
                 QStringLiteral("Successfully transferred 0 contacts to Android,with 5 repeated contacts merged."));
        QVERIFY(!phone.restoreStarted());
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The same person twice with overlapping numbers becomes one contact, someone known only by a
    // full name is sent, and a contact without any name is not. The result is two contacts on the
    // phone and one merged.
    void everyContactReachesThePhoneOnce()
    {
        SimulatedPhone phone(0);
        // The same person twice with different numbers, someone known only by a full name, and
        // a contact without any name.
        const Contact first = namedContact(QStringLiteral("Ana"), QStringLiteral("Lima"), {{pim::ENTITY_PHONE, phoneNumber(QStringLiteral("111"))}});
        const Contact again = namedContact(QStringLiteral("Ana"), QStringLiteral("Lima"),
                                           {{pim::ENTITY_PHONE, phoneNumber(QStringLiteral("222"))}, {pim::ENTITY_PHONE, phoneNumber(QStringLiteral("111"))}});
        Contact fullNameOnly(0, QString(), QStringLiteral("Bo Ek"));
        fullNameOnly.addEntity(pim::ENTITY_EMAIL, testing::entity({{pim::email::Address, QStringLiteral("bo@ek.se")},
                                                                   {pim::email::Label, QStringLiteral("1")},
                                                                   {pim::email::CustomLabel, QString()}}));
        Contact nameless;
        nameless.addEntity(pim::ENTITY_NOTE, testing::entity({{pim::note::Text, QStringLiteral("who?")}}));

        const WriteResult result = transfer(phone, {first, again, fullNameOnly, nameless});

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // The nameless contact is the one counted as not transferred.
        QCOMPARE(result.plan.notTransferred, 1);
        QCOMPARE(result.success,
                 QStringLiteral("Successfully transferred 2 contacts to Android,with 1 repeated contacts merged."));
        const QList<QByteArray> lines = phone.received();
        QCOMPARE(countLines(lines, "$ent:1/"), 2);
        // Two phone lines: the number shared by the two duplicates is sent once and the other
        // number once.
        QCOMPARE(countLines(lines, "$ent:3/"), 2);
        QCOMPARE(countLines(lines, "$ent:4/"), 1);
        QCOMPARE(contactCount(phone.cache()), 2);
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // After one transfer, sending the same contact twice sends no line at all: parts the phone
    // does not keep, a plain date and a group known only by name, do not make the contact differ
    // from its cached form.
    void secondTransferSendsNothing()
    {
        SimulatedPhone phone(0);
        // As another database holds it: a plain date, an address with parts the phone does not
        // keep, a group by name only.
        const Contact contact = namedContact(
            QStringLiteral("Chidi"), QStringLiteral("Okafor"),
            {{pim::ENTITY_EVENT, testing::entity({{pim::event::Date, QStringLiteral("1990-02-28")},
                                                  {pim::event::Label, QStringLiteral("3")}})},
             {pim::ENTITY_POSTAL, testing::entity({{pim::postal::Street, QStringLiteral("Allen Ave 5")},
                                                   {pim::postal::City, QStringLiteral("Ikeja")},
                                                   {pim::postal::PoBox, QStringLiteral("PO 77")},
                                                   {pim::postal::CountryCode, QStringLiteral("NG")},
                                                   {pim::postal::Label, QStringLiteral("1")}})},
             {pim::ENTITY_GROUP, testing::entity({{pim::group::Name, QStringLiteral("Família")}})}});
        QVERIFY2(transfer(phone, {contact}).error.isEmpty(), "first transfer failed");
        const qsizetype linesAfterFirst = phone.received().size();

        const WriteResult again = transfer(phone, {contact, contact});

        QVERIFY2(again.error.isEmpty(), qPrintable(again.error));
        QCOMPARE(again.success,
                 QStringLiteral("Successfully transferred 0 contacts to Android,with 2 repeated contacts merged."));
        QCOMPARE(phone.received().size(), linesAfterFirst);
        // The line with prefix 6 comes from the first transfer and is not sent again.
        QCOMPARE(countLines(phone.received(), "$ent:6/"), 1);
        const QString difference = compareCacheWithBook(phone.cache(), phone.book());
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void misbehavingPhoneFailsAndKeepsTheCache_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("batch");
        QTest::addColumn<QString>("message");
        // Batch numbers pick which batch the fault hits, so some rows fail after earlier batches
        // were already accepted.
        QTest::newRow("error") << QStringLiteral("error") << 1 << QStringLiteral("Kontakte gesperrt — 连接失败");
        QTest::newRow("drop before applying") << QStringLiteral("drop-before") << 0
                                              << QStringLiteral("The remote host closed the connection");
        QTest::newRow("drop after applying") << QStringLiteral("drop-after") << 2
                                             << QStringLiteral("The remote host closed the connection");
        // The wording follows the 1000 ms idle limit set below, given in whole seconds.
        QTest::newRow("silence") << QStringLiteral("silent") << 1 << QStringLiteral("did not answer within 1 seconds");
        QTest::newRow("answer that is not $batch:")
            << QStringLiteral("not-batch") << 0 << QStringLiteral("receive $batch: command error, invalid command:$bye:");
        QTest::newRow("missing mapping") << QStringLiteral("missing-mapping") << 3
                                         << QStringLiteral("The phone did not confirm the new record");
        QTest::newRow("mapping of a record not sent") << QStringLiteral("foreign-mapping") << 0
                                                      << QStringLiteral("is not one: 1/");
    }

    // Each fault makes the transfer throw with the row's message. The cache afterwards still
    // mirrors the book as it was before the transfer, with the same indexes, even when the phone
    // applied some batches.
    void misbehavingPhoneFailsAndKeepsTheCache()
    {
        QFETCH(QString, fault);
        QFETCH(int, batch);
        QFETCH(QString, message);
        SimulatedPhone phone(4);
        phone.setRestoreArgs({QStringLiteral("--fault"), fault, QStringLiteral("--fault-batch"), QString::number(batch)});
        const QJsonObject before = phone.book();
        const QList<Contact> contacts = phone.sourceContacts(30);
        const QStringList indexes = indexNames(phone.cache());
        simpleprotocol::Limits limits;
        limits.idleMs = 1000;

        const WriteResult result = transfer(phone, contacts, limits);

        QVERIFY2(result.error.contains(message), qPrintable(result.error));
        QCOMPARE(indexNames(phone.cache()), indexes);
        const QString difference = compareCacheWithBook(phone.cache(), before);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
        // Reading the phone again gives a cache that mirrors whatever it kept.
        const auto reread = phone.readAgain(QStringLiteral("reread.db"));
        // A fresh reading is compared with the book now, which may differ from the one before,
        // since a drop after applying leaves the phone's changes in place.
        const QString rereadDifference = compareCacheWithBook(*reread, phone.book());
        QVERIFY2(rereadDifference.isEmpty(), qPrintable(rereadDifference));
    }

    void cancelDuringTheMergeChangesNothing()
    {
        SimulatedPhone phone(3);
        const QJsonObject before = phone.book();
        const QList<Contact> contacts = phone.sourceContacts(30);
        int checks = 0;

        // The hook answers false ten times and true from the eleventh call; that comes during the
        // merge, before anything reaches the phone.
        const WriteResult result = transfer(phone, contacts, {}, [&checks] { return ++checks > 10; });

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // A cancel is no error: the error stays empty and the outcome is Canceled.
        QCOMPARE(result.outcome, AndroidContactWriter::Outcome::Canceled);
        QVERIFY(!phone.restoreStarted());
        const QString difference = compareCacheWithBook(phone.cache(), before);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    void cancelWhileThePhoneIsSilent()
    {
        SimulatedPhone phone(3);
        phone.setRestoreArgs({QStringLiteral("--fault"), QStringLiteral("silent")});
        const QJsonObject before = phone.book();
        const QList<Contact> contacts = phone.sourceContacts(5);
        // The user gives up once the phone has the whole first batch and says nothing.
        const auto waiting = [&phone] { return phone.received().contains("$end:"); };
        const QStringList indexes = indexNames(phone.cache());

        const WriteResult result = transfer(phone, contacts, {}, waiting);

        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QCOMPARE(result.outcome, AndroidContactWriter::Outcome::Canceled);
        // Indexes and rows are as they were, although the phone already holds the whole first
        // batch.
        QCOMPARE(indexNames(phone.cache()), indexes);
        const QString difference = compareCacheWithBook(phone.cache(), before);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

private:
    QTranslator m_translator;
};

// QTEST_GUILESS_MAIN makes only a QCoreApplication, since no widget is created here.
QTEST_GUILESS_MAIN(TestAndroidWrite)
#include "tst_androidwrite.moc"
