/*
 * Reads contacts from CSV files in three column styles: flat named columns, the web address book's
 * numbered "Phone 1 - Value" groups, and the program's own prefixed columns such as "Tel:" plus a
 * label word. open reads the whole file and openData decodes and splits it, keeps the trimmed
 * header and rejects a file with no column it knows. next then builds one Contact per row,
 * advancing m_cursor, so open must come first and next is called only while rows remain. Each
 * header name is resolved through a static table built once; names missing from it are matched
 * against pairPattern and gathered per group until the flat columns are done.
 */
#include "files/import/CSVImport.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/import/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QRegularExpression>

namespace {

using ColumnTable = QHash<QString, CsvColumnSpec>;

// Built on first use. Keys are exact, case-sensitive header names after trimming; a later insert
// under an existing key replaces the earlier spec.
const ColumnTable &columnTable()
{
    static const ColumnTable table = [] {
        ColumnTable t;
        // Registers one spec under every alias name given.
        const auto add = [&t](std::initializer_list<const char16_t *> names, CsvColumnSpec spec) {
            for (const char16_t *name : names)
                t.insert(QString::fromUtf16(name), spec);
        };
        using namespace pim;
        // A part of the name, the organization or a value without a label.
        const auto part = [](auto type, int column) { return CsvColumnSpec{type, 0, 0, column}; };
        // A labelled value with the given label code.
        const auto labelledValue = [](auto type, int code) {
            // Stores the label code in the spec; next writes it into the entity's labelled::Label
            // column, because labelColumn is non-zero here and zero in part specs.
            return CsvColumnSpec{type, code, labelled::Label, labelled::Value};
        };
        add({u"Title", u"Prefix", u"Name Prefix"}, part(ENTITY_NAME, name::Prefix));
        add({u"First Name", u"Given Name"}, part(ENTITY_NAME, name::First));
        add({u"Middle Name", u"Additional Name"}, part(ENTITY_NAME, name::Middle));
        add({u"Last Name", u"Family Name"}, part(ENTITY_NAME, name::Last));
        add({u"Suffix", u"Name Suffix"}, part(ENTITY_NAME, name::Suffix));
        add({u"Phonetic First Name", u"Given Name Yomi", u"Given Yomi"}, part(ENTITY_NAME, name::PhoneticFirst));
        add({u"Phonetic Last Name", u"Family Name Yomi", u"Surname Yomi"}, part(ENTITY_NAME, name::PhoneticLast));
        // kDisplayNameColumn is not an entity type: next handles it in its own switch case, and
        // entityTypeOf gives no type for it.
        add({u"Name", u"File As", u"Display Name"}, part(CSVImport::kDisplayNameColumn, name::Display));
        add({u"Nickname"}, part(ENTITY_NICKNAME, nickname::Name));
        add({u"Categories", u"Category", u"Group Membership", u"Labels"}, part(ENTITY_GROUP, group::Name));
        add({u"Notes"}, part(ENTITY_NOTE, note::Text));
        add({u"Company", u"Organization Name"}, part(ENTITY_ORGANIZATION, organization::Company));
        add({u"Department", u"Organization Department"}, part(ENTITY_ORGANIZATION, organization::Department));
        add({u"Job Title", u"Organization Title"}, part(ENTITY_ORGANIZATION, organization::Title));
        // The numbers here and below are label codes stored with each value: the birthday gets
        // event code 3 and the anniversary gets code 1.
        add({u"Web Page"}, labelledValue(ENTITY_WEBSITE, 1));
        add({u"Birthday"}, labelledValue(ENTITY_EVENT, 3));
        add({u"Anniversary"}, labelledValue(ENTITY_EVENT, 1));
        add({u"E-mail Address"}, labelledValue(ENTITY_EMAIL, 1));
        add({u"E-mail 2 Address"}, labelledValue(ENTITY_EMAIL, 2));
        add({u"E-mail 3 Address"}, labelledValue(ENTITY_EMAIL, 0));
        // "Home Phone 2" shares code 1 with "Home Phone", so the two cells make two home phones.
        // "Business Phone 2" gets 17, which phoneTypes writes as "work,cell".
        const std::pair<const char16_t *, int> phones[] = {
            {u"Primary Phone", 12}, {u"Home Phone", 1},         {u"Home Phone 2", 1},       {u"Mobile Phone", 2},
            {u"Pager", 6},          {u"Company Main Phone", 10}, {u"Business Phone", 3},    {u"Business Phone 2", 17},
            {u"Business Fax", 4},   {u"Assistant's Phone", 19}, {u"Other Phone", 0},        {u"Other Fax", 13},
            {u"Home Fax", 5},       {u"Callback", 8},           {u"Car Phone", 9},          {u"ISDN", 11},
            {u"Radio Phone", 14},   {u"TTY/TDD Phone", 16},     {u"Telex", 15}};
        for (const auto &[name, label] : phones)
            add({name}, labelledValue(ENTITY_PHONE, label));
        const std::pair<const char16_t *, int> relations[] = {
            {u"Spouse", 14}, {u"Children", 3}, {u"Manager's Name", 7}, {u"Assistant's Name", 1}, {u"Referred By", 11}};
        for (const auto &[name, label] : relations)
            add({name}, labelledValue(ENTITY_RELATION, label));
        // An address part of the address with the given label code.
        const auto addressPart = [](int code, int column) {
            return CsvColumnSpec{ENTITY_POSTAL, code, postal::Label, column};
        };
        // Combined with flatParts, these give 24 names such as "Home Street 2" or "Business
        // Country/Region", each filling one column of the address with that label code.
        const std::pair<QString, int> prefixes[] = {
            {QStringLiteral("Home"), 1}, {QStringLiteral("Business"), 2}, {QStringLiteral("Other"), 0}};
        // "Street 2" and "Street 3" map to the same Street column; next joins them with newlines
        // into one street.
        const std::pair<QLatin1StringView, int> flatParts[] = {
            {QLatin1StringView(" Street"), postal::Street},   {QLatin1StringView(" Street 2"), postal::Street},
            {QLatin1StringView(" Street 3"), postal::Street}, {QLatin1StringView(" City"), postal::City},
            {QLatin1StringView(" State"), postal::Region},    {QLatin1StringView(" Postal Code"), postal::Postcode},
            {QLatin1StringView(" Country"), postal::Country}, {QLatin1StringView(" Country/Region"), postal::Country}};
        for (const auto &[prefix, label] : prefixes) {
            for (const auto &[suffix, column] : flatParts)
                t.insert(prefix + suffix, addressPart(label, column));
        }
        // The program's own export: label words of the label tables.
        const auto generated = [&t](const QString &prefix, const LabelTable &labels, pim::EntityType type, int labelColumn) {
            for (auto it = labels.cbegin(); it != labels.cend(); ++it)
                t.insert(prefix + it.value(), {type, it.key(), labelColumn, labelled::Value});
        };
        generated(QStringLiteral("Tel:"), phoneLabels(), ENTITY_PHONE, phone::Label);
        generated(QStringLiteral("Email:"), emailLabels(), ENTITY_EMAIL, email::Label);
        generated(QStringLiteral("Date:"), eventLabels(), ENTITY_EVENT, event::Label);
        generated(QStringLiteral("IM:"), imProtocolLabels(), ENTITY_IM, im::Protocol);
        generated(QStringLiteral("Rel:"), relationLabels(), ENTITY_RELATION, relation::Label);
        generated(QStringLiteral("Url:"), websiteLabels(), ENTITY_WEBSITE, website::Label);
        // Address columns of the program's own export read "Addr:", a label word, then a part
        // suffix such as ":City".
        const std::pair<QLatin1StringView, int> ownParts[] = {
            {QLatin1StringView(":Street"), postal::Street},     {QLatin1StringView(":City"), postal::City},
            {QLatin1StringView(":State"), postal::Region},      {QLatin1StringView(":Postcode"), postal::Postcode},
            {QLatin1StringView(":Country"), postal::Country}};
        const LabelTable &addresses = addressLabels();
        for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
            const QString prefix = QStringLiteral("Addr:") + it.value();
            for (const auto &[suffix, column] : ownParts)
                t.insert(prefix + suffix, addressPart(it.key(), column));
        }
        return t;
    }();
    return table;
}

