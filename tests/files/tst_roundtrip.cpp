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

// Lets Contact be used as a QTest data column and read back with QFETCH.
Q_DECLARE_METATYPE(Contact)

namespace {

// The columns each format carries, by entity type.
using Carried = QMap<int, QList<int>>;

// Entity columns compared after a vCard round trip, keyed by entity type. Columns not listed are
// left out of the comparison. The map is built once on first use.
const Carried &vcardCarries()
{
    using namespace pim;
    static const Carried carried{{ENTITY_NAME, {2, 3, 4, 5, 6, 7, 8}}, {ENTITY_PHOTO, {15}},
                                 {ENTITY_PHONE, {1, 2, 3}},            {ENTITY_EMAIL, {1, 2, 3}},
                                 {ENTITY_NICKNAME, {1}},               {ENTITY_EVENT, {1, 2, 3}},
                                 {ENTITY_GROUP, {2}},                  {ENTITY_IM, {1, 2, 3, 5, 6}},
                                 {ENTITY_NOTE, {1}},                   {ENTITY_ORGANIZATION, {1, 4, 5}},
                                 {ENTITY_RELATION, {1, 2, 3}},         {ENTITY_POSTAL, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
                                 {ENTITY_WEBSITE, {1, 2, 3}}};
    return carried;
}

// The smaller set that a CSV table keeps: no photo column, and fewer columns for names, addresses
// and the other types.
const Carried &csvCarries()
{
    using namespace pim;
    static const Carried carried{{ENTITY_NAME, {2, 3, 4, 5, 6}}, {ENTITY_PHONE, {1, 2}},   {ENTITY_EMAIL, {1, 2}},
                                 {ENTITY_NICKNAME, {1}},          {ENTITY_EVENT, {1, 2}},   {ENTITY_GROUP, {2}},
                                 {ENTITY_IM, {1, 5}},             {ENTITY_NOTE, {1}},       {ENTITY_ORGANIZATION, {1, 4, 5}},
                                 {ENTITY_RELATION, {1, 2}},       {ENTITY_POSTAL, {2, 4, 7, 8, 9, 10}},
                                 {ENTITY_WEBSITE, {1, 2}}};
    return carried;
}

// The carried values of a contact, one line per entity; sorted within a type when the format
// does not keep the order.
QStringList carriedText(const Contact &contact, const Carried &carried, bool sortWithinType)
{
    // The full name comes first, then one line per entity in ascending type order, because the map
    // iterates by key.
    QStringList lines{QStringLiteral("full name ") + contact.fullName()};
    for (auto it = carried.cbegin(); it != carried.cend(); ++it) {
        QStringList ofType;
        for (const Entity &e : contact.entities(it.key())) {
            QString line = QString::number(it.key()) + u':';
            for (int column : it.value())
                line += QStringLiteral(" data%1=%2").arg(column).arg(contactdump::value(e.value(column).typeId() == QMetaType::QByteArray ? e.value(column) : QVariant(e.text(column))));
            ofType.append(line);
        }
        // Sorting makes the comparison ignore the order of entities within a type, while keeping
        // the order between types.
        if (sortWithinType)
            ofType.sort();
        lines += ofType;
    }
    return lines;
}

// Builds a contact whose one probed entity holds the label code in column 2 and "value-<code>" in
// column 1, plus the custom text in column 3 when given.
Contact labelled(int type, int code, const QString &custom = {})
{
    Contact c(0, QString(), s("Label Probe ") + QString::number(type) + u'-' + QString::number(code));
    c.addEntity(pim::ENTITY_NAME, entity({{2, s("Label")}, {3, s("Probe")}}));
    Entity e = entity({{1, s("value-") + QString::number(code)}, {2, QString::number(code)}});
    if (!custom.isEmpty())
        e.setValue(3, custom);
    if (type == pim::ENTITY_IM)
        e = entity({{1, s("handle")}, {2, s("1")}, {5, QString::number(code)}});
    if (type == pim::ENTITY_POSTAL)
        e.setValue(7, s("Città"));
    if (type == pim::ENTITY_EVENT)
        e.setValue(1, s("2001-09-30"));
    c.addEntity(type, e);
    return c;
}

// Adds one data row per label of each label table. For vCard it also adds a custom-label row per
// label, except for IM.
void addLabelRows(bool csv)
{
    using namespace pim;
    const std::pair<int, const LabelTable *> tables[] = {
        {ENTITY_PHONE, &phoneLabels()}, {ENTITY_EMAIL, &emailLabels()},         {ENTITY_EVENT, &eventLabels()},
        {ENTITY_IM, &imProtocolLabels()}, {ENTITY_RELATION, &relationLabels()}, {ENTITY_POSTAL, &addressLabels()},
        {ENTITY_WEBSITE, &websiteLabels()}};
    for (const auto &[type, table] : tables) {
        for (auto it = table->cbegin(); it != table->cend(); ++it) {
            QTest::addRow("type %d label %d %s", type, it.key(), qPrintable(it.value())) << labelled(type, it.key());
            if (!csv && type != ENTITY_IM)
                QTest::addRow("type %d custom label", type) << labelled(type, it.key(), s("Ferienhaus ☀"));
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
        // One contact holding every entity type, with a non-Latin full name.
        QTest::newRow("every type, non-Latin") << testing::everyTypeContact(s("Zoë Łukasiewicz-李"));
        // Semicolons, backslashes, commas and line breaks in names, notes, groups and
        // organizations all have to survive escaping.
        Contact tricky(0, QString(), s("O'Brien; \\ Müller, Jr."));
        tricky.addEntity(pim::ENTITY_NAME, entity({{2, s("Seán")}, {3, s("O'Brien; \\ Müller")}, {6, s("Jr.")}}));
        tricky.addEntity(pim::ENTITY_NOTE, entity({{1, s("a;b,c\\d\ne:f\n\nend")}}));
        tricky.addEntity(pim::ENTITY_GROUP, entity({{2, s("Work, Berlin")}}));
        tricky.addEntity(pim::ENTITY_GROUP, entity({{2, s("家族")}}));
        tricky.addEntity(pim::ENTITY_ORGANIZATION, entity({{1, s("A;B")}, {4, s("Lead")}}));
        tricky.addEntity(pim::ENTITY_ORGANIZATION, entity({{1, s("Second Org")}, {5, s("Ops")}}));
        QTest::newRow("separators in every place") << tricky;
        Contact longNote(0, QString(), s("Long Note"));
        // A 504-character note must survive being written over several lines and read back.
        longNote.addEntity(pim::ENTITY_NOTE, entity({{1, QString(500, QChar(u'ж')) + s(" end")}}));
        QTest::newRow("a note folded over many lines") << longNote;
        addLabelRows(false);
    }

    void vcard()
    {
        QFETCH(Contact, contact);
        VCardExport exporter;
        VCardImport importer;
        // The exported bytes of one contact are read back directly from memory, with no file
        // involved.
        importer.openData(exporter.exportContact(contact));
        QCOMPARE(importer.count(), 1);
        const std::optional<Contact> back = importer.next();
        QVERIFY(back);
        QVERIFY(importer.problems().isEmpty());
        // Entity order is compared as well (sortWithinType is false), because vCard keeps the
        // order of the entities.
        QCOMPARE(carriedText(*back, vcardCarries(), false), carriedText(contact, vcardCarries(), false));
    }

    void csv_data()
    {
        QTest::addColumn<Contact>("contact");
        // The full name has prefix, middle name and suffix parts, so rebuilding it from the parts
        // is exercised.
        Contact every = testing::everyTypeContact(s("Dr. Zoë M Łukasiewicz-李 Jr."));
        // CSV holds one address per label and no photo; the name is rebuilt from its parts.
        QTest::newRow("every type, non-Latin") << every;
        Contact several(0, QString(), s("Ann Lee"));
        several.addEntity(pim::ENTITY_NAME, entity({{2, s("Ann")}, {3, s("Lee")}}));
        // Three phones under the same label, plus a group name with a comma and a note with a
        // quote, a comma and a line break.
        for (const char *number : {"111", "222", "333"})
            several.addEntity(pim::ENTITY_PHONE, entity({{1, s(number)}, {2, s("2")}}));
        several.addEntity(pim::ENTITY_GROUP, entity({{2, s("Friends")}}));
        several.addEntity(pim::ENTITY_GROUP, entity({{2, s("Book, club")}}));
        several.addEntity(pim::ENTITY_NOTE, entity({{1, s("quote \" comma , and\nbreak")}}));
        QTest::newRow("three mobiles, two groups") << several;
        addLabelRows(true);
    }

    void csv()
    {
        QFETCH(Contact, contact);
        CSVExport exporter;
        ContactListSource source({contact});
        // The header is built from the same source as the rows, so the importer can map the
        // columns.
        QByteArray file = exporter.header(source); // the columns first
        file += exporter.exportContact(contact);
        CSVImport importer;
        // The second argument is a name for this in-memory data.
        importer.openData(file, QStringLiteral("round trip"));
        QCOMPARE(importer.count(), 1);
        const std::optional<Contact> back = importer.next();
        QVERIFY(back);
        Contact expected = contact;
        // The table rebuilds the full name from the name parts.
        if (!contact.entities(pim::ENTITY_NAME).isEmpty())
            expected.setFullName(formatFullName(contact.entities(pim::ENTITY_NAME).first()));
        // Both sides are sorted within each type, because CSV columns grouped by label can change
        // the order of entities.
        QCOMPARE(carriedText(*back, csvCarries(), true), carriedText(expected, csvCarries(), true));
    }
};

QTEST_GUILESS_MAIN(TestRoundTrip)
#include "tst_roundtrip.moc"
