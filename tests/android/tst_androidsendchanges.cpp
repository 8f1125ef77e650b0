// Sending one change of the phone's cache to the phone: edits, deletions and groups, each made
// in the cache first as the window does, then carried by the real sender to the simulator. After
// every change the cache must equal the phone's book field by field.

#include "WriteTestSupport.h"

#include "android/AndroidChangeSender.h"
#include "android/AndroidRecordFormat.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"

#include <QCoreApplication>
#include <QTranslator>

using namespace androidtest;

namespace {

// Runs one sender call against the simulated phone's cache and port. Returns empty text on
// success, "canceled" for any other outcome, and the exception text when the call throws, so a
// test compares a single string.
QString send(SimulatedPhone &phone, const std::function<AndroidChangeSender::Outcome(AndroidChangeSender &)> &call)
{
    AndroidChangeSender sender(phone.cache(), phone.port(), {});
    try {
        if (call(sender) != AndroidChangeSender::Outcome::Done)
            return QStringLiteral("canceled");
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Drops the "$batch:" and "$end:" framing lines, leaving only the commands that change the phone's
// book.
QList<QByteArray> records(const QList<QByteArray> &lines)
{
    QList<QByteArray> result;
    for (const QByteArray &line : lines) {
        if (!line.startsWith("$batch:") && !line.startsWith("$end:"))
            result.append(line);
    }
    return result;
}

// compareCacheWithBook returns empty text when cache and book agree; otherwise that text is the
// failure message. The do/while wrapper lets the macro stand as one statement after an if.
#define QVERIFY_MIRRORS(phone)                                                                                         \
    do {                                                                                                               \
        const QString difference = compareCacheWithBook((phone).cache(), (phone).book());                              \
        QVERIFY2(difference.isEmpty(), qPrintable(difference));                                                        \
    } while (false)

// A phone number with label code 2 given as text and the custom label set to empty.
Entity number(const QString &text)
{
    return testing::entity({{pim::phone::Number, text}, {pim::phone::Label, QStringLiteral("2")},
                            {pim::phone::CustomLabel, QString()}});
}

} // namespace

class TestAndroidSendChanges final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The whole test case fails if the English translation cannot be loaded from the
        // resources.
        QVERIFY(m_translator.load(QStringLiteral(":/en.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    void editOfAPhoneContact()
    {
        SimulatedPhone phone(4);
        LocalDb &cache = phone.cache();
        // The first contact the cache lists; it is expected to have both a phone number and an
        // e-mail address.
        const Contact contact = cache.searchContacts(0, QString()).first();
        EntityChangeList changes;
        // Change the first number, add one, delete an e-mail address.
        Entity changed = contact.entities(pim::ENTITY_PHONE).first();
        changed.setValue(pim::phone::Number, QStringLiteral("+1 555 0100"));
        cache.updateEntity(pim::ENTITY_PHONE, changed);
        changes.append({pim::ENTITY_PHONE, ACTION_UPDATED, changed});
        Entity added = number(QStringLiteral("+1 555 0199"));
        cache.insertEntity(contact.id(), pim::ENTITY_PHONE, added);
        changes.append({pim::ENTITY_PHONE, ACTION_ADDED, added});
        const Entity removed = contact.entities(pim::ENTITY_EMAIL).first();
        // The deleted entity keeps its srcId in the change list, which is what the delete line is
        // built from.
        cache.deleteEntity(removed.id());
        changes.append({pim::ENTITY_EMAIL, ACTION_DELETED, removed});
        // One the phone never had (no identifier): nothing to delete there.
        Entity neverSent = testing::entity({{pim::note::Text, QStringLiteral("draft")}});
        cache.insertEntity(contact.id(), pim::ENTITY_NOTE, neverSent);
        cache.deleteEntity(neverSent.id());
        changes.append({pim::ENTITY_NOTE, ACTION_DELETED, neverSent});

        QCOMPARE(send(phone, [&](AndroidChangeSender &s) { return s.sendChanges(cache.loadContact(contact.id()), changes); }),
                 QString());

        const QList<QByteArray> sent = records(phone.received());
        QCOMPARE(sent.size(), 3);
        // An updated entity goes out under its stored identifier.
        QVERIFY(sent[0].startsWith("$ent:" + changed.srcId().toLatin1() + ','));
        // A new entity goes out under a generated identifier: phone type 3 and the negated local
        // id.
        QVERIFY(sent[1].startsWith("$ent:3/") && sent[1].contains("/-" + QByteArray::number(added.id()) + ','));
        // A deletion is the identifier alone, with no fields.
        QCOMPARE(sent[2], "$del:" + removed.srcId().toLatin1());
        // The new number now carries the phone's identifier.
        QVERIFY(!cache.loadContact(contact.id()).entities(pim::ENTITY_PHONE).last().srcId().isEmpty());
        QVERIFY_MIRRORS(phone);
    }

    void editOfAContactTheComputerCreated()
    {
        SimulatedPhone phone(2);
        LocalDb &cache = phone.cache();
        // The contact and its entities exist only in the cache, so the phone first has to create
        // the contact.
        Entity name = testing::entity({{pim::name::First, QStringLiteral("Łucja")}, {pim::name::Last, QStringLiteral("Wójcik")}});
        name.setValue(pim::name::Display, formatFullName(name));
        Contact contact(0, QString(), formatFullName(name));
        cache.insertContact(contact);
        cache.insertEntity(contact.id(), pim::ENTITY_NAME, name);
        Entity phoneNumber = number(QStringLiteral("+48 22 555 0100"));
        cache.insertEntity(contact.id(), pim::ENTITY_PHONE, phoneNumber);
        const EntityChangeList changes{{pim::ENTITY_NAME, ACTION_ADDED, name},
                                       {pim::ENTITY_PHONE, ACTION_ADDED, phoneNumber}};

        QCOMPARE(send(phone, [&](AndroidChangeSender &s) { return s.sendChanges(cache.loadContact(contact.id()), changes); }),
                 QString());

        // The name alone first, then the number under the contact numbers the phone gave.
        const QList<QByteArray> lines = phone.received();
        // Of the six lines received, framing included, the name record is the second and the
        // number record the fifth.
        QCOMPARE(lines.size(), 6);
        // Before the phone knows the contact, the name's identifier uses the local contact id for
        // both numbers and the negated name id.
        QVERIFY(lines[1].startsWith(QStringLiteral("$ent:1/%1/%1/-%2,").arg(contact.id()).arg(name.id()).toLatin1()));
        // After the name is sent, the contact carries the phone's identifier, and its key replaces
        // the local id in the number's record.
        const QString nameId = cache.loadContact(contact.id()).srcId();
        qint64 key = 0;
        QVERIFY(androidrecord::parseEntityId(nameId, nullptr, &key));
        QVERIFY(lines[4].startsWith(QStringLiteral("$ent:3/%1/%1/-%2,").arg(key).arg(phoneNumber.id()).toLatin1()));
        QVERIFY_MIRRORS(phone);
    }

    void deletionsAreConfirmed_data()
    {
        // Arguments for the simulated phone, and the error text send must return; an empty error
        // means success.
        QTest::addColumn<QStringList>("restoreArgs");
        QTest::addColumn<QString>("error");
        QTest::newRow("phone applies them") << QStringList() << QString();
        // The non-Latin error text must come back from the phone unchanged.
        QTest::newRow("phone fails") << QStringList{QStringLiteral("--fault"), QStringLiteral("error")}
                                     << QStringLiteral("Kontakte gesperrt — 连接失败");
        QTest::newRow("phone drops the line") << QStringList{QStringLiteral("--fault"), QStringLiteral("drop-after")}
                                              << QStringLiteral("The remote host closed the connection");
    }

    void deletionsAreConfirmed()
    {
        QFETCH(QStringList, restoreArgs);
        QFETCH(QString, error);
        SimulatedPhone phone(5);
        phone.setRestoreArgs(restoreArgs);
        LocalDb &cache = phone.cache();
        // Contacts 1 and 2 as the cache lists them, both known to the phone.
        QList<Contact> doomed = cache.searchContacts(0, QString()).mid(1, 2);
        // One the phone never had: nothing of it may be sent.
        Contact local(0, QString(), QStringLiteral("Only Here"));
        cache.insertContact(local);
        Entity localName = testing::entity({{pim::name::First, QStringLiteral("Only Here")}});
        cache.insertEntity(local.id(), pim::ENTITY_NAME, localName);
        doomed.append(cache.loadContact(local.id()));
        // They are removed from the cache before sending, as the window does.
        for (const Contact &contact : doomed)
            cache.deleteContact(contact.id());

        QCOMPARE(send(phone, [&](AndroidChangeSender &s) { return s.deleteContacts(doomed); }), error);

        const QList<QByteArray> sent = records(phone.received());
        // Only the two contacts the phone knows produce a delete line, even when the phone fails
        // or drops the line; the local-only contact produces nothing.
        QCOMPARE(sent, (QList<QByteArray>{"$del:" + doomed[0].srcId().toLatin1(), "$del:" + doomed[1].srcId().toLatin1()}));
        // Cache and book are compared only on success, because after a failure they are expected
        // to differ.
        if (error.isEmpty())
            QVERIFY_MIRRORS(phone);
    }

    void groupChangeLeavesOneGroup()
    {
        SimulatedPhone phone(4); // contact 0 is in "Família", contact 2 in "Work"
        LocalDb &cache = phone.cache();
        const QList<Contact> contacts = cache.searchContacts(0, QString());
        Contact inGroup;
        // Both loops keep the last matching contact; the checks after them require that one was
        // found.
        for (const Contact &c : contacts) {
            if (!c.entities(pim::ENTITY_GROUP).isEmpty())
                inGroup = c;
        }
        QVERIFY(inGroup.id() != 0);
        Contact withoutGroup;
        for (const Contact &c : contacts) {
            if (c.entities(pim::ENTITY_GROUP).isEmpty())
                withoutGroup = c;
        }
        QVERIFY(withoutGroup.id() != 0);
        // Move one into a new group, take the other one out of every group.
        LocalDb::Transaction transaction(cache);
        const qint64 friends = cache.ensureGroup(QStringLiteral("Friends ✓"));
        cache.removeGroupMembership(inGroup.id());
        (void)cache.setContactGroup(inGroup.id(), friends, QStringLiteral("Friends ✓"));
        transaction.commit();
        const QList<Contact> changed{cache.loadContact(inGroup.id()), cache.loadContact(withoutGroup.id())};

        // Both contacts are sent: the moved one and the other.
        QCOMPARE(send(phone, [&](AndroidChangeSender &s) { return s.sendGroups(changed); }), QString());

        const QList<QByteArray> sent = records(phone.received());
        // Expected commands: clear the moved contact's groups, send its new group record, then
        // clear the other contact's groups.
        QCOMPARE(sent.size(), 3);
        qint64 key = 0;
        QVERIFY(androidrecord::parseEntityId(inGroup.srcId(), nullptr, &key));
        QCOMPARE(sent[0], "$ungroup:" + QByteArray::number(key));
        // A group record is type 7 under the contact's phone key and ends with the group name in
        // Base64 of UTF-8.
        QVERIFY(sent[1].startsWith(QStringLiteral("$ent:7/%1/").arg(key).toLatin1()));
        QVERIFY(sent[1].endsWith(',' + QStringLiteral("Friends ✓").toUtf8().toBase64()));
        QVERIFY(sent[2].startsWith("$ungroup:"));
        QVERIFY_MIRRORS(phone);
    }

private:
    // A member, so the translator installed in initTestCase stays alive for the whole run.
    QTranslator m_translator;
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestAndroidSendChanges)
#include "tst_androidsendchanges.moc"