// "Phone 1 - Value", "E-mail 2 - Type", "Address 1 - City": the numbered column groups of
// the web address book's export.
const QRegularExpression &pairPattern()
{
    // "Address 1 - Postal Code" captures "Address", "1" and "Postal Code". Only these eight kinds
    // match, so kindType always finds the kind.
    static const QRegularExpression pattern(
        QStringLiteral("^(Phone|E-mail|Address|Website|Relation|Event|IM|Organization) (\\d+) - (.+)$"));
    return pattern;
}

// Joins several values in one cell of the web address book's export.
const QLatin1StringView kSeparator{" ::: "};

// A cell without the separator gives one piece. Pieces are trimmed, and blank ones are dropped, so
// " ::: " alone gives none.
QStringList pieces(const QString &cell)
{
    QStringList out;
    for (const QString &piece : cell.split(kSeparator)) {
        if (!piece.trimmed().isEmpty())
            out.append(piece.trimmed());
    }
    return out;
}

// Removes only the space character, not other whitespace, before comparing label words.
QString squeezed(QString word)
{
    word = word.toLower();
    word.remove(u' ');
    return word;
}

// Returns -1 rather than 0 for no match, because 0 is itself a label code.
int codeOfWord(const LabelTable &table, const QString &word)
{
    const QString wanted = squeezed(word);
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (squeezed(it.value()) == wanted)
            return it.key();
    }
    return -1;
}

