/*
 * Builds rows of a type chooser, a protocol chooser and a handle edit on the base editor's grid
 * and reads them back as entities. The two kinds of chooser come from separate word lists, so each
 * keeps its own codes and its own shared height. entities() starts from each row's loaded entity
 * and overwrites the type, the protocol or the handle only when fieldChanged reports that field
 * changed; untouched fields keep their stored text.
 */
#include "ui/editor/IMEntitiesEditor.h"

#include "core/model/EntityColumns.h"
#include "core/model/Labels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QToolButton>

struct IMEntitiesEditor::ImRow final : Row
{
    QComboBox *type = nullptr;
    QComboBox *protocol = nullptr;
    QLineEdit *handle = nullptr;
};

namespace {
// Indexes into the list fieldTexts returns, in the same order.
enum Field { FieldType, FieldProtocol, FieldHandle };
}

// Type choosers are 60 pixels wide, protocol choosers 100.
IMEntitiesEditor::IMEntitiesEditor(const QString &title, int defaultType, int defaultProtocol, QWidget *parent)
    : AbsEntitiesEditor(title, 3, parent)
    , m_types(imTypeLabels(), 60, this)
    , m_protocols(imProtocolLabels(), 100, this)
    , m_defaultType(defaultType)
    , m_defaultProtocol(defaultProtocol)
{
}

void IMEntitiesEditor::addRow(const Entity &entity)
{
    using namespace pim::im;
    auto row = std::make_unique<ImRow>();
    startRow(*row, entity);
    const int gridRow = takeGridRows(1);
    row->type = m_types.create(this);
    LabelChoosers::show(row->type, entity.text(Label).toInt(), entity.text(CustomLabel));
    row->protocol = m_protocols.create(this);
    LabelChoosers::show(row->protocol, entity.text(Protocol).toInt(), entity.text(CustomProtocol));
    // The handle is shown as stored, untrimmed.
    row->handle = new QLineEdit(entity.text(Handle), this);
    row->removeButton = newRemoveButton();
    grid()->addWidget(row->type, gridRow, 0);
    grid()->addWidget(row->protocol, gridRow, 1);
    grid()->addWidget(row->handle, gridRow, 2);
    grid()->addWidget(row->removeButton, gridRow, 3);
    row->widgets = {row->type, row->protocol, row->handle, row->removeButton};
    appendRow(std::move(row));
}

// A new row presets both codes to the defaults; the handle starts empty.
void IMEntitiesEditor::add()
{
    Entity entity;
    entity.setValue(pim::im::Label, QString::number(m_defaultType));
    entity.setValue(pim::im::Protocol, QString::number(m_defaultProtocol));
    addRow(entity);
}

QStringList IMEntitiesEditor::fieldTexts(const Row &row) const
{
    const auto &r = static_cast<const ImRow &>(row);
    return {r.type->currentText(), r.protocol->currentText(), r.handle->text()};
}

QList<Entity> IMEntitiesEditor::entities() const
{
    using namespace pim::im;
    QList<Entity> result;
    for (int i = 0; i < rowCount(); ++i) {
        const ImRow &row = rowAt<ImRow>(i);
        Entity entity = row.entity;
        if (fieldChanged(row, FieldType))
            LabelChoosers::read(row.type, entity, Label, CustomLabel);
        if (fieldChanged(row, FieldProtocol))
            LabelChoosers::read(row.protocol, entity, Protocol, CustomProtocol);
        // The handle is stored trimmed, so " abc " is written as "abc".
        if (fieldChanged(row, FieldHandle))
            entity.setValue(Handle, row.handle->text().trimmed());
        result.append(entity);
    }
    return result;
}

QComboBox *IMEntitiesEditor::typeChooser(int row) const
{
    return rowAt<ImRow>(row).type;
}

QComboBox *IMEntitiesEditor::protocolChooser(int row) const
{
    return rowAt<ImRow>(row).protocol;
}

QLineEdit *IMEntitiesEditor::handleEdit(int row) const
{
    return rowAt<ImRow>(row).handle;
}
