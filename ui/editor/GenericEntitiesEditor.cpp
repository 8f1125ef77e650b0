/*
 * Builds rows of one label chooser and one line edit on the base editor's grid and reads them back
 * as entities. addRow fills a row from an entity, add() starts one with only the default label
 * code, and entities() starts from each row's loaded entity, writing a field back only when
 * fieldChanged reports it changed. The field indexes used for that follow the order of fieldTexts.
 */
#include "ui/editor/GenericEntitiesEditor.h"

#include "core/model/EntityColumns.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

struct GenericEntitiesEditor::GenericRow final : Row
{
    QComboBox *label = nullptr;
    QLineEdit *value = nullptr;
};

namespace {
// Indexes into the list fieldTexts returns; reordering either one breaks the other.
enum Field { FieldLabel, FieldValue };
}

// Every label chooser of this editor is 100 pixels wide and shares one list of words.
GenericEntitiesEditor::GenericEntitiesEditor(const QString &title, const QString &placeholder,
                                             const LabelTable &labels, int defaultCode, QWidget *parent)
    : AbsEntitiesEditor(title, 2, parent)
    , m_placeholder(placeholder)
    , m_labels(labels, 100, this)
    , m_defaultCode(defaultCode)
{
}

void GenericEntitiesEditor::addRow(const Entity &entity)
{
    using namespace pim::labelled;
    auto row = std::make_unique<GenericRow>();
    startRow(*row, entity);
    const int gridRow = takeGridRows(1);
    row->label = m_labels.create(this);
    LabelChoosers::show(row->label, entity.text(Label).toInt(), entity.text(CustomLabel));
    row->value = new QLineEdit(entity.text(Value), this);
    row->value->setPlaceholderText(m_placeholder);
    row->removeButton = newRemoveButton();
    grid()->addWidget(row->label, gridRow, 0);
    grid()->addWidget(row->value, gridRow, 1);
    grid()->addWidget(row->removeButton, gridRow, 2);
    row->widgets = {row->label, row->value, row->removeButton};
    appendRow(std::move(row));
}

void GenericEntitiesEditor::add()
{
    Entity entity;
    entity.setValue(pim::labelled::Label, QString::number(m_defaultCode));
    addRow(entity);
}

QStringList GenericEntitiesEditor::fieldTexts(const Row &row) const
{
    const auto &r = static_cast<const GenericRow &>(row);
    return {r.label->currentText(), r.value->text()};
}

QList<Entity> GenericEntitiesEditor::entities(int codeColumn, int customColumn, int valueColumn) const
{
    QList<Entity> result;
    for (int i = 0; i < rowCount(); ++i) {
        const GenericRow &row = rowAt<GenericRow>(i);
        // Copying the row's entity keeps its id and untouched columns, so an unchanged field goes
        // back exactly as it was loaded.
        Entity entity = row.entity;
        if (fieldChanged(row, FieldLabel))
            LabelChoosers::read(row.label, entity, codeColumn, customColumn);
        if (fieldChanged(row, FieldValue))
            entity.setValue(valueColumn, row.value->text().trimmed());
        result.append(entity);
    }
    return result;
}

QComboBox *GenericEntitiesEditor::labelChooser(int row) const
{
    return rowAt<GenericRow>(row).label;
}

QLineEdit *GenericEntitiesEditor::valueEdit(int row) const
{
    return rowAt<GenericRow>(row).value;
}