// A label cell ("* Mobile", "Work", "Boat"): the table's code, or a custom label.
void applyLabelText(pim::EntityType type, const QString &text, Entity &e, int defaultCode)
{
    // "* Mobile" becomes "Mobile" and gets its table code; an unknown word such as "Boat" becomes
    // code 0 with "Boat" as the custom label; an empty cell gets defaultCode.
    QString label = text.trimmed();
    if (label.startsWith(u'*'))
        label = label.mid(1).trimmed(); // the primary value's mark
    if (label.isEmpty()) {
        e.setValue(pim::labelled::Label, defaultCode);
        return;
    }
    const int code = codeOfWord(labelTableOf(type), label);
    if (code >= 0) {
        e.setValue(pim::labelled::Label, code);
    } else {
        e.setValue(pim::labelled::Label, 0);
        e.setValue(pim::labelled::CustomLabel, label);
    }
}

pim::EntityType kindType(const QString &kind)
{
    static const QHash<QString, pim::EntityType> kinds{{QStringLiteral("Phone"), pim::ENTITY_PHONE},
                                           {QStringLiteral("E-mail"), pim::ENTITY_EMAIL},
                                           {QStringLiteral("Address"), pim::ENTITY_POSTAL},
                                           {QStringLiteral("Website"), pim::ENTITY_WEBSITE},
                                           {QStringLiteral("Relation"), pim::ENTITY_RELATION},
                                           {QStringLiteral("Event"), pim::ENTITY_EVENT},
                                           {QStringLiteral("IM"), pim::ENTITY_IM},
                                           {QStringLiteral("Organization"), pim::ENTITY_ORGANIZATION}};
    return kinds.value(kind);
}

