/*
 * Unit tests for the contact model and the helpers that format, compare, sort and hash its values,
 * each run through Qt Test's data-driven pattern, where a `_data` slot adds named rows and the
 * test slot of the same name fetches one row per run. Entities are built by the local `make`
 * helper from column/value pairs, so every row states only the columns it needs. The tests only
 * call the model and check results; no test reads state left by another, so they can run in any
 * order. Label codes, column constants and the expected words come from the model headers and must
 * change with them.
 */
#include "core/model/Contact.h"
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"

#include <QCryptographicHash>
#include <QTest>

namespace {

// Builds an entity by calling setValue once per pair in the given order. As
// valuesStaySortedAndReplace shows, a column given twice keeps its later value.
Entity make(std::initializer_list<std::pair<int, QVariant>> values)
{
    Entity e;
    for (const auto &[column, value] : values)
        e.setValue(column, value);
    return e;
}

} // namespace

class TestContactModel final : public QObject
{
    Q_OBJECT

private slots:
    // A default-built contact, entity and group start with id 0 and nothing stored. Reading an
    // absent key gives an invalid QVariant, and toInt() turns that into 0, so callers that read
    // numbers see 0 for "missing".
    void defaults()
    {
        const Contact c;
        QCOMPARE(c.id(), 0);
        QVERIFY(c.srcId().isEmpty());
        QVERIFY(c.fullName().isEmpty());
        QVERIFY(c.entities().isEmpty());
        const Entity e;
        QCOMPARE(e.id(), 0);
        QVERIFY(!e.hasValues());
        QVERIFY(!entityValue(e, u"data1").isValid());
        QCOMPARE(entityValue(e, u"data2").toInt(), 0);
        const ContactGroup g;
        QCOMPARE(g.id(), 0);
        QVERIFY(g.name().isEmpty());
    }

