// The record text of one entity on the wire, both ways.

#include "android/AndroidRecordFormat.h"
#include "core/localdb/LocalDb.h"
#include "core/model/ContactFormat.h"
#include "core/model/Entity.h"
#include "core/model/EntityType.h"
#include "TestContacts.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <limits>

using namespace androidrecord;
using testing::entity;
using testing::s;

namespace {

// Encodes text the way the record carries free text: its UTF-8 bytes in standard Base64, returned
// as Latin-1. Base64 output has no commas, so a field built this way can never break the comma
// split that decoding relies on.
QString b64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

// Expected values by column.
using Columns = QMap<int, QVariant>;

// Takes the entity by value, so the caller's entity stays untouched. The empty default for srcId
// clears any stored identifier, which makes encoding build one from id (see the "new phone number"
// row).
Entity withIds(Entity e, qint64 id, const QString &srcId = {})
{
    e.setId(id);
    e.setSrcId(srcId);
    return e;
}

// The record a transfer makes straight from the stored row of `entityId`, under `id`.
QByteArray rowRecord(LocalDb &db, pim::EntityType type, qint64 entityId, QByteArrayView id)
{
    // Walks the stored rows from entityId onward and encodes each one, keeping the last. If the
    // walk did not visit exactly one row, the function returns "rows: N" instead, so the
    // comparison fails and shows the count rather than a wrong record.
    QByteArray record;
    int rows = 0;
    db.forEachEntityRow({entityId, entityId + 1000}, [&](const LocalDb::EntityRow &row) {
        ++rows;
        record = encodeStoredEntity(type, id, row);
    });
    return rows == 1 ? record : QByteArray("rows: ") + QByteArray::number(rows);
}

// The record of the entity as loadContact gives it back, under the same id.
QByteArray loadedRecord(LocalDb &db, pim::EntityType type, qint64 contactId, QByteArrayView id)
{
    // value(0) yields a default Entity when the contact has no entity of this type, so the helper
    // never indexes past the end. The entity gets the same identifier as rowRecord uses, because a
    // stored identifier replaces the generated one. The numbers 1, 1 match the ones the tests pass
    // to newEntityId.
    Entity loaded = db.loadContact(contactId).entities(type).value(0);
    loaded.setSrcId(QString::fromLatin1(id));
    return encodeEntityBytes(type, 1, 1, loaded);
}

} // namespace

