// Export then import gives back what the model holds: vCard for every field, CSV for every
// field a table can carry.
#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/CSVExport.h"
#include "files/export/ContactSource.h"
#include "files/export/VCardExport.h"
#include "files/import/CSVImport.h"
#include "files/import/VCardImport.h"
#include "TestContacts.h"
#include "tests/files/ContactDump.h"

#include <QTest>

using testing::entity;
using testing::s;

Q_DECLARE_METATYPE(Contact)

namespace {

// The columns each format carries, by entity type.
using Carried = QMap<pim::EntityType, QList<int>>;

const Carried &vcardCarries()
{
    using namespace pim;
    const QList<int> labelledColumns{labelled::Value, labelled::Label, labelled::CustomLabel};
    static const Carried carried{
        {ENTITY_NAME, {name::First, name::Last, name::Middle, name::Prefix, name::Suffix, name::PhoneticFirst, name::PhoneticLast}},
        {ENTITY_PHOTO, {photo::Bytes}},
        {ENTITY_PHONE, labelledColumns},
        {ENTITY_EMAIL, labelledColumns},
        {ENTITY_NICKNAME, {nickname::Name}},
        {ENTITY_EVENT, labelledColumns},
        {ENTITY_GROUP, {group::Name}},
        {ENTITY_IM, {im::Handle, im::Label, im::CustomLabel, im::Protocol, im::CustomProtocol}},
        {ENTITY_NOTE, {note::Text}},
        {ENTITY_ORGANIZATION, {organization::Company, organization::Title, organization::Department}},
        {ENTITY_RELATION, labelledColumns},
        {ENTITY_POSTAL,
         {postal::Label, postal::CustomLabel, postal::Street, postal::PoBox, postal::Neighborhood, postal::City, postal::Region,
          postal::Postcode, postal::Country, postal::CountryCode}},
        {ENTITY_WEBSITE, labelledColumns}};
    return carried;
}

const Carried &csvCarries()
{
    using namespace pim;
    // A label of its own has no column of its table; only the label code travels.
    const QList<int> labelledColumns{labelled::Value, labelled::Label};
    static const Carried carried{
        {ENTITY_NAME, {name::First, name::Last, name::Middle, name::Prefix, name::Suffix}},
        {ENTITY_PHONE, labelledColumns},
        {ENTITY_EMAIL, labelledColumns},
        {ENTITY_NICKNAME, {nickname::Name}},
        {ENTITY_EVENT, labelledColumns},
        {ENTITY_GROUP, {group::Name}},
        {ENTITY_IM, {im::Handle, im::Protocol}},
        {ENTITY_NOTE, {note::Text}},
        {ENTITY_ORGANIZATION, {organization::Company, organization::Title, organization::Department}},
        {ENTITY_RELATION, labelledColumns},
        {ENTITY_POSTAL, {postal::Label, postal::Street, postal::City, postal::Region, postal::Postcode, postal::Country}},
        {ENTITY_WEBSITE, labelledColumns}};
    return carried;
}

// The carried values of a contact, one line per entity; sorted within a type when the format
// does not keep the order.
QStringList carriedText(const Contact &contact, const Carried &carried, bool sortWithinType)
{
    QStringList lines{QStringLiteral("full name ") + contact.fullName()};
    for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
        QStringList ofType;
        for (const Entity &e : contact.entities(it.key())) {
            QString line = QString::number(pim::code(it.key())) + u':';
            for (int column : it.value())
                line += QStringLiteral(" data%1=%2").arg(column).arg(contactdump::value(e.value(column).typeId() == QMetaType::QByteArray ? e.value(column) : QVariant(e.text(column))));
            ofType.append(line);
        }
        if (sortWithinType)
            ofType.sort();
        lines += ofType;
    }
    return lines;
}

Contact labelled(pim::EntityType type, int code, const QString &custom = {})
{
    Contact c(0, QString(), s("Label Probe ") + QString::number(pim::code(type)) + u'-' + QString::number(code));
    c.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, s("Label")}, {pim::name::Last, s("Probe")}}));
    Entity e = entity({{pim::labelled::Value, s("value-") + QString::number(code)}, {pim::labelled::Label, QString::number(code)}});
    if (!custom.isEmpty())
        e.setValue(pim::labelled::CustomLabel, custom);
    if (type == pim::ENTITY_IM)
        e = entity({{pim::im::Handle, s("handle")}, {pim::im::Label, s("1")}, {pim::im::Protocol, QString::number(code)}});
    if (type == pim::ENTITY_POSTAL)
        e.setValue(pim::postal::City, s("Città"));
    if (type == pim::ENTITY_EVENT)
        e.setValue(pim::event::Date, s("2001-09-30"));
    c.addEntity(type, e);
    return c;
}

