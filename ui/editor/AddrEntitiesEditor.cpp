/*
 * Postal address rows. Each row has a label chooser and five text fields spread over four grid
 * rows. add starts a fresh row with the default label code. entities copies each row's loaded
 * entity, overwrites only the edited parts, and rebuilds the Formatted column with formatAddress
 * when any part changed.
 */
#include "ui/editor/AddrEntitiesEditor.h"

#include "core/model/ContactFormat.h"
#include "core/model/EntityColumns.h"
#include "core/model/Labels.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTextEdit>
#include <QToolButton>

struct AddrEntitiesEditor::AddrRow final : Row
{
    Fields f{};
};

namespace {

// The order matches the list from fieldTexts, so a Field value is the index that fieldChanged and
// entities use.
enum Field { FieldLabel, FieldCountry, FieldState, FieldCity, FieldStreet, FieldPostcode };

QLineEdit *lineEdit(const QString &text, const QString &placeholder, QWidget *parent)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

AddrEntitiesEditor::AddrEntitiesEditor(const QString &title, int defaultCode, QWidget *parent)
    : AbsEntitiesEditor(title, 3, parent)
    , m_labels(addressLabels(), 60, this)
    , m_defaultCode(defaultCode)
{
}

void AddrEntitiesEditor::addRow(const Entity &entity)
{
    using namespace pim::postal;
    auto row = std::make_unique<AddrRow>();
    startRow(*row, entity);
    const int r = takeGridRows(4);
    Fields &f = row->f;
    f.label = m_labels.create(this);
    // The label code is stored as text. toInt gives 0 when the text is missing or not a number.
    LabelChoosers::show(f.label, entity.text(Label).toInt(), entity.text(CustomLabel));
    f.country = lineEdit(entity.text(Country), tr("Country"), this);
    f.state = lineEdit(entity.text(Region), tr("State"), this);
    f.state->setFixedWidth(60);
    f.city = lineEdit(entity.text(City), tr("City"), this);
    f.street = new QTextEdit(this);
    f.street->setAcceptRichText(false);
    f.street->setPlainText(entity.text(Street));
    f.street->setMaximumHeight(60);
    f.postcode = lineEdit(entity.text(Postcode), tr("Postcode"), this);
    row->removeButton = newRemoveButton();
    grid()->addWidget(f.label, r, 0);
    // Country spans grid columns 1 and 2, and so do street and postcode below. State and city
    // share those two columns.
    grid()->addWidget(f.country, r, 1, 1, 2);
    grid()->addWidget(row->removeButton, r, 3);
    grid()->addWidget(f.state, r + 1, 1);
    grid()->addWidget(f.city, r + 1, 2);
    grid()->addWidget(f.street, r + 2, 1, 1, 2);
    grid()->addWidget(f.postcode, r + 3, 1, 1, 2);
    // remove() takes out of the grid only the widgets listed here, so every widget placed above
    // must appear in this list.
    row->widgets = {f.label, f.country, f.state, f.city, f.street, f.postcode, row->removeButton};
    appendRow(std::move(row));
}

void AddrEntitiesEditor::add()
{
    Entity entity;
    // The entity has no id, so startRow marks the row fresh and every part is read back, empty
    // ones included.
    entity.setValue(pim::postal::Label, QString::number(m_defaultCode));
    addRow(entity);
}

QStringList AddrEntitiesEditor::fieldTexts(const Row &row) const
{
    const Fields &f = static_cast<const AddrRow &>(row).f;
    return {f.label->currentText(), f.country->text(), f.state->text(),
            f.city->text(),          f.street->toPlainText(), f.postcode->text()};
}

QList<Entity> AddrEntitiesEditor::entities() const
{
    using namespace pim::postal;
    // Pairs each text field's index with its column. The label is handled separately because it
    // writes two columns.
    const std::pair<Field, int> parts[] = {
        {FieldCountry, Country}, {FieldState, Region}, {FieldCity, City}, {FieldStreet, Street}, {FieldPostcode, Postcode}};
    QList<Entity> result;
    for (int i = 0; i < rowCount(); ++i) {
        const AddrRow &row = rowAt<AddrRow>(i);
        const QStringList texts = fieldTexts(row);
        Entity entity = row.entity;
        if (fieldChanged(row, FieldLabel))
            LabelChoosers::read(row.f.label, entity, Label, CustomLabel);
        bool partChanged = false;
        // For example, if only the city is edited, only City is overwritten, partChanged becomes
        // true, and Formatted is rebuilt from the new city and the parts as loaded. If only the
        // label changed, Formatted stays as stored.
        for (const auto &[field, column] : parts) {
            if (fieldChanged(row, field)) {
                // The comparison uses untrimmed text, but the stored value is trimmed. Adding a
                // trailing space therefore counts as an edit and writes the trimmed value.
                entity.setValue(column, texts.at(field).trimmed());
                partChanged = true;
            }
        }
        if (partChanged)
            entity.setValue(Formatted, formatAddress(entity));
        result.append(entity);
    }
    return result;
}

AddrEntitiesEditor::Fields AddrEntitiesEditor::fields(int row) const
{
    return rowAt<AddrRow>(row).f;
}
