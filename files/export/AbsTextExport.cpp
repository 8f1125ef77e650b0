#include "files/export/AbsTextExport.h"

#include "core/model/Contact.h"
#include "core/model/EntityType.h"
#include "core/model/Labels.h"
#include "files/export/ContactSource.h"

#include <QSet>

#include <algorithm>

namespace {

QString labelWord(const LabelTable &table, const Entity &entity, int column = 2)
{
    return table.value(entity.value(column).toInt());
}

void addIfSet(QList<std::pair<QString, QString>> &cells, const QString &column, const QString &value)
{
    if (!value.isEmpty())
        cells.append({column, value});
}

} // namespace

QList<std::pair<QString, QString>> AbsTextExport::cellsOf(pim::EntityType type, const Entity &e)
{
    QList<std::pair<QString, QString>> cells;
    switch (type) {
    case pim::ENTITY_NAME:
        addIfSet(cells, QStringLiteral("Prefix"), e.text(5));
        addIfSet(cells, QStringLiteral("First Name"), e.text(2));
        addIfSet(cells, QStringLiteral("Middle Name"), e.text(4));
        addIfSet(cells, QStringLiteral("Last Name"), e.text(3));
        addIfSet(cells, QStringLiteral("Suffix"), e.text(6));
        break;
    case pim::ENTITY_NICKNAME:
        cells.append({QStringLiteral("Nickname"), e.text(1)});
        break;
    case pim::ENTITY_GROUP:
        cells.append({QStringLiteral("Category"), e.text(2)});
        break;
    case pim::ENTITY_ORGANIZATION:
        addIfSet(cells, QStringLiteral("Company"), e.text(1));
        addIfSet(cells, QStringLiteral("Department"), e.text(5));
        addIfSet(cells, QStringLiteral("Job Title"), e.text(4));
        break;
    case pim::ENTITY_PHONE:
        cells.append({QStringLiteral("Tel:") + labelWord(phoneLabels(), e), e.text(1)});
        break;
    case pim::ENTITY_EMAIL:
        cells.append({QStringLiteral("Email:") + labelWord(emailLabels(), e), e.text(1)});
        break;
    case pim::ENTITY_EVENT:
        cells.append({QStringLiteral("Date:") + labelWord(eventLabels(), e), e.text(1)});
        break;
    case pim::ENTITY_POSTAL: {
        const QString prefix = QStringLiteral("Addr:") + labelWord(addressLabels(), e);
        addIfSet(cells, prefix + QStringLiteral(":Country"), e.text(10));
        addIfSet(cells, prefix + QStringLiteral(":State"), e.text(8));
        addIfSet(cells, prefix + QStringLiteral(":City"), e.text(7));
        addIfSet(cells, prefix + QStringLiteral(":Street"), e.text(4));
        addIfSet(cells, prefix + QStringLiteral(":Postcode"), e.text(9));
        break;
    }
    case pim::ENTITY_IM:
        cells.append({QStringLiteral("IM:") + labelWord(imProtocolLabels(), e, 5), e.text(1)});
        break;
    case pim::ENTITY_RELATION:
        cells.append({QStringLiteral("Rel:") + labelWord(relationLabels(), e), e.text(1)});
        break;
    case pim::ENTITY_WEBSITE:
        cells.append({QStringLiteral("Url:") + labelWord(websiteLabels(), e), e.text(1)});
        break;
    case pim::ENTITY_NOTE:
        cells.append({QStringLiteral("Notes"), e.text(1)});
        break;
    default:
        break;
    }
    return cells;
}

int AbsTextExport::columnRank(const QString &name)
{
    static const QMap<QString, int> fixed{
        {QStringLiteral("Prefix"), 10},     {QStringLiteral("First Name"), 20}, {QStringLiteral("Middle Name"), 30},
        {QStringLiteral("Last Name"), 40},  {QStringLiteral("Suffix"), 50},     {QStringLiteral("Nickname"), 51},
        {QStringLiteral("Category"), 60},   {QStringLiteral("Company"), 70},    {QStringLiteral("Department"), 80},
        {QStringLiteral("Job Title"), 90},  {QStringLiteral("Notes"), 800}};
    const auto it = fixed.constFind(name);
    if (it != fixed.cend())
        return *it;
    if (name.startsWith(u"Tel:"))
        return 100;
    if (name.startsWith(u"Email:"))
        return 200;
    if (name.startsWith(u"Date:"))
        return 300;
    if (name.startsWith(u"Addr:")) {
        if (name.endsWith(u":Country"))
            return 401;
        if (name.endsWith(u":State"))
            return 402;
        if (name.endsWith(u":City"))
            return 403;
        if (name.endsWith(u":Street"))
            return 404;
        if (name.endsWith(u":Postcode"))
            return 405;
    }
    if (name.startsWith(u"IM:"))
        return 500;
    if (name.startsWith(u"Rel:"))
        return 600;
    if (name.startsWith(u"Url:"))
        return 700;
    return 1000;
}

int AbsTextExport::columnWidth(const QString &name)
{
    if (name == u"Notes")
        return 100;
    if (name.startsWith(u"Url:"))
        return 60;
    if (name.startsWith(u"Date:"))
        return 20;
    if (name.startsWith(u"Addr:") && name.endsWith(u":Street"))
        return 50;
    return 25;
}

QByteArray AbsTextExport::header(ContactSource &contacts)
{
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
    QStringList cells(m_columns.size());
    QList<bool> filled(m_columns.size(), false);
    for (auto it = contact.entities().cbegin(); it != contact.entities().cend(); ++it) {
        for (const Entity &entity : it.value()) {
            for (const auto &[column, value] : cellsOf(it.key(), entity)) {
                const qsizetype index = m_columnIndex.value(column, -1);
                if (index < 0)
                    continue;
                // A second value of the same column is kept beside the first, never instead of it.
                if (filled[index])
                    cells[index] += kMultiValueSeparator + value;
                else
                    cells[index] = value;
                filled[index] = true;
            }
        }
    }
    return writeRow(cells);
}
