#pragma once

#include "core/model/EntityType.h"
#include "files/import/AbsImport.h"
#include "files/import/CsvReader.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one CSV column holds: an entity type, the label code it gives and the data column of
// its value. entityType 0: a column the program does not read.
struct CsvColumnSpec
{
    CsvColumnSpec() = default;
    CsvColumnSpec(int kind, int label, int labelColumn, int valueColumn)
        : entityType(kind), label(label), labelColumn(labelColumn), valueColumn(valueColumn)
    {
    }
    CsvColumnSpec(pim::EntityType type, int label, int labelColumn, int valueColumn)
        : CsvColumnSpec(pim::code(type), label, labelColumn, valueColumn)
    {
    }

    int entityType = 0; // the type's code, or CSVImport::kDisplayNameColumn
    int label = 0;
    int labelColumn = 0; // pim::labelled::Label, or pim::im::Protocol; 0: no label is written
    int valueColumn = 0;
};

// CSV files of the major mail programs' and web address books' contact exports, and the
// program's own CSV export. One row is one contact; a cell may hold several values joined
// by " ::: ".
class CSVImport final : public AbsImport
{
public:
    // Entity type of the display-name column ("Name", "File As"): not an entity of its own.
    static constexpr int kDisplayNameColumn = 100;

    void open(const QString &path) override;
    void openData(const QByteArray &data, const QString &shownName);
    [[nodiscard]] qsizetype count() const override { return m_rows.size(); }
    [[nodiscard]] bool hasNext() const override { return m_cursor < m_rows.size(); }
    [[nodiscard]] std::optional<Contact> next() override;

    [[nodiscard]] static CsvColumnSpec csvColumnSpec(const QString &columnName);
    [[nodiscard]] const QStringList &header() const { return m_header; }

private:
    QStringList m_header;
    QList<CsvReader::Row> m_rows;
    qsizetype m_cursor = 0;
};