// Returns 0 for fields that are not value parts ("Type", "Label", "Service"), which addGoogleGroup
// skips. Every kind but postal and organization has only the "Value" part.
int partColumn(pim::EntityType type, const QString &field)
{
    if (type == pim::ENTITY_POSTAL) {
        static const QHash<QString, int> parts{{QStringLiteral("Street"), pim::postal::Street},
                                               {QStringLiteral("City"), pim::postal::City},
                                               {QStringLiteral("PO Box"), pim::postal::PoBox},
                                               {QStringLiteral("Region"), pim::postal::Region},
                                               {QStringLiteral("Postal Code"), pim::postal::Postcode},
                                               {QStringLiteral("Country"), pim::postal::Country},
                                               {QStringLiteral("Extended Address"), pim::postal::Neighborhood}};
        return parts.value(field);
    }
    if (type == pim::ENTITY_ORGANIZATION) {
        static const QHash<QString, int> parts{{QStringLiteral("Name"), pim::organization::Company},
                                               {QStringLiteral("Title"), pim::organization::Title},
                                               {QStringLiteral("Department"), pim::organization::Department}};
        return parts.value(field);
    }
    return field == u"Value" ? pim::labelled::Value : 0;
}

// The label comes from the "Type" field, or else "Label", and is shared by every entity of the
// group. "Phone 1 - Value" = "555 ::: 666" with "Phone 1 - Type" = "Mobile" gives two phones, both
// labelled Mobile.
void addGoogleGroup(Contact &contact, pim::EntityType type, const QHash<QString, QString> &fields)
{
    const QString label = fields.value(QStringLiteral("Type"), fields.value(QStringLiteral("Label")));
    // Every part may hold several values; the n-th values of the parts make the n-th entity.
    QMap<int, QStringList> parts;
    qsizetype count = 0;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const int column = partColumn(type, it.key());
        if (column == 0)
            continue;
        // Parts are split without trimming; QStringList::value(i) below gives an empty string
        // where a part has fewer pieces than the longest one.
        parts[column] = it.value().split(kSeparator);
        count = std::max(count, parts[column].size());
    }
    for (qsizetype i = 0; i < count; ++i) {
        Entity e;
        bool any = false;
        for (auto it = parts.cbegin(); it != parts.cend(); ++it) {
            const QString value = it.value().value(i).trimmed();
            if (value.isEmpty())
                continue;
            // Event dates go through normalizedDate, so "2/28/1990" is stored as "1990-02-28".
            e.setValue(it.key(), type == pim::ENTITY_EVENT ? normalizedDate(value) : value);
            any = true;
        }
        if (!any)
            continue;
        // A service found in the protocol table is stored as its code, any other non-empty service
        // as custom text; the IM label then defaults to 1.
        if (type == pim::ENTITY_IM) {
            const QString service = fields.value(QStringLiteral("Service")).trimmed();
            const int protocol = codeOfWord(imProtocolLabels(), service);
            if (protocol >= 0)
                e.setValue(pim::im::Protocol, protocol);
            else if (!service.isEmpty())
                e.setValue(pim::im::CustomProtocol, service);
            applyLabelText(pim::ENTITY_IM, label, e, 1);
        } else if (type != pim::ENTITY_ORGANIZATION) {
            // Without a label cell, phones get 2, e-mails 1 and other kinds 0; organizations get
            // no label at all.
            applyLabelText(type, label, e, type == pim::ENTITY_PHONE ? 2 : type == pim::ENTITY_EMAIL ? 1 : 0);
        }
        if (type == pim::ENTITY_POSTAL)
            e.setValue(pim::postal::Formatted, formatAddress(e));
        contact.addEntity(type, e);
    }
}

} // namespace

// A name not in the table gives a default-constructed spec; callers treat an entityType of 0 as an
// unknown column.
CsvColumnSpec CSVImport::csvColumnSpec(const QString &columnName)
{
    return columnTable().value(columnName);
}

void CSVImport::open(const QString &path)
{
    // readImportFile throws ImportError for unreadable, non-regular or oversized files, before any
    // parsing.
    const QByteArray data = readImportFile(path);
    openData(data, QDir::toNativeSeparators(path));
}