// Data-driven checks of the record text for each entity type: encoding, decoding, the round trip,
// phoneForm, records built straight from stored rows, identifier parsing and the label word
// tables.
class TestAndroidRecordFormat final : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a type, an entity and the exact record text expected. Without a stored
    // identifier the record starts with the type code, the two numbers passed to encodeEntity and
    // the negated entity id. For example, a phone with id 57 encoded under 12, 12 starts
    // "3/12/12/-57".
    void encodes_data()
    {
        using namespace pim;
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<Entity>("input");
        QTest::addColumn<QString>("record");
        const QString number = s("+49 30 1234");
        // Label code 2 is sent as the word "mobile". The third field, the custom label, stays
        // empty, and the number goes last in Base64.
        QTest::newRow("new phone number")
            << pim::ENTITY_PHONE << withIds(entity({{phone::Number, number}, {phone::Label, 2}}), 57)
            << QStringLiteral("3/12/12/-57,mobile,,") + b64(number);
        // The stored identifier "3/800/800/9" replaces the generated "3/12/12/-57" entirely.
        QTest::newRow("stored identifier wins")
            << pim::ENTITY_PHONE << withIds(entity({{phone::Number, number}, {phone::Label, 2}}), 57, s("3/800/800/9"))
            << QStringLiteral("3/800/800/9,mobile,,") + b64(number);
        // Label 0 carries the word "other", and the custom label text fills the third field,
        // Base64-encoded like any free text.
        QTest::newRow("custom label")
            << pim::ENTITY_PHONE
            << withIds(entity({{phone::Number, number}, {phone::Label, 0}, {phone::CustomLabel, s("Satellit ☎")}}), 5)
            << QStringLiteral("3/12/12/-5,other,") + b64(s("Satellit ☎")) + u',' + b64(number);
        // Code 7 has no word in the phone table, so the word field is empty rather than holding a
        // number.
        QTest::newRow("phone code without a word")
            << pim::ENTITY_PHONE << withIds(entity({{phone::Number, s("1")}, {phone::Label, 7}}), 5)
            << QStringLiteral("3/12/12/-5,,,") + b64(s("1"));
        // Dates go as plain text, not Base64. Event label 3 is "birthday" and label 1 is
        // "anniversary".
        QTest::newRow("event date") << pim::ENTITY_EVENT
                                    << withIds(entity({{event::Date, s("2013-05-01")}, {event::Label, 3}}), 1)
                                    << QStringLiteral("6/12/12/-1,birthday,,2013-05-01");
        // Only the date part of a date-time is sent.
        QTest::newRow("event date-time") << pim::ENTITY_EVENT
                                         << withIds(
                                                entity({{event::Date, s("2013-05-01T00:00:00")}, {event::Label, 1}}), 1)
                                         << QStringLiteral("6/12/12/-1,anniversary,,2013-05-01");
        // Every event row below uses id 1 and label 3, so only the date decides the last field.
        const auto eventOn = [](const char *date) { return withIds(entity({{event::Date, s(date)}, {event::Label, 3}}), 1); };
        // 2012 is a leap year, so February 29 is kept. The next row's 2013-02-29 is not a real day
        // and leaves the field empty.
        QTest::newRow("event on a leap day") << pim::ENTITY_EVENT << eventOn("2012-02-29")
                                             << QStringLiteral("6/12/12/-1,birthday,,2012-02-29");
        QTest::newRow("event on no leap day") << pim::ENTITY_EVENT << eventOn("2013-02-29T00:00:00")
                                              << QStringLiteral("6/12/12/-1,birthday,,");
        QTest::newRow("event in month 13") << pim::ENTITY_EVENT << eventOn("2013-13-01")
                                           << QStringLiteral("6/12/12/-1,birthday,,");
        // A time other than midnight is dropped as well, not rejected.
        QTest::newRow("event in the morning") << pim::ENTITY_EVENT << eventOn("2013-05-01T10:00:00")
                                              << QStringLiteral("6/12/12/-1,birthday,,2013-05-01");
        // Any text that is not a real calendar day yields an empty date field; the label is still
        // sent.
        QTest::newRow("event with a letter for a digit") << pim::ENTITY_EVENT << eventOn("2013-0x-01")
                                                         << QStringLiteral("6/12/12/-1,birthday,,");
        QTest::newRow("event text that is no date")
            << pim::ENTITY_EVENT << withIds(entity({{event::Date, s("next spring")}, {event::Label, 3}}), 1)
            << QStringLiteral("6/12/12/-1,birthday,,");
        // Relation code 9 is sent as the word "parnet"; the decodes rows read that same word back
        // to 9.
        QTest::newRow("relation parnet") << pim::ENTITY_RELATION
                                         << withIds(entity({{relation::Name, s("Ana")}, {relation::Label, 9}}), 2)
                                         << QStringLiteral("11/12/12/-2,parnet,,") + b64(s("Ana"));
        // Name records have no label fields. The five parts follow in the order prefix, first,
        // middle, last, suffix, each in Base64.
        QTest::newRow("name") << pim::ENTITY_NAME
                              << withIds(entity({{name::First, s("Zoë")},
                                                 {name::Last, s("李")},
                                                 {name::Middle, s("M")},
                                                 {name::Prefix, s("Dr.")},
                                                 {name::Suffix, s("Jr.")}}),
                                         3)
                              << QStringLiteral("1/12/12/-3,%1,%2,%3,%4,%5")
                                     .arg(b64(s("Dr.")), b64(s("Zoë")), b64(s("M")), b64(s("李")), b64(s("Jr.")));
        // Photo bytes are Base64 of the raw bytes, so the zero byte and the invalid UTF-8 byte
        // pass unchanged.
        QTest::newRow("photo bytes") << pim::ENTITY_PHOTO
                                     << withIds(entity({{photo::Bytes, QByteArray("\xff\xd8\x00z", 4)}}), 4)
                                     << QStringLiteral("2/12/12/-4,")
                + QString::fromLatin1(QByteArray("\xff\xd8\x00z", 4).toBase64());
        // Only the group name is sent; the row id column does not appear in the record.
        QTest::newRow("group") << pim::ENTITY_GROUP
                               << withIds(entity({{group::RowId, s("3")}, {group::Name, s("Família")}}), 4)
                               << QStringLiteral("7/12/12/-4,") + b64(s("Família"));
        // IM fields run: label word, custom label, protocol word (4 is "skype"), custom protocol,
        // handle.
        QTest::newRow("im") << pim::ENTITY_IM
                            << withIds(entity({{im::Handle, s("zoe")}, {im::Label, 2}, {im::Protocol, 4}}), 4)
                            << QStringLiteral("8/12/12/-4,work,,skype,,") + b64(s("zoe"));
        // Postal parts follow the label pair in the order country, region, city, street, postcode,
        // unlike the order of their columns.
        QTest::newRow("postal") << pim::ENTITY_POSTAL
                                << withIds(entity({{postal::Label, 1},
                                                   {postal::Street, s("Straße 1")},
                                                   {postal::City, s("Köln")},
                                                   {postal::Region, s("NRW")},
                                                   {postal::Postcode, s("50667")},
                                                   {postal::Country, s("Deutschland")}}),
                                           4)
                                << QStringLiteral("12/12/12/-4,home,,%1,%2,%3,%4,%5")
                                       .arg(b64(s("Deutschland")), b64(s("NRW")), b64(s("Köln")), b64(s("Straße 1")),
                                            b64(s("50667")));
        // For an unknown type code the record is the identifier alone, with no comma, and every
        // column is dropped.
        QTest::newRow("unknown type: identifier alone")
            << pim::EntityType(0) << withIds(entity({{postal::Formatted, s("x")}}), 4) << QStringLiteral("0/12/12/-4");
    }

    // The numbers 12, 12 are the two that appear after the type code in every expected identifier.
    void encodes()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(Entity, input);
        QFETCH(QString, record);
        QCOMPARE(encodeEntity(type, 12, 12, input), record);
    }

    // Each row gives a type, a record and the columns the decoded entity must hold. decodes also
    // requires the entity to hold no other columns.
    void decodes_data()
    {
        using namespace pim;
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<QString>("record");
        QTest::addColumn<Columns>("columns");
        // The word "mobile" maps back to code 2. The empty custom label is still set as a column,
        // which the column count check depends on.
        QTest::newRow("phone by word") << pim::ENTITY_PHONE << QStringLiteral("3/1/1/1,mobile,,") + b64(s("555"))
                                       << Columns{{phone::Label, 2},
                                                  {phone::CustomLabel, QString()},
                                                  {phone::Number, s("555")}};
        // A non-empty custom label forces the label code to 0 even though the word field says
        // "mobile".
        QTest::newRow("phone with custom label")
            << pim::ENTITY_PHONE << QStringLiteral("3/1/1/1,mobile,") + b64(s("Boot")) + u',' + b64(s("555"))
            << Columns{{phone::Label, 0}, {phone::CustomLabel, s("Boot")}, {phone::Number, s("555")}};
        // A record cut after the word sets only the label; missing fields create no columns.
        QTest::newRow("phone of two parts")
            << pim::ENTITY_PHONE << QStringLiteral("3/1/1/1,work") << Columns{{phone::Label, 3}};
        // A word the e-mail table does not know gives code 0.
        QTest::newRow("unknown word") << pim::ENTITY_EMAIL << QStringLiteral("4/1/1/1,satellite,,") + b64(s("a@b"))
                                      << Columns{{email::Label, 0},
                                                 {email::CustomLabel, QString()},
                                                 {email::Address, s("a@b")}};
        // A nickname's label comes back as 1 whatever word the record holds, and no custom label
        // column is set.
        QTest::newRow("nickname always default")
            << pim::ENTITY_NICKNAME << QStringLiteral("5/1/1/1,short,,") + b64(s("Зоя"))
            << Columns{{nickname::Label, 1}, {nickname::Name, s("Зоя")}};
        // A date is read back as the date-time of midnight, which is what the round trip test
        // expects.
        QTest::newRow("event date") << pim::ENTITY_EVENT << QStringLiteral("6/1/1/1,birthday,,2013-05-01")
                                    << Columns{{event::Label, 3},
                                               {event::CustomLabel, QString()},
                                               {event::Date, s("2013-05-01T00:00:00")}};
        QTest::newRow("event on a leap day") << pim::ENTITY_EVENT << QStringLiteral("6/1/1/1,birthday,,2012-02-29")
                                             << Columns{{event::Label, 3},
                                                        {event::CustomLabel, QString()},
                                                        {event::Date, s("2012-02-29T00:00:00")}};
        // Each impossible day, including February 29 of a non-leap year and a trailing letter,
        // still sets the date column, only empty.
        for (const char *noDay : {"2013-02-29", "2013-13-01", "2013-00-10", "2013-04-31", "2013-05-1x"}) {
            QTest::addRow("event on no real day: %s", noDay)
                << pim::ENTITY_EVENT << QStringLiteral("6/1/1/1,birthday,,") + QLatin1StringView(noDay)
                << Columns{{event::Label, 3}, {event::CustomLabel, QString()}, {event::Date, QString()}};
        }
        // Only the year-month-day form is read; a day-first date with dots gives an empty date.
        QTest::newRow("event bad date") << pim::ENTITY_EVENT << QStringLiteral("6/1/1/1,birthday,,01.05.2013")
                                        << Columns{{event::Label, 3},
                                                   {event::CustomLabel, QString()},
                                                   {event::Date, QString()}};
        // The misspelled word "parnet" is matched exactly and gives back relation code 9.
        QTest::newRow("relation parnet") << pim::ENTITY_RELATION << QStringLiteral("11/1/1/1,parnet,,") + b64(s("Ana"))
                                         << Columns{{relation::Label, 9},
                                                    {relation::CustomLabel, QString()},
                                                    {relation::Name, s("Ana")}};
        // An empty label word gives label 0. Custom protocol text forces the protocol code to 0
        // although the word is "skype".
        QTest::newRow("im custom protocol")
            << pim::ENTITY_IM << QStringLiteral("8/1/1/1,,,skype,") + b64(s("Tox")) + u',' + b64(s("z"))
            << Columns{{im::Label, 0},
                       {im::CustomLabel, QString()},
                       {im::Protocol, 0},
                       {im::CustomProtocol, s("Tox")},
                       {im::Handle, s("z")}};
        QTest::newRow("group") << pim::ENTITY_GROUP << QStringLiteral("7/1/1/1,") + b64(s("Família"))
                               << Columns{{group::Name, s("Família")}};
        // Base64 lets the comma and the line break inside the note survive the comma split.
        QTest::newRow("note with comma and line break")
            << pim::ENTITY_NOTE << QStringLiteral("9/1/1/1,") + b64(s("a, b\nc"))
            << Columns{{note::Text, s("a, b\nc")}};
        // Organization label "work" is code 1 here, while phone "work" is code 3, so each type has
        // its own word table. Fields run company, department, title.
        QTest::newRow("organization")
            << pim::ENTITY_ORGANIZATION
            << QStringLiteral("10/1/1/1,work,,%1,%2,%3").arg(b64(s("Å AS")), b64(s("R&D")), b64(s("CTO")))
            << Columns{{organization::Label, 1},
                       {organization::CustomLabel, QString()},
                       {organization::Company, s("Å AS")},
                       {organization::Department, s("R&D")},
                       {organization::Title, s("CTO")}};
        // A record of empty name parts sets the display column to empty text.
        QTest::newRow("empty name") << pim::ENTITY_NAME << QStringLiteral("1/1/1/1,,,,,")
                                    << Columns{{name::Display, QString()}};
    }

    // Compares values as text, so a label code stored as a number matches its digit string.
    void decodes()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(QString, record);
        QFETCH(Columns, columns);
        Entity e;
        // The record is split on every comma, which is safe only because free text arrives as
        // Base64.
        decodeEntity(record.split(u','), type, e);
        for (auto it = columns.cbegin(); it != columns.cend(); ++it)
            QCOMPARE(e.value(it.key()).toString(), it.value().toString());
        // A decoded name always holds six columns, whatever the record carries, so its count is
        // fixed at 6 instead of the listed columns.
        QCOMPARE(e.values().size(), type == pim::ENTITY_NAME ? 6 : columns.size());
    }

    // Every type, non-Latin text: what the computer sends, it reads back unchanged.
    void roundTrip()
    {
        const Contact contact = testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
        using namespace pim;
        // For each type, the columns expected to survive encode then decode. Columns left out,
        // such as a name's display or a group's row id, are not checked.
        const QMap<EntityType, QList<int>> carried{
            {ENTITY_NAME, {name::First, name::Last, name::Middle, name::Prefix, name::Suffix}},
            {ENTITY_PHOTO, {photo::Bytes}},
            {ENTITY_PHONE, {phone::Number, phone::Label}},
            {ENTITY_EMAIL, {email::Address, email::Label, email::CustomLabel}},
            {ENTITY_EVENT, {event::Date}},
            {ENTITY_GROUP, {group::Name}},
            {ENTITY_IM, {im::Handle, im::Label, im::CustomLabel, im::Protocol, im::CustomProtocol}},
            {ENTITY_NOTE, {note::Text}},
            {ENTITY_ORGANIZATION, {organization::Company, organization::Label, organization::CustomLabel,
                                   organization::Title, organization::Department}},
            {ENTITY_RELATION, {relation::Name, relation::Label}},
            {ENTITY_POSTAL, {postal::Label, postal::CustomLabel, postal::Street, postal::City, postal::Region,
                             postal::Postcode, postal::Country}},
            {ENTITY_WEBSITE, {website::Url, website::Label}}};
        for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
            const EntityType type = it.key();
            // first() requires the helper contact to have at least one entity of every listed
            // type.
            const Entity &original = contact.entities(type).first();
            // The identifier numbers play no part here, since the decoded entity's id is not
            // compared.
            const QString record = encodeEntity(type, 5, 5, original);
            Entity back;
            decodeEntity(record.split(u','), type, back);
            for (int column : it.value()) {
                // A custom label travels as text and marks the code as custom (0).
                QString wanted = original.text(column);
                // Names carry no label, so their columns are never rewritten here.
                if ((type != ENTITY_NAME && column == labelled::Label && !original.text(labelled::CustomLabel).isEmpty())
                    || (type == ENTITY_IM && column == im::Protocol && !original.text(im::CustomProtocol).isEmpty()))
                    wanted = QStringLiteral("0");
                // Dates come back as the date-time of midnight.
                if (type == ENTITY_EVENT && column == event::Date)
                    wanted += QStringLiteral("T00:00:00");
                // Photo bytes are compared as bytes, because text() would not show binary data
                // faithfully.
                if (column == photo::Bytes)
                    QCOMPARE(back.bytes(photo::Bytes), original.bytes(photo::Bytes));
                else
                    QVERIFY2(back.text(column) == wanted,
                             qPrintable(QStringLiteral("type %1 data%2").arg(code(type)).arg(column)));
            }
        }
    }

    // phoneForm must give what encoding and decoding give, value for value and type for type
    // (a label code comes back as a number): the transfer merges with it instead of the trip.
    void phoneFormIsTheRoundTrip_data()
    {
        // Each row is a type and an entity; phoneForm of the entity must equal what encode then
        // decode makes of it.
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<Entity>("original");

        using namespace pim;
        const Contact every = testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
        // Every type except the photo, which phoneFormLeavesPhotos covers. Id 57 and srcId
        // "3/1/1/9" let the test check that phoneForm keeps both.
        for (auto it = every.entities().cbegin(); it != every.entities().cend(); ++it) {
            if (it.key() != ENTITY_PHOTO)
                QTest::addRow("every type: %d", code(it.key())) << it.key() << withIds(it.value().first(), 57, s("3/1/1/9"));
        }
        // An invalid QVariant leaves the column unset, which differs from setting it to empty
        // text. Rows below use both cases.
        const auto labelled = [](const QVariant &label, const QVariant &custom) {
            Entity e = entity({{labelled::Value, s("555")}});
            if (label.isValid())
                e.setValue(labelled::Label, label);
            if (custom.isValid())
                e.setValue(labelled::CustomLabel, custom);
            return e;
        };
        QTest::newRow("phone, code without a word") << ENTITY_PHONE << labelled(s("7"), QVariant());
        // Code 201 has no word in any table; labelWords checks that it names nothing.
        QTest::newRow("phone, code past every table") << ENTITY_PHONE << labelled(s("201"), QVariant());
        // A label that is not a number, with an explicitly empty custom label.
        QTest::newRow("phone, label not a number") << ENTITY_PHONE << labelled(s("abc"), s(""));
        // The label as an int rather than as text, so value types are compared as well as values.
        QTest::newRow("phone, label as a number") << ENTITY_PHONE << labelled(2, QVariant());
        QTest::newRow("phone, custom label") << ENTITY_PHONE << labelled(s("2"), s("Boat"));
        QTest::newRow("phone, nothing but the number") << ENTITY_PHONE << labelled(QVariant(), QVariant());
        QTest::newRow("e-mail, code without a word") << ENTITY_EMAIL << labelled(s("3"), QVariant());
        QTest::newRow("relation, code 0") << ENTITY_RELATION << labelled(s("0"), QVariant());
        QTest::newRow("relation, parnet") << ENTITY_RELATION << labelled(s("9"), QVariant());
        QTest::newRow("website, home page") << ENTITY_WEBSITE << labelled(s("1"), QVariant());
        QTest::newRow("organization, other") << ENTITY_ORGANIZATION << labelled(s("0"), s(""));
        // Label and custom label both present on a nickname, whose decoded label is otherwise
        // fixed.
        QTest::newRow("nickname, label and custom label")
            << ENTITY_NICKNAME << entity({{nickname::Name, s("Bob")}, {nickname::Label, s("4")}, {nickname::CustomLabel, s("x")}});
        // Event rows share label 3 and vary only the date text, covering valid dates, impossible
        // days, time parts and malformed digits.
        const auto event = [](const char *date) { return entity({{event::Date, s(date)}, {event::Label, s("3")}}); };
        QTest::newRow("event, date") << ENTITY_EVENT << event("2013-05-01");
        QTest::newRow("event, date and time") << ENTITY_EVENT << event("1990-02-28T10:00:00");
        QTest::newRow("event, no date") << ENTITY_EVENT << event("garbage");
        QTest::newRow("event, empty") << ENTITY_EVENT << event("");
        QTest::newRow("event, impossible day") << ENTITY_EVENT << event("2013-02-30");
        QTest::newRow("event, at midnight") << ENTITY_EVENT << event("2013-05-01T00:00:00");
        QTest::newRow("event, impossible day at midnight") << ENTITY_EVENT << event("2013-02-30T00:00:00");
        QTest::newRow("event, year before 1000") << ENTITY_EVENT << event("0999-01-31");
        QTest::newRow("event, month 13") << ENTITY_EVENT << event("2013-13-01");
        QTest::newRow("event, one-digit month") << ENTITY_EVENT << event("2013-5-01");
        // Full-width digits, which are digits to Unicode but not in the year-month-day form.
        QTest::newRow("event, other digits") << ENTITY_EVENT << event("２０１３-05-01");
        QTest::newRow("event, date then text") << ENTITY_EVENT << event("2013-05-01x");
        QTest::newRow("im, protocol without a word")
            << ENTITY_IM << entity({{im::Handle, s("h")}, {im::Protocol, s("10")}, {im::Label, s("1")}});
        QTest::newRow("im, custom protocol")
            << ENTITY_IM << entity({{im::Handle, s("h")}, {im::Protocol, s("3")}, {im::CustomProtocol, s("Tox")}});
        // A zero character and an unpaired surrogate go through UTF-8 on the trip, and phoneForm
        // must give whatever that trip gives.
        QTest::newRow("note with a zero character")
            << ENTITY_NOTE << entity({{note::Text, QStringLiteral("ab") + QChar(u'\0') + QStringLiteral("cd")}});
        QTest::newRow("note with an unpaired surrogate")
            << ENTITY_NOTE << entity({{note::Text, QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")}});
        // A phonetic name column has no place in the record, so the trip drops it.
        QTest::newRow("name, suffix only") << ENTITY_NAME << entity({{name::Suffix, s("Jr.")}, {name::PhoneticFirst, s("x")}});
        QTest::newRow("postal, parts without their text")
            << ENTITY_POSTAL << entity({{postal::Street, s("S")}, {postal::City, s("C")}, {postal::PoBox, s("P")}});
        QTest::newRow("group with a row id") << ENTITY_GROUP << entity({{group::RowId, s("4")}, {group::Name, s("Família")}});
        // An entity with no columns at all.
        QTest::newRow("empty note") << ENTITY_NOTE << Entity();
    }

    // Checks that phoneForm(type, original) equals the entity that encoding then decoding
    // produces, in values, value types and ids.
    void phoneFormIsTheRoundTrip()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(Entity, original);

        // The trip is encoded without ids, so the record carries a generated identifier; the ids
        // are then put back on the decoded entity for comparison.
        Entity bare = original;
        bare.setId(1);
        bare.setSrcId(QString());
        // The record is ASCII (Base64, words, dates and digits), so Latin-1 conversion loses
        // nothing before splitFields cuts it into views.
        const QByteArray record = encodeEntity(type, 1, 1, bare).toLatin1();
        QList<QByteArrayView> fields;
        splitFields(record, fields);
        Entity tripped(original.id(), original.srcId());
        decodeEntity(fields, type, tripped);

        const Entity direct = phoneForm(type, original);
        QCOMPARE(direct.values(), tripped.values());
        // A value can equal its counterpart while being held as another type, such as the int 2
        // against the text "2"; this check catches that case per key.
        for (const auto &[key, value] : tripped.values().asKeyValueRange())
            QVERIFY2(direct.value(key).typeId() == value.typeId(), qPrintable(key));
        QCOMPARE(direct.id(), original.id());
        QCOMPARE(direct.srcId(), original.srcId());
    }

    // A transfer makes its records straight from the stored rows; they must be the very records
    // of the entities the rows load as.
    void storedRowIsEncodedAsItsEntity_data()
    {
        // Reuses every phoneForm row, then adds label texts, a photo and unusual characters that
        // only the stored-row path sees.
        phoneFormIsTheRoundTrip_data();
        using namespace pim;
        const auto phone = [](const char *label) { return entity({{labelled::Value, s("555")}, {labelled::Label, s(label)}}); };
        // Label texts that a lenient number parse would accept; the row encoding must treat each
        // one exactly as the loaded entity does.
        QTest::newRow("label with a space") << ENTITY_PHONE << phone(" 2");
        QTest::newRow("label with a fraction") << ENTITY_PHONE << phone("2.0");
        QTest::newRow("label with a plus") << ENTITY_PHONE << phone("+3");
        QTest::newRow("negative label") << ENTITY_PHONE << phone("-1");
        QTest::newRow("label with leading zeros") << ENTITY_PHONE << phone("0003");
        // 99999999999 does not fit in an int.
        QTest::newRow("label past int") << ENTITY_PHONE << phone("99999999999");
        QTest::newRow("photo") << ENTITY_PHOTO
                               << entity({{photo::Bytes, QByteArray("\xff\xd8\0\x01\x02", 5)}, {photo::Hash, s("h")}});
        QTest::newRow("non-ASCII text") << ENTITY_NOTE << entity({{note::Text, s("Zoë 李 😀")}});
        // A byte order mark and the noncharacter U+FFFF at the start of the text must not be
        // stripped differently by the two paths.
        QTest::newRow("byte order mark") << ENTITY_NOTE << entity({{note::Text, QString(QChar(0xFEFF)) + s("x")}});
        QTest::newRow("noncharacter") << ENTITY_NOTE << entity({{note::Text, QString(QChar(0xFFFF)) + s("x")}});
    }

    // Stores the entity, then encodes it once from its raw row and once from the loaded contact,
    // under the same identifier; both records must be identical.
    void storedRowIsEncodedAsItsEntity()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(Entity, original);
        // Each row gets a new database in a temporary directory that is removed when the row ends.
        QTemporaryDir dir;
        LocalDb db(dir.filePath(QStringLiteral("c.db")));
        db.create();
        // The contact starts with id 0; insertContact gives it the id used below.
        Contact contact(0, QString(), s("Ann"));
        db.insertContact(contact);
        Entity stored = original;
        // With id 0 and no srcId the entity is inserted as a new row, and insertEntity sets the id
        // that newEntityId and rowRecord then use.
        stored.setId(0);
        stored.setSrcId(QString());
        db.insertEntity(contact.id(), type, stored);
        // 1, 1 are the same numbers loadedRecord passes to encodeEntityBytes, so both records
        // share one identifier.
        const QByteArray id = newEntityId(type, 1, 1, stored.id());
        QCOMPARE(rowRecord(db, type, stored.id(), id), loadedRecord(db, type, contact.id(), id));
    }

    // Text that is not UTF-8 as the standard defines it goes as a trip through QString makes it.
    void storedBytesThatAreNotUtf8_data()
    {
        // Byte strings that are not valid UTF-8, plus a valid four-byte sequence and a zero byte
        // as controls; the expected record is whatever the loaded entity encodes to.
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("encoded surrogate") << QByteArray("a\xed\xa0\x80" "b");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("lone continuation") << QByteArray("x\x80y");
        QTest::newRow("byte never in UTF-8") << QByteArray("\xff");
        QTest::newRow("cut sequence") << QByteArray("\xe2\x82");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80");
        QTest::newRow("four bytes, valid") << QByteArray("\xf0\x9f\x98\x80");
        QTest::newRow("zero character") << QByteArray("a\0b", 3);
    }

    // Places raw bytes in a stored note's text column behind LocalDb's back, then requires the
    // row-based record to equal the loaded one.
    void storedBytesThatAreNotUtf8()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("c.db"));
        LocalDb db(path);
        db.create();
        Contact contact(0, QString(), s("Ann"));
        db.insertContact(contact);
        // A normal note is inserted first, so its row exists and has an id; only its text is
        // overwritten below.
        Entity note = entity({{pim::note::Text, s("placeholder")}});
        db.insertEntity(contact.id(), pim::ENTITY_NOTE, note);
        {
            // A second, direct SQLite connection, scoped so it is closed before LocalDb reads the
            // row.
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &raw), SQLITE_OK);
            sqlite3_stmt *stmt = nullptr;
            // The cast stores the blob as a text value, so the column holds these exact bytes with
            // text affinity rather than as a blob.
            QCOMPARE(sqlite3_prepare_v2(raw, "update data set data1=cast(? as text) where _id=?", -1, &stmt, nullptr),
                     SQLITE_OK);
            // SQLITE_TRANSIENT makes SQLite copy the bytes before the statement runs.
            sqlite3_bind_blob(stmt, 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(stmt, 2, note.id());
            QCOMPARE(sqlite3_step(stmt), SQLITE_DONE);
            sqlite3_finalize(stmt);
            sqlite3_close(raw);
        }
        const QByteArray id = newEntityId(pim::ENTITY_NOTE, 1, 1, note.id());
        const QByteArray record = rowRecord(db, pim::ENTITY_NOTE, note.id(), id);
        QCOMPARE(record, loadedRecord(db, pim::ENTITY_NOTE, contact.id(), id));
        // Confirms a real record came back: rowRecord returns "rows: N" instead of a record when
        // the walk did not hit exactly one row.
        QVERIFY(record.startsWith(id + ','));
    }

    // phoneForm must return a photo as it is, with its hash and bytes untouched and its id kept.
    void phoneFormLeavesPhotos()
    {
        const Entity photo = withIds(entity({{pim::photo::Hash, s("h")}, {pim::photo::Bytes, QByteArray("\xff\xd8")}}), 3);
        const Entity direct = phoneForm(pim::ENTITY_PHOTO, photo);
        QCOMPARE(direct.values(), photo.values());
        QCOMPARE(direct.id(), 3);
    }

    // Valid identifiers are four slash-separated decimal numbers: ASCII digits, an optional
    // leading minus, leading zeros allowed, and each within range. The type must fit an int and
    // the others a qint64. Any other text, including a plus sign, an empty part or trailing
    // characters, is rejected.
    void parsesIdentifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("entityKey");
        QTest::newRow("plain") << QStringLiteral("3/12/12/57") << true << qint64(57);
        QTest::newRow("negated entity") << QStringLiteral("3/12/12/-57") << true << qint64(-57);
        QTest::newRow("64-bit keys") << QStringLiteral("1/9000000000/9000000000/9000000001") << true << qint64(9000000001);
        QTest::newRow("three numbers") << QStringLiteral("3/12/12") << false << qint64(0);
        QTest::newRow("trailing text") << QStringLiteral("3/12/12/5x") << false << qint64(0);
        QTest::newRow("beyond 64 bits") << QStringLiteral("3/99999999999999999999/1/1") << false << qint64(0);
        // 9223372036854775807 and -9223372036854775808 are the qint64 limits; the rows after them
        // go one step past each.
        QTest::newRow("largest key") << QStringLiteral("3/1/1/9223372036854775807") << true << qint64(9223372036854775807);
        QTest::newRow("smallest key") << QStringLiteral("3/1/1/-9223372036854775808") << true
                                      << std::numeric_limits<qint64>::min();
        QTest::newRow("one past the largest") << QStringLiteral("3/1/1/9223372036854775808") << false << qint64(0);
        QTest::newRow("one past the smallest") << QStringLiteral("3/1/1/-9223372036854775809") << false << qint64(0);
        QTest::newRow("eighteen nines") << QStringLiteral("3/1/1/999999999999999999") << true << qint64(999999999999999999);
        QTest::newRow("nineteen nines") << QStringLiteral("3/1/1/9999999999999999999") << false << qint64(0);
        QTest::newRow("twenty digits") << QStringLiteral("3/1/1/10000000000000000000") << false << qint64(0);
        // Leading zeros do not count toward the length, so 28 digits still parse as 7.
        QTest::newRow("leading zeros") << QStringLiteral("3/1/1/000000000000000000000007") << true << qint64(7);
        // 4294967299 is 2^32 + 3, which would read as type 3 if it were cut to 32 bits; it must be
        // rejected instead.
        QTest::newRow("type beyond int") << QStringLiteral("4294967299/1/1/1") << false << qint64(0);
        QTest::newRow("lone minus") << QStringLiteral("3/-/1/1") << false << qint64(0);
        QTest::newRow("empty part") << QStringLiteral("3//1/1") << false << qint64(0);
        QTest::newRow("plus sign") << QStringLiteral("3/+1/1/1") << false << qint64(0);
        QTest::newRow("five numbers") << QStringLiteral("3/1/1/1/1") << false << qint64(0);
        QTest::newRow("trailing line feed") << QStringLiteral("3/1/1/1\n") << false << qint64(0);
        // U+0661 is a digit to Unicode but not an ASCII digit.
        QTest::newRow("non-ASCII digit") << QStringLiteral("3/1/1/\u0661") << false << qint64(0);
        QTest::newRow("non-Latin-1 text") << QStringLiteral("3/1/1/1\u4e00") << false << qint64(0);
    }

    // Null pointers skip the two middle numbers. Only the type result and the last key are
    // requested, and the key is checked only for valid rows.
    void parsesIdentifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(qint64, entityKey);
        int type = -1;
        qint64 key = 0;
        QCOMPARE(parseEntityId(text, &type, nullptr, nullptr, &key), valid);
        if (valid)
            QCOMPARE(key, entityKey);
    }

    // Word lookups are exact: case, prefixes, extensions and a no-break space all fail and give
    // code 0. Each table stands alone, so "work fax" is 4 for phones and 0 for e-mail.
    void labelWords()
    {
        using namespace pim;
        QCOMPARE(androidLabelName(code(ENTITY_PHONE), 17), QStringLiteral("work mobile"));
        QCOMPARE(androidLabelCode(code(ENTITY_RELATION), QStringLiteral("parnet")), 9);
        QCOMPARE(androidLabelName(kImProtocolTable, 6), QStringLiteral("googletalk"));
        QCOMPARE(androidLabelName(code(ENTITY_NICKNAME), 0), QString());
        QCOMPARE(androidLabelCode(code(ENTITY_PHONE), QStringLiteral("Mobile")), 0);
        QCOMPARE(androidLabelCode(code(ENTITY_PHONE), QStringLiteral("mobil")), 0);
        QCOMPARE(androidLabelCode(code(ENTITY_PHONE), QStringLiteral("mobiles")), 0);
        QCOMPARE(androidLabelCode(code(ENTITY_EMAIL), QStringLiteral("work fax")), 0); // a word of another table
        QCOMPARE(androidLabelCode(code(ENTITY_PHONE), QStringLiteral("work\u00a0fax")), 0);
        // The byte-view overload gives the same result as the QString one.
        QCOMPARE(androidLabelCode(code(ENTITY_PHONE), QByteArrayView("work fax")), 4);
        // A code past the words of its table names none, not a word of another table.
        for (int table : {code(ENTITY_PHONE), code(ENTITY_EMAIL), code(ENTITY_RELATION), kImProtocolTable - 1}) {
            // Codes past a table's words and negative codes all give empty text.
            for (int far : {101, 201, 1301, -99, -1})
                QCOMPARE(androidLabelName(table, far), QString());
        }
        // Every word reads back to its own code.
        for (int table : {code(ENTITY_PHONE), code(ENTITY_EMAIL), code(ENTITY_NICKNAME), code(ENTITY_EVENT),
                          code(ENTITY_IM), code(ENTITY_ORGANIZATION), code(ENTITY_RELATION), code(ENTITY_POSTAL),
                          code(ENTITY_WEBSITE), kImProtocolTable}) {
            // Codes 0 to 20 are scanned. Every code that has a word must read back to itself, so
            // no word appears twice within a table.
            for (int code = 0; code <= 20; ++code) {
                const QString word = androidLabelName(table, code);
                if (!word.isEmpty())
                    QCOMPARE(androidLabelCode(table, word), code);
            }
        }
    }
};

// Runs without a GUI application object.
QTEST_GUILESS_MAIN(TestAndroidRecordFormat)
#include "tst_androidrecordformat.moc"
