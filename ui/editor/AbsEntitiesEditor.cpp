/*
 * Base for the list editors, built on a grid whose row 0 holds the title label and the add button.
 * A subclass builds a row in this order: startRow with the loaded entity, takeGridRows for its
 * place, newRemoveButton, then appendRow. appendRow snapshots fieldTexts, and fieldChanged later
 * compares against that snapshot. remove finds the row by the button that sent the signal.
 */
#include "ui/editor/AbsEntitiesEditor.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {

// The icons are shared: each button loading its own copy of the picture made opening a contact
// with many rows slow.
QToolButton *iconButton(const QIcon &icon, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    return button;
}

} // namespace

// addColumn puts the add button in the same grid column as the subclasses' remove buttons: column
// 3 for addresses, column 2 for dates.
AbsEntitiesEditor::AbsEntitiesEditor(const QString &title, int addColumn, QWidget *parent)
    : QWidget(parent)
    , m_grid(new QGridLayout(this))
    , m_addButton(iconButton(QIcon(QStringLiteral(":/res/add.png")), this))
    , m_removeIcon(QStringLiteral(":/res/remove.png"))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(new QLabel(title, this), 0, 0);
    m_grid->addWidget(m_addButton, 0, addColumn);
    connect(m_addButton, &QToolButton::pressed, this, &AbsEntitiesEditor::add);
}

AbsEntitiesEditor::~AbsEntitiesEditor() = default;

qint64 AbsEntitiesEditor::rowEntityId(int row) const
{
    // at() throws std::out_of_range for an index outside 0 to rowCount()-1.
    return m_rows.at(static_cast<std::size_t>(row))->entity.id();
}

QToolButton *AbsEntitiesEditor::removeButton(int row) const
{
    return m_rows.at(static_cast<std::size_t>(row))->removeButton;
}

int AbsEntitiesEditor::takeGridRows(int count)
{
    // Grid rows are never reused. With four rows per entry, the first entry gets 1 and the second
    // gets 5. After the first is removed, a third entry still gets 9.
    const int first = m_nextGridRow;
    m_nextGridRow += count;
    return first;
}

QToolButton *AbsEntitiesEditor::newRemoveButton()
{
    QToolButton *button = iconButton(m_removeIcon, this);
    connect(button, &QToolButton::pressed, this, &AbsEntitiesEditor::remove);
    return button;
}

void AbsEntitiesEditor::startRow(Row &row, const Entity &entity)
{
    row.entity = entity;
    row.fresh = entity.id() == 0;
}

void AbsEntitiesEditor::appendRow(std::unique_ptr<Row> row)
{
    // The snapshot must be taken after the widgets are filled. Otherwise every filled value would
    // count as edited.
    row->shown = fieldTexts(*row);
    m_rows.push_back(std::move(row));
}

bool AbsEntitiesEditor::fieldChanged(const Row &row, int field) const
{
    // value() returns an empty string for an index past the end, so a field missing from either
    // list compares as empty.
    return row.fresh || fieldTexts(row).value(field) != row.shown.value(field);
}

void AbsEntitiesEditor::remove()
{
    for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
        // sender() is the remove button that was pressed. The loop returns right after erase
        // because the iterator is then invalid.
        if ((*it)->removeButton != sender())
            continue;
        for (QWidget *widget : (*it)->widgets) {
            m_grid->removeWidget(widget);
            widget->hide();
            // deleteLater rather than delete, because the sending button is itself among these
            // widgets and is still emitting its signal.
            widget->deleteLater();
        }
        m_rows.erase(it);
        return;
    }
}
