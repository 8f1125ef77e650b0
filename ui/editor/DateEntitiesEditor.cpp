/*
 * Event date rows. Each row has a label chooser, a date-time edit and a remove button on one grid
 * row. parseStored accepts either a plain yyyy-MM-dd date or an ISO date-time, and the row's
 * dateOnly flag records which. That flag lets an edited value be written back in the same form.
 * Text matching neither format is shown through the edit's special value text. fieldTexts compares
 * ISO strings, so an unedited row reads back as loaded.
 */
#include "ui/editor/DateEntitiesEditor.h"

#include "core/model/EntityColumns.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QToolButton>

struct DateEntitiesEditor::DateRow final : Row
{
    QComboBox *label = nullptr;
    QDateTimeEdit *date = nullptr;
    bool dateOnly = false; // the stored value was a plain date
};

namespace {

enum Field { FieldLabel, FieldDate };

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");

QDateTime parseStored(const QString &text, bool *dateOnly)
{
    const QString trimmed = text.trimmed();
    const QDate date = QDate::fromString(trimmed, kDateFormat);
    *dateOnly = date.isValid();
    // A plain date becomes midnight of that day and sets dateOnly. Text with a time part fails
    // this parse, leaves dateOnly false and is tried as an ISO date-time below.
    if (date.isValid())
        return date.startOfDay();
    // Returns an invalid QDateTime when neither format matches, empty text included.
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

} // namespace

DateEntitiesEditor::DateEntitiesEditor(const QString &title, const LabelTable &labels, int defaultCode,
                                       QWidget *parent)
    : AbsEntitiesEditor(title, 2, parent)
    , m_labels(labels, 100, this)
    , m_defaultCode(defaultCode)
{
}

void DateEntitiesEditor::addRow(const Entity &entity)
{
    using namespace pim::event;
    auto row = std::make_unique<DateRow>();
    startRow(*row, entity);
    const int gridRow = takeGridRows(1);
    row->label = m_labels.create(this);
    LabelChoosers::show(row->label, entity.text(Label).toInt(), entity.text(CustomLabel));
    row->date = new QDateTimeEdit(this);
    row->date->setDisplayFormat(kDateFormat);
    row->date->setCalendarPopup(true);
    const QDateTime stored = parseStored(entity.text(Date), &row->dateOnly);
    if (stored.isValid()) {
        row->date->setDateTime(stored);
    } else if (!entity.text(Date).isEmpty()) {
        // Shown as stored; picking a date replaces it.
        row->date->setSpecialValueText(entity.text(Date));
        row->date->setDateTime(row->date->minimumDateTime());
    }
    row->removeButton = newRemoveButton();
    grid()->addWidget(row->label, gridRow, 0);
    grid()->addWidget(row->date, gridRow, 1);
    grid()->addWidget(row->removeButton, gridRow, 2);
    row->widgets = {row->label, row->date, row->removeButton};
    appendRow(std::move(row));
}

void DateEntitiesEditor::add()
{
    Entity entity;
    entity.setValue(pim::event::Label, QString::number(m_defaultCode));
    // Stored as a full ISO date-time, which fails the plain-date parse, so dateOnly is false and a
    // read-back writes date and time.
    entity.setValue(pim::event::Date, QDate::currentDate().startOfDay().toString(Qt::ISODate));
    addRow(entity);
}

QStringList DateEntitiesEditor::fieldTexts(const Row &row) const
{
    const auto &r = static_cast<const DateRow &>(row);
    // The display format shows only the date, but the ISO string keeps the time part. An unedited
    // time therefore never counts as a change.
    return {r.label->currentText(), r.date->dateTime().toString(Qt::ISODate)};
}

QList<Entity> DateEntitiesEditor::entities() const
{
    using namespace pim::event;
    QList<Entity> result;
    for (int i = 0; i < rowCount(); ++i) {
        const DateRow &row = rowAt<DateRow>(i);
        Entity entity = row.entity;
        if (fieldChanged(row, FieldLabel))
            LabelChoosers::read(row.label, entity, Label, CustomLabel);
        if (fieldChanged(row, FieldDate)) {
            const QDateTime value = row.date->dateTime();
            // A changed value is written in the stored form: yyyy-MM-dd for a plain date,
            // otherwise a full ISO date-time.
            entity.setValue(Date, row.dateOnly ? value.date().toString(kDateFormat) : value.toString(Qt::ISODate));
        }
        result.append(entity);
    }
    return result;
}

QComboBox *DateEntitiesEditor::labelChooser(int row) const
{
    return rowAt<DateRow>(row).label;
}

QDateTimeEdit *DateEntitiesEditor::dateEdit(int row) const
{
    return rowAt<DateRow>(row).date;
}