void addLabelRows(bool csv)
{
    using enum pim::EntityType;
    const std::pair<pim::EntityType, const LabelTable *> tables[] = {
        {ENTITY_PHONE, &phoneLabels()}, {ENTITY_EMAIL, &emailLabels()},         {ENTITY_EVENT, &eventLabels()},
        {ENTITY_IM, &imProtocolLabels()}, {ENTITY_RELATION, &relationLabels()}, {ENTITY_POSTAL, &addressLabels()},
        {ENTITY_WEBSITE, &websiteLabels()}};
    for (const auto &[type, table] : tables) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            QTest::addRow("type %d label %d %s", pim::code(type), it.key(), qPrintable(it.value())) << labelled(type, it.key());
            if (!csv && type != ENTITY_IM)
                QTest::addRow("type %d custom label", pim::code(type)) << labelled(type, it.key(), s("Ferienhaus ☀"));
        }
    }
}

} // namespace

class TestRoundTrip final : public QObject
{
    Q_OBJECT

private slots:
    void vcard_data()
    {
        QTest::addColumn<Contact>("contact");
        QTest::newRow("every type, non-Latin") << testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
        Contact tricky(0, QString(), s("O'Brien; \\ Müller, Jr."));
        tricky.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, s("Seán")}, {pim::name::Last, s("O'Brien; \\ Müller")}, {pim::name::Suffix, s("Jr.")}}));
        tricky.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, s("a;b,c\\d\ne:f\n\nend")}}));
        tricky.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, s("Work, Berlin")}}));
        tricky.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, s("家族")}}));
        tricky.addEntity(pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, s("A;B")}, {pim::organization::Title, s("Lead")}}));
        tricky.addEntity(pim::ENTITY_ORGANIZATION, entity({{pim::organization::Company, s("Second Org")}, {pim::organization::Department, s("Ops")}}));
        QTest::newRow("separators in every place") << tricky;
        Contact longNote(0, QString(), s("Long Note"));
        longNote.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, QString(500, QChar(u'ж')) + s(" end")}}));
        QTest::newRow("a note folded over many lines") << longNote;
        addLabelRows(false);
    }

    void vcard()
    {
        QFETCH(Contact, contact);
        VCardExport exporter;
        VCardImport importer;
        importer.openData(exporter.exportContact(contact));
        QCOMPARE(importer.count(), 1);
        const std::optional<Contact> back = importer.next();
        QVERIFY(back);
        QVERIFY(importer.problems().isEmpty());
        QCOMPARE(carriedText(*back, vcardCarries(), false), carriedText(contact, vcardCarries(), false));
    }

    void csv_data()
    {
        QTest::addColumn<Contact>("contact");
        Contact every = testing::everyTypeContact(s("Dr. Zoë M Łukasiewicz-李 Jr."));
        // CSV holds one address per label and no photo; the name is rebuilt from its parts.
        QTest::newRow("every type, non-Latin") << every;
        Contact several(0, QString(), s("Ann Lee"));
        several.addEntity(pim::ENTITY_NAME, entity({{pim::name::First, s("Ann")}, {pim::name::Last, s("Lee")}}));
        for (const char *number : {"111", "222", "333"})
            several.addEntity(pim::ENTITY_PHONE, entity({{pim::phone::Number, s(number)}, {pim::phone::Label, s("2")}}));
        several.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, s("Friends")}}));
        several.addEntity(pim::ENTITY_GROUP, entity({{pim::group::Name, s("Book, club")}}));
        several.addEntity(pim::ENTITY_NOTE, entity({{pim::note::Text, s("quote \" comma , and\nbreak")}}));
        QTest::newRow("three mobiles, two groups") << several;
        addLabelRows(true);
    }

    void csv()
    {
        QFETCH(Contact, contact);
        CSVExport exporter;
        ContactListSource source({contact});
        QByteArray file = exporter.header(source); // the columns first
        file += exporter.exportContact(contact);
        CSVImport importer;
        importer.openData(file, QStringLiteral("round trip"));
        QCOMPARE(importer.count(), 1);
        const std::optional<Contact> back = importer.next();
        QVERIFY(back);
        Contact expected = contact;
        // The table rebuilds the full name from the name parts.
        if (!contact.entities(pim::ENTITY_NAME).isEmpty())
            expected.setFullName(formatFullName(contact.entities(pim::ENTITY_NAME).first()));
        QCOMPARE(carriedText(*back, csvCarries(), true), carriedText(expected, csvCarries(), true));
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