void CSVImport::openData(const QByteArray &data, const QString &shownName)
{
    QString text;
    try {
        // Decoding errors are rethrown with the shown name, so the message names the file.
        text = CsvReader::decode(data);
    } catch (const ImportError &e) {
        throw ImportError(QStringLiteral("%1 is not a contacts CSV file: %2").arg(shownName, QString::fromUtf8(e.what())));
    }
    QList<CsvReader::Row> rows = CsvReader::parse(text, CsvReader::detectDelimiter(text));
    // Only a broken header is fatal; a broken data row keeps its error, and next reports and skips
    // it.
    if (!rows.isEmpty() && !rows.first().error.isEmpty())
        throw ImportError(QStringLiteral("%1 is not a contacts CSV file: its header line cannot be read (%2).")
                              .arg(shownName, rows.first().error));
    // Header names are trimmed so that " First Name" still finds its spec.
    m_header = rows.isEmpty() ? QStringList() : rows.takeFirst().cells;
    for (QString &name : m_header)
        name = name.trimmed();
    m_rows = std::move(rows);
    m_cursor = 0;
    // A file with no rows and no header is accepted as empty instead of raising an error.
    if (m_rows.isEmpty() && m_header.isEmpty())
        return; // an empty file: nothing to import, nothing wrong
    // At least one header name must be a table column or match pairPattern; otherwise the data is
    // not taken for a contacts CSV.
    const bool known = std::any_of(m_header.cbegin(), m_header.cend(), [](const QString &name) {
        return csvColumnSpec(name).entityType != 0 || pairPattern().match(name).hasMatch();
    });
    if (!known) {
        // The message shows at most the first three names, each cut to 40 characters.
        QStringList shown = m_header.mid(0, 3);
        for (QString &name : shown)
            name = name.left(40);
        throw ImportError(QStringLiteral("%1 is not a contacts CSV file: none of its columns (%2) names a contact field.")
                              .arg(shownName, shown.join(QStringLiteral(", "))));
    }
}