    // Only the keys "data1" to "data15" name a column. A leading zero ("data01"), column 0, column
    // 16, any other word and the empty string all map to column 0, which means "no column".
    void valueKeys_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("column");
        QTest::newRow("data1") << QStringLiteral("data1") << 1;
        QTest::newRow("data15") << QStringLiteral("data15") << 15;
        QTest::newRow("data16 is not a column") << QStringLiteral("data16") << 0;
        QTest::newRow("data0") << QStringLiteral("data0") << 0;
        QTest::newRow("data01") << QStringLiteral("data01") << 0;
        QTest::newRow("other name") << QStringLiteral("name") << 0;
        QTest::newRow("empty") << QString() << 0;
    }

    // For a valid key, a value set by key can be read back by column number and by the same key.
    // For an invalid key, setValue stores nothing, so hasValues() stays false.
    void valueKeys()
    {
        QFETCH(QString, key);
        QFETCH(int, column);
        QCOMPARE(Entity::columnOfKey(key), column);
        Entity e;
        e.setValue(key, QStringLiteral("x"));
        QCOMPARE(e.hasValues(), column != 0);
        if (column != 0) {
            QCOMPARE(Entity::keyOfColumn(column), key);
            QCOMPARE(e.value(column).toString(), QStringLiteral("x"));
            QCOMPARE(e.values(), (QMap<QString, QVariant>{{key, QStringLiteral("x")}}));
        }
    }

    // values() is keyed by text, so its keys sort as strings: "data12" falls between "data1" and
    // "data2" because '1' < '2' at the fifth character. Setting column 2 a second time replaces
    // "b" with "B" rather than adding a second entry.
    void valuesStaySortedAndReplace()
    {
        // Plain column numbers: the storage itself knows no meaning of a column.
        Entity e;
        e.setValue(12, QStringLiteral("c"));
        e.setValue(2, QStringLiteral("b"));
        e.setValue(1, QStringLiteral("a"));
        e.setValue(2, QStringLiteral("B"));
        QCOMPARE(e.values().keys(), (QStringList{QStringLiteral("data1"), QStringLiteral("data12"),
                                                 QStringLiteral("data2")}));
        QCOMPARE(e.text(2), QStringLiteral("B"));
        e.removeValue(12);
        QVERIFY(!e.contains(12));
        QVERIFY(e.contains(u"data1"));
    }

    // Each row gives two entities, the keys to compare them on, whether they count as equal, and
    // whether the first counts as empty. Equality tells an absent value from an empty string, but
    // emptiness treats both as empty. Keys outside the list are ignored, so an empty list makes
    // any two entities equal and any entity empty.
    void entityEqualsAndEmpty_data()
    {
        QTest::addColumn<Entity>("a");
        QTest::addColumn<Entity>("b");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("aEmpty");
        const QStringList d13{QStringLiteral("data1"), QStringLiteral("data3")};
        QTest::newRow("absent vs empty string differ")
            << make({{1, QStringLiteral("5")}}) << make({{1, QStringLiteral("5")}, {3, QString()}}) << d13
            << false << false;
        QTest::newRow("same values") << make({{1, QStringLiteral("5")}, {3, QStringLiteral("x")}})
                                     << make({{1, QStringLiteral("5")}, {3, QStringLiteral("x")}}) << d13
                                     << true << false;
        QTest::newRow("other keys ignored") << make({{1, QStringLiteral("5")}, {2, QStringLiteral("1")}})
                                            << make({{1, QStringLiteral("5")}, {2, QStringLiteral("2")}})
                                            << QStringList{QStringLiteral("data1")} << true << false;
        QTest::newRow("empty key list") << make({{1, QStringLiteral("a")}}) << make({{1, QStringLiteral("b")}})
                                        << QStringList() << true << true;
        QTest::newRow("empty strings read as empty")
            << make({{1, QString()}, {3, QStringLiteral("")}}) << Entity() << d13 << false << true;
        QTest::newRow("case matters") << make({{1, QStringLiteral("Ann")}}) << make({{1, QStringLiteral("ann")}})
                                      << QStringList{QStringLiteral("data1")} << false << false;
    }

    // Both argument orders are checked, so entityEquals must give the same answer either way for
    // every row.
    void entityEqualsAndEmpty()
    {
        QFETCH(Entity, a);
        QFETCH(Entity, b);
        QFETCH(QStringList, keys);
        QFETCH(bool, equal);
        QFETCH(bool, aEmpty);
        QCOMPARE(entityEquals(a, b, keys), equal);
        QCOMPARE(entityEquals(b, a, keys), equal);
        QCOMPARE(entityIsEmpty(a, keys), aEmpty);
    }

    // Spot checks of the label tables, looked up by numeric code. The phone table has 20 entries,
    // reaches code 20, and has no entry for 7. That gap is what the "phone code without word" row
    // of labelledValue relies on.
    void labelTables()
    {
        QCOMPARE(phoneLabels().value(2), QStringLiteral("Mobile"));
        QCOMPARE(phoneLabels().value(20), QStringLiteral("MMS"));
        QVERIFY(!phoneLabels().contains(7));
        QCOMPARE(phoneLabels().size(), 20);
        QCOMPARE(emailLabels().value(4), QStringLiteral("Mobile"));
        QCOMPARE(eventLabels().value(3), QStringLiteral("Birthday"));
        QCOMPARE(imProtocolLabels().value(6), QStringLiteral("Google Talk"));
        QCOMPARE(relationLabels().value(11), QStringLiteral("Referred by"));
        QCOMPARE(websiteLabels().value(1), QStringLiteral("Home page"));
        QCOMPARE(addressLabels().value(0), QStringLiteral("Other"));
        QCOMPARE(organizationLabels().value(1), QStringLiteral("Work"));
        QCOMPARE(imTypeLabels().value(2), QStringLiteral("Work"));
    }

    // Results have the form "label:value". A custom label replaces the table word. A code with no
    // word gives an empty label, so the value follows a bare colon. A non-numeric code reads as
    // "Other". IM handles add the protocol word in parentheses, and a custom protocol replaces it;
    // without a label code the IM row reads as "Other".
    void labelledValue_data()
    {
        using namespace pim;
        QTest::addColumn<pim::EntityType>("type");
        QTest::addColumn<Entity>("entity");
        QTest::addColumn<QString>("shown");
        QTest::newRow("phone mobile") << pim::ENTITY_PHONE
                                      << make({{phone::Number, QStringLiteral("555")},
                                               {phone::Label, QStringLiteral("2")}})
                                      << QStringLiteral("Mobile:555");
        QTest::newRow("phone custom label wins") << pim::ENTITY_PHONE
                                                 << make({{phone::Number, QStringLiteral("555")},
                                                          {phone::Label, QStringLiteral("2")},
                                                          {phone::CustomLabel, QStringLiteral("Boat")}})
                                                 << QStringLiteral("Boat:555");
        QTest::newRow("phone code without word")
            << pim::ENTITY_PHONE << make({{phone::Number, QStringLiteral("555")}, {phone::Label, QStringLiteral("7")}})
            << QStringLiteral(":555");
        QTest::newRow("non-numeric code reads as Other")
            << pim::ENTITY_EMAIL << make({{email::Address, QStringLiteral("a@b")}, {email::Label, QStringLiteral("x")}})
            << QStringLiteral("Other:a@b");
        QTest::newRow("website blog") << pim::ENTITY_WEBSITE
                                      << make({{website::Url, QStringLiteral("w")},
                                               {website::Label, QStringLiteral("2")}})
                                      << QStringLiteral("Blog:w");
        QTest::newRow("im protocol word") << pim::ENTITY_IM
                                          << make({{im::Handle, QStringLiteral("h")},
                                                   {im::Label, QStringLiteral("1")},
                                                   {im::Protocol, QStringLiteral("3")}})
                                          << QStringLiteral("Home:h(Yahoo)");
        QTest::newRow("im custom protocol") << pim::ENTITY_IM
                                            << make({{im::Handle, QStringLiteral("h")},
                                                     {im::Protocol, QStringLiteral("3")},
                                                     {im::CustomProtocol, QStringLiteral("Matrix")}})
                                            << QStringLiteral("Other:h(Matrix)");
    }

    // Covers only the entity types listed in the data rows. Other types are not checked here.
    void labelledValue()
    {
        QFETCH(pim::EntityType, type);
        QFETCH(Entity, entity);
        QFETCH(QString, shown);
        QCOMPARE(formatLabelledValue(type, entity), shown);
    }

    // The name is built from prefix, first, middle, last and suffix in that order, joined by
    // single spaces, whatever order the columns were set in. Phonetic and display columns are left
    // out. If every part is empty, the result is an empty string with no stray spaces.
    void fullName_data()
    {
        using namespace pim;
        QTest::addColumn<Entity>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all empty") << Entity() << QString();
        QTest::newRow("prefix first last") << make({{name::Prefix, QStringLiteral("Dr.")},
                                                    {name::First, QStringLiteral("Ann")},
                                                    {name::Last, QStringLiteral("Lee")}})
                                           << QStringLiteral("Dr. Ann Lee");
        QTest::newRow("first only") << make({{name::First, QStringLiteral("Ann")}}) << QStringLiteral("Ann");
        QTest::newRow("suffix only") << make({{name::Suffix, QStringLiteral("Jr.")}}) << QStringLiteral("Jr.");
        QTest::newRow("order first middle last suffix") << make({{name::First, QStringLiteral("Ann")},
                                                                 {name::Last, QStringLiteral("Lee")},
                                                                 {name::Middle, QStringLiteral("M")},
                                                                 {name::Suffix, QStringLiteral("III")},
                                                                 {name::PhoneticFirst, QStringLiteral("phon")},
                                                                 {name::Display, QStringLiteral("display")}})
                                                        << QStringLiteral("Ann M Lee III");
        QTest::newRow("non-Latin") << make(
            {{name::First, QStringLiteral("Лев")}, {name::Last, QStringLiteral("Толстой")}})
                                   << QStringLiteral("Лев Толстой");
    }

    void fullName()
    {
        QFETCH(Entity, name);
        QFETCH(QString, expected);
        QCOMPARE(formatFullName(name), expected);
    }

    // The address has up to three lines: street, then "city, region postcode", then country. With
    // no city, the middle line keeps a leading space, giving "S\n R P". A postcode with neither
    // city nor region is dropped, and a part that is absent adds no line.
    void address_data()
    {
        using namespace pim;
        QTest::addColumn<Entity>("postal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all parts") << make({{postal::Street, QStringLiteral("S")},
                                            {postal::City, QStringLiteral("C")},
                                            {postal::Region, QStringLiteral("R")},
                                            {postal::Postcode, QStringLiteral("P")},
                                            {postal::Country, QStringLiteral("N")}})
                                   << QStringLiteral("S\nC, R P\nN");
        QTest::newRow("country only") << make({{postal::Country, QStringLiteral("N")}}) << QStringLiteral("N");
        QTest::newRow("city only") << make({{postal::City, QStringLiteral("C")}}) << QStringLiteral("C");
        QTest::newRow("street region postcode") << make({{postal::Street, QStringLiteral("S")},
                                                         {postal::Region, QStringLiteral("R")},
                                                         {postal::Postcode, QStringLiteral("P")}})
                                                << QStringLiteral("S\n R P");
        QTest::newRow("postcode without city or region dropped") << make({{postal::Street, QStringLiteral("S")},
                                                                          {postal::Postcode, QStringLiteral("P")},
                                                                          {postal::Country, QStringLiteral("N")}})
                                                                 << QStringLiteral("S\nN");
        QTest::newRow("city and postcode")
            << make({{postal::City, QStringLiteral("C")}, {postal::Postcode, QStringLiteral("P")}})
            << QStringLiteral("C, P");
        QTest::newRow("empty") << Entity() << QString();
    }

    // The expected strings must match exactly, spaces and separators included, because QCOMPARE
    // compares the whole text.
    void address()
    {
        QFETCH(Entity, postal);
        QFETCH(QString, expected);
        QCOMPARE(formatAddress(postal), expected);
    }

    // Rows give the contact's full name and one text per kind. The expected name follows the
    // priority nickname, company, e-mail, phone. Blank or whitespace-only texts are passed over.
    // The chosen text is trimmed, so " 555 " names the contact "555". A named contact keeps its
    // name.
    void unnamedContactIsNamedByWhatItHolds_data()
    {
        // A null text adds no entity of that kind.
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        const QString none;
        QTest::newRow("named: kept") << QStringLiteral("Ann Lee") << QStringLiteral("Nan") << QStringLiteral("Acme")
                                     << none << none << QStringLiteral("Ann Lee");
        QTest::newRow("nickname first") << none << QStringLiteral("Nan") << QStringLiteral("Acme")
                                        << QStringLiteral("a@b.c") << QStringLiteral("555") << QStringLiteral("Nan");
        QTest::newRow("company before e-mail") << none << none << QStringLiteral("Acme") << QStringLiteral("a@b.c")
                                               << QStringLiteral("555") << QStringLiteral("Acme");
        QTest::newRow("e-mail before phone") << none << none << none << QStringLiteral("a@b.c") << QStringLiteral("555")
                                             << QStringLiteral("a@b.c");
        QTest::newRow("bare number, trimmed") << none << none << none << none << QStringLiteral(" 555 ")
                                              << QStringLiteral("555");
        QTest::newRow("blank name and blank values passed over")
            << QStringLiteral("  ") << QStringLiteral(" ") << QStringLiteral("") << none << QStringLiteral("555")
            << QStringLiteral("555");
        QTest::newRow("nothing to name it by") << none << none << none << none << none << QString();
    }

    // The contact starts with no id or source id. Only the full name under test is set, so any
    // other name comes from nameUnnamedContact.
    void unnamedContactIsNamedByWhatItHolds()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, nickname);
        QFETCH(QString, company);
        QFETCH(QString, email);
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        // The result is trimmed before it is compared, so this test accepts surrounding whitespace
        // in the stored name.
        Contact contact(0, QString(), fullName);
        const std::tuple<pim::EntityType, int, QString> parts[] = {
            {pim::ENTITY_PHONE, pim::phone::Number, phone}, // stored before the others: order of kinds decides
            {pim::ENTITY_EMAIL, pim::email::Address, email},
            {pim::ENTITY_ORGANIZATION, pim::organization::Company, company},
            {pim::ENTITY_NICKNAME, pim::nickname::Name, nickname}};
        for (const auto &[type, column, text] : parts) {
            if (!text.isNull())
                contact.addEntity(type, make({{column, text}}));
        }
        nameUnnamedContact(contact);
        QCOMPARE(contact.fullName().trimmed(), expected);
    }

    // Each row pairs leading bytes with the expected format name. The rows that change or shorten
    // a signature, plus plain text and empty input, all expect an empty QByteArray, which is how
    // "unknown" is returned.
    void photoFormats_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("jpeg") << QByteArrayLiteral("\xFF\xD8\xFF\xE0\x00\x10JFIF") << QByteArrayLiteral("JPEG");
        QTest::newRow("png") << QByteArrayLiteral("\x89PNG\r\n\x1A\n\x00\x00") << QByteArrayLiteral("PNG");
        QTest::newRow("gif") << QByteArrayLiteral("GIF89a") << QByteArrayLiteral("GIF");
        QTest::newRow("png word, no signature") << QByteArrayLiteral("\x89PNG broken") << QByteArray();
        QTest::newRow("jpeg start cut short") << QByteArrayLiteral("\xFF\xD8") << QByteArray();
        QTest::newRow("text") << QByteArrayLiteral("not a picture") << QByteArray();
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }

    // photoFormat reads only the bytes given. An empty input must not fail and gives the empty
    // result.
    void photoFormats()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, format);
        QCOMPARE(photoFormat(bytes), format);
    }

    // The hash is the Base64 form of an MD5 digest of the photo bytes. The digest is 16 bytes,
    // which Base64 writes as 6 groups of 4 characters, 24 in all. Adding one byte changes the
    // hash, and hashing twice gives the same value.
    void photoHashes()
    {
        // The explicit lengths 9 and 10 stop the QByteArray constructor at the given size instead
        // of at the first zero byte.
        const Entity a = make({{pim::photo::Bytes, QByteArray("\xff\xd8\xff\xe0 jpeg", 9)}});
        const Entity b = make({{pim::photo::Bytes, QByteArray("\xff\xd8\xff\xe0 jpeg!", 10)}});
        QCOMPARE(photoHash(a).size(), 24);
        QCOMPARE(photoHash(a), photoHash(a));
        QVERIFY(photoHash(a) != photoHash(b));
        QCOMPARE(photoHash(a),
                 QString::fromLatin1(
                     QCryptographicHash::hash(QByteArray("\xff\xd8\xff\xe0 jpeg", 9), QCryptographicHash::Md5)
                         .toBase64()));
        // An entity with no photo still hashes to a fixed 24-character value, not an empty string.
        QCOMPARE(photoHash(Entity()), QStringLiteral("1B2M2Y8AsgTpgAmY7PhCfg=="));
    }

    // Priorities by label code: mobile 10, main 20, home 30, work 40. Every other code, including
    // pager and other, and a missing label all share 100.
    void phoneOrder_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("priority");
        QTest::newRow("mobile") << QStringLiteral("2") << 10;
        QTest::newRow("main") << QStringLiteral("12") << 20;
        QTest::newRow("home") << QStringLiteral("1") << 30;
        QTest::newRow("work") << QStringLiteral("3") << 40;
        QTest::newRow("pager") << QStringLiteral("6") << 100;
        QTest::newRow("other") << QStringLiteral("0") << 100;
        QTest::newRow("absent") << QString() << 100;
    }

    // A null label leaves the column unset, which tests the "absent" case rather than an empty
    // string.
    void phoneOrder()
    {
        QFETCH(QString, label);
        QFETCH(int, priority);
        Entity phone;
        if (!label.isNull())
            phone.setValue(pim::phone::Label, label);
        QCOMPARE(phoneSortOrder(phone), priority);
        // Compares a mobile phone (priority 10) with the phone under test. The check expects true
        // only when the other priority is above 10, so the mobile row expects false: equal
        // priorities are not "less".
        QCOMPARE(phoneLessThan(make({{pim::phone::Label, QStringLiteral("2")}}), phone), priority > 10);
    }

    // Names are ordered by UTF-16 code unit, not by locale. Uppercase 'Z' (0x5A) sorts before
    // lowercase 'a' (0x61), and 'É' (0xC9) sorts after every ASCII letter. That gives Zed, anna,
    // bob, Émile.
    void contactOrderIsCodeUnitOrder()
    {
        QList<Contact> list{Contact(1, {}, QStringLiteral("bob")), Contact(2, {}, QStringLiteral("Émile")),
                            Contact(3, {}, QStringLiteral("Zed")), Contact(4, {}, QStringLiteral("anna"))};
        std::sort(list.begin(), list.end(), contactLessThan);
        QStringList names;
        for (const Contact &c : list)
            names << c.fullName();
        QCOMPARE(names, (QStringList{QStringLiteral("Zed"), QStringLiteral("anna"), QStringLiteral("bob"),
                                     QStringLiteral("Émile")}));
    }

    // Changing an entity of a copied contact through the non-const entities() accessor must leave
    // the original's value "1" untouched, so a copy shares no entity storage that a write could
    // reach.
    void contactCopiesAreIndependent()
    {
        Contact a(1, QStringLiteral("s"), QStringLiteral("A"));
        a.addEntity(pim::ENTITY_PHONE, make({{pim::phone::Number, QStringLiteral("1")}}));
        Contact b = a;
        b.entities()[pim::ENTITY_PHONE][0].setValue(pim::phone::Number, QStringLiteral("2"));
        QCOMPARE(a.entities(pim::ENTITY_PHONE).first().text(pim::phone::Number), QStringLiteral("1"));
        QCOMPARE(b.entities(pim::ENTITY_PHONE).first().text(pim::phone::Number), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestContactModel)
#include "tst_contactmodel.moc"
