/*
 * Lays contacts out as table rows for text formats. cellsOf turns each entity into (column header,
 * value) pairs. header() walks every contact once to collect the headers, sorts them by columnRank
 * and then by name, and records each header's position. exportContact then places a contact's
 * cells at those positions. header() must run before exportContact, because m_columns and
 * m_columnIndex come only from it. writeHeader and writeRow turn the column list and each row into
 * bytes.
 */
#include "files/export/AbsTextExport.h"

#include "core/model/Contact.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/ContactSource.h"

#include <QSet>

#include <algorithm>

namespace {

// A part of a name, organization or address: its column header, where it comes from and
// where the header goes among the others.
struct Part
{
    QLatin1StringView header;
    int column;
    // Lower ranks go further left. Name parts use 10-50, Nickname 51, Category 60, organization
    // parts 70-90, labelled kinds 100-700 in steps of 100, address parts 401-405, Notes 800 and
    // anything unknown 1000.
    int rank;
};

constexpr Part kNameParts[] = {{QLatin1StringView("Prefix"), pim::name::Prefix, 10},
                               {QLatin1StringView("First Name"), pim::name::First, 20},
                               {QLatin1StringView("Middle Name"), pim::name::Middle, 30},
                               {QLatin1StringView("Last Name"), pim::name::Last, 40},
                               {QLatin1StringView("Suffix"), pim::name::Suffix, 50}};
constexpr Part kOrganizationParts[] = {{QLatin1StringView("Company"), pim::organization::Company, 70},
                                       {QLatin1StringView("Department"), pim::organization::Department, 80},
                                       {QLatin1StringView("Job Title"), pim::organization::Title, 90}};
// After "Addr:" and the label word.
constexpr Part kAddressParts[] = {{QLatin1StringView(":Country"), pim::postal::Country, 401},
                                  {QLatin1StringView(":State"), pim::postal::Region, 402},
                                  {QLatin1StringView(":City"), pim::postal::City, 403},
                                  {QLatin1StringView(":Street"), pim::postal::Street, 404},
                                  {QLatin1StringView(":Postcode"), pim::postal::Postcode, 405}};
constexpr QLatin1StringView kAddressPrefix("Addr:");

// A labelled value: one column per label word, after the prefix.
struct LabelledKind
{
    pim::EntityType type;
    QLatin1StringView prefix;
    // Called each time it is needed. It yields the table that names the code in labelColumn.
    const LabelTable &(*labels)();
    // IM takes its word from the protocol column, so IM columns are named by protocol, such as
    // "IM:Skype", not by Home or Work.
    int labelColumn;
    int rank;
};

constexpr LabelledKind kLabelledKinds[] = {
    {pim::ENTITY_PHONE, QLatin1StringView("Tel:"), phoneLabels, pim::phone::Label, 100},
    {pim::ENTITY_EMAIL, QLatin1StringView("Email:"), emailLabels, pim::email::Label, 200},
    {pim::ENTITY_EVENT, QLatin1StringView("Date:"), eventLabels, pim::event::Label, 300},
    {pim::ENTITY_IM, QLatin1StringView("IM:"), imProtocolLabels, pim::im::Protocol, 500},
    {pim::ENTITY_RELATION, QLatin1StringView("Rel:"), relationLabels, pim::relation::Label, 600},
    {pim::ENTITY_WEBSITE, QLatin1StringView("Url:"), websiteLabels, pim::website::Label, 700}};

QString labelWord(const LabelTable &table, const Entity &entity, int column = pim::labelled::Label)
{
    // An absent label reads as 0; a code missing from the table gives an empty word, leaving a
    // bare header such as "Tel:".
    return table.value(entity.value(column).toInt());
}

void addIfSet(QList<std::pair<QString, QString>> &cells, const QString &column, const QString &value)
{
    // An empty part adds no cell, so it never creates a column on its own. Nickname, Category and
    // Notes are appended without this check, even when empty.
    if (!value.isEmpty())
        cells.append({column, value});
}

// The parts that are not empty, each under its header.
template <std::size_t N>
void addParts(QList<std::pair<QString, QString>> &cells, const Entity &e, const Part (&parts)[N],
              const QString &prefix = QString())
{
    for (const Part &part : parts)
        addIfSet(cells, prefix + part.header, e.text(part.column));
}

} // namespace