std::optional<Contact> CSVImport::next()
{
    // m_cursor is incremented first, so the messages count data rows from 1. Callers must check
    // hasNext before calling, since at() is used on the row list.
    const CsvReader::Row &read = m_rows.at(m_cursor++);
    if (!read.error.isEmpty()) {
        addProblem(QStringLiteral("row %1 (line %2): %3; the row was skipped").arg(m_cursor).arg(read.line).arg(read.error));
        return std::nullopt;
    }
    const QStringList &row = read.cells;
    Contact contact;
    Entity name;
    Entity organization;
    QMap<int, Entity> postals; // by label: the flat address columns of one kind fill one address
    QString displayName;
    QMap<std::pair<QString, int>, QHash<QString, QString>> googleGroups;

    // Only header columns are read: extra cells are ignored, and missing cells read as empty
    // through value(i).
    for (qsizetype i = 0; i < m_header.size(); ++i) {
        const QString value = row.value(i);
        if (value.trimmed().isEmpty())
            continue;
        const QString &column = m_header.at(i);
        // CSV holds no pictures: a cell this large is no person's data.
        if (value.size() > kMaxTextValueBytes) {
            addProblem(QStringLiteral("row %1 (line %2): its column '%3' is larger than %4 MB and was left out")
                           .arg(m_cursor)
                           .arg(read.line)
                           .arg(column.left(40))
                           .arg(kMaxTextValueBytes >> 20));
            continue;
        }
        const CsvColumnSpec spec = csvColumnSpec(column);
        // Unknown names are grouped by kind and number, so "Phone 1" and "Phone 2" become separate
        // groups. The QMap keeps them ordered by kind text, then by number.
        if (spec.entityType == 0) {
            if (const auto m = pairPattern().match(column); m.hasMatch())
                googleGroups[{m.captured(1), m.captured(2).toInt()}].insert(m.captured(3), value);
            continue;
        }
        const std::optional<pim::EntityType> type = pim::entityTypeOf(spec.entityType); // none for the name column
        switch (spec.entityType) {
        // When several display-name columns are filled, the first in header order wins.
        case kDisplayNameColumn:
            if (displayName.isEmpty())
                displayName = value.trimmed();
            break;
        // The row has one name entity and one organization entity; a second column for the same
        // part overwrites the first.
        case pim::code(pim::ENTITY_NAME):
            name.setValue(spec.valueColumn, value.trimmed());
            break;
        case pim::code(pim::ENTITY_ORGANIZATION):
            organization.setValue(spec.valueColumn, value.trimmed());
            break;
        case pim::code(pim::ENTITY_NICKNAME):
        // Nickname and note columns all go into the first entity of that type, joined with
        // newlines.
        case pim::code(pim::ENTITY_NOTE): {
            QList<Entity> &list = contact.entities()[*type];
            if (list.isEmpty())
                list.append(Entity());
            const QString old = list.first().text(spec.valueColumn);
            list.first().setValue(spec.valueColumn, old.isEmpty() ? value : old + u'\n' + value);
            break;
        }
        case pim::code(pim::ENTITY_GROUP): {
            // Outlook separates categories with ";", the web address book with " ::: ".
            QStringList groups = pieces(value);
            // Only the exact column "Categories" is also split on semicolons: "Friends;Work"
            // becomes two groups.
            if (column == u"Categories")
                groups = pieces(QString(value).replace(u';', kSeparator));
            for (QString group : groups) {
                if (group.startsWith(u'*'))
                    continue; // system groups ("* myContacts", "* starred")
                Entity e;
                e.setValue(pim::group::Name, group);
                contact.addEntity(pim::ENTITY_GROUP, e);
            }
            break;
        }
        case pim::code(pim::ENTITY_POSTAL): {
            // Keyed by label code, so "Home Street" and "Home City" fill the same address and
            // "Business City" starts another.
            Entity &e = postals[spec.label];
            e.setValue(pim::postal::Label, spec.label);
            const QString old = e.text(spec.valueColumn);
            // Street, Street 2 and Street 3 are lines of one street.
            e.setValue(spec.valueColumn, old.isEmpty() ? value.trimmed() : old + u'\n' + value.trimmed());
            break;
        }
        default:
            // One entity per value: "Home Phone" and "Home Phone 2" are two phones.
            for (const QString &piece : pieces(value)) {
                Entity e;
                e.setValue(spec.valueColumn, type == pim::ENTITY_EVENT ? normalizedDate(piece) : piece);
                if (spec.labelColumn != 0)
                    e.setValue(spec.labelColumn, spec.label);
                if (type == pim::ENTITY_IM)
                    e.setValue(pim::im::Label, 1);
                if (!e.text(spec.valueColumn).isEmpty())
                    contact.addEntity(*type, e);
            }
            break;
        }
    }
    // Group entities are added after the flat columns' phones and e-mails, in the QMap's order.
    for (auto it = googleGroups.cbegin(); it != googleGroups.cend(); ++it)
        addGoogleGroup(contact, kindType(it.key().first), it.value());

    // The structured name gets its display text from formatFullName and is put first among the
    // name entities.
    if (name.hasValues()) {
        name.setValue(pim::name::Display, formatFullName(name));
        contact.entities()[pim::ENTITY_NAME].prepend(name);
    }
    if (organization.hasValues())
        contact.entities()[pim::ENTITY_ORGANIZATION].prepend(organization);
    // Flat-column addresses come after any group-made ones, in label-code order, each with its
    // formatted text.
    for (Entity e : postals) {
        e.setValue(pim::postal::Formatted, formatAddress(e));
        contact.addEntity(pim::ENTITY_POSTAL, e);
    }
    // The full name is the structured display text when there is one, else the display-name
    // column.
    const QString structured = name.hasValues() ? name.text(pim::name::Display) : QString();
    contact.setFullName(!structured.isEmpty() ? structured : displayName);
    // With only a display name, it is stored as the first name so the contact still has a name
    // entity.
    if (!displayName.isEmpty() && !name.hasValues()) {
        Entity e;
        e.setValue(pim::name::First, displayName);
        e.setValue(pim::name::Display, displayName);
        contact.entities()[pim::ENTITY_NAME].prepend(e);
    }
    // When no full name results, nameUnnamedContact falls back to the nickname, company, e-mail or
    // phone number.
    nameUnnamedContact(contact);
    return contact;
}