QList<std::pair<QString, QString>> AbsTextExport::cellsOf(pim::EntityType type, const Entity &e)
{
    QList<std::pair<QString, QString>> cells;
    // Types not handled here, such as photos, give no cells, so they never get a column.
    switch (type) {
    case pim::ENTITY_NAME:
        addParts(cells, e, kNameParts);
        break;
    case pim::ENTITY_NICKNAME:
        cells.append({QStringLiteral("Nickname"), e.text(pim::nickname::Name)});
        break;
    case pim::ENTITY_GROUP:
        cells.append({QStringLiteral("Category"), e.text(pim::group::Name)});
        break;
    case pim::ENTITY_ORGANIZATION:
        addParts(cells, e, kOrganizationParts);
        break;
    case pim::ENTITY_POSTAL:
        // Example: label 1 and city "Springfield" give the cell ("Addr:Home:City", "Springfield").
        addParts(cells, e, kAddressParts, kAddressPrefix + labelWord(addressLabels(), e, pim::postal::Label));
        break;
    case pim::ENTITY_NOTE:
        cells.append({QStringLiteral("Notes"), e.text(pim::note::Text)});
        break;
    default:
        // At most one kind matches a type, so this adds one cell or none.
        for (const LabelledKind &kind : kLabelledKinds) {
            if (kind.type == type)
                cells.append({kind.prefix + labelWord(kind.labels(), e, kind.labelColumn),
                              e.text(pim::labelled::Value)});
        }
        break;
    }
    return cells;
}

int AbsTextExport::columnRank(const QString &name)
{
    static const QMap<QString, int> fixed = [] {
        QMap<QString, int> ranks{
            {QStringLiteral("Nickname"), 51}, {QStringLiteral("Category"), 60}, {QStringLiteral("Notes"), 800}};
        for (const Part &part : kNameParts)
            ranks.insert(part.header, part.rank);
        for (const Part &part : kOrganizationParts)
            ranks.insert(part.header, part.rank);
        return ranks;
    }();
    // Fixed names are checked first. Address headers are matched by their ending, because a label
    // word sits in the middle. Labelled headers are matched by their prefix. Example:
    // "Addr:Work:Street" ranks 404 and "Tel:Mobile" ranks 100.
    const auto it = fixed.constFind(name);
    if (it != fixed.cend())
        return *it;
    if (name.startsWith(kAddressPrefix)) {
        for (const Part &part : kAddressParts) {
            if (name.endsWith(part.header))
                return part.rank;
        }
    }
    for (const LabelledKind &kind : kLabelledKinds) {
        if (name.startsWith(kind.prefix))
            return kind.rank;
    }
    return 1000;
}

int AbsTextExport::columnWidth(const QString &name)
{
    // Street, URL, date and notes columns get their own widths; every other column gets 25.
    if (name == u"Notes")
        return 100;
    if (name.startsWith(u"Url:"))
        return 60;
    if (name.startsWith(u"Date:"))
        return 20;
    if (name.startsWith(kAddressPrefix) && name.endsWith(u":Street"))
        return 50;
    return 25;
}

QByteArray AbsTextExport::header(ContactSource &contacts)
{
    // A set, so a header that many contacts share is listed once.
    QSet<QString> names;
    const qsizetype n = contacts.count();
    for (qsizetype i = 0; i < n; ++i) {
        const Contact contact = contacts.contactAt(i);
        for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
            for (const Entity &entity : it.value()) {
                for (const auto &cell : cellsOf(it.key(), entity))
                    names.insert(cell.first);
            }
        }
    }
    // The set comes out in no fixed order; the sort below gives the order.
    m_columns = QStringList(names.cbegin(), names.cend());
    // Equal ranks (several phone columns) in name order, so the same book always gives the same file.
    std::sort(m_columns.begin(), m_columns.end(), [](const QString &a, const QString &b) {
        const int ra = columnRank(a);
        const int rb = columnRank(b);
        return ra != rb ? ra < rb : a < b;
    });
    m_columnIndex.clear();
    for (qsizetype i = 0; i < m_columns.size(); ++i)
        m_columnIndex.insert(m_columns.at(i), i);
    return writeHeader(m_columns);
}

QByteArray AbsTextExport::exportContact(const Contact &contact)
{
    // One cell per column, left empty where the contact has no value.
    QStringList cells(m_columns.size());
    QList<bool> filled(m_columns.size(), false);
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        for (const Entity &entity : it.value()) {
            for (const auto &[column, value] : cellsOf(it.key(), entity)) {
                const qsizetype index = m_columnIndex.value(column, -1);
                // A header that header() never collected has no column, so its value is dropped.
                if (index < 0)
                    continue;
                // A second value of the same column is kept beside the first, never instead of it.
                if (filled[index])
                    cells[index] += kMultiValueSeparator + value;
                else
                    cells[index] = value;
                // The flag is used instead of the text, because an empty value, such as an empty
                // nickname, still takes the cell, and the next value is joined after it.
                filled[index] = true;
            }
        }
    }
    return writeRow(cells);
}
