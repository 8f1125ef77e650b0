#pragma once

#include "core/model/Entity.h"

#include <QIcon>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QGridLayout;
class QToolButton;

// A titled grid with an add button and one row per entity, each row with its own remove button.
// Rows keep the entity they were filled from: a read-back starts from it and overwrites only the
// fields the user changed, so columns the editor does not show, and values it shows differently
// (an unreadable date, a label code without a word), come back exactly as stored.
class AbsEntitiesEditor : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AbsEntitiesEditor)

public:
    ~AbsEntitiesEditor() override;

    [[nodiscard]] int rowCount() const { return static_cast<int>(m_rows.size()); }
    // The entity row `row` was filled from: id 0 for rows the user added.
    [[nodiscard]] qint64 rowEntityId(int row) const;
    [[nodiscard]] QToolButton *addButton() const { return m_addButton; }
    [[nodiscard]] QToolButton *removeButton(int row) const;

public slots:
    virtual void add() = 0;
    // Removes the row whose remove button sent the signal; the rows below keep their places.
    void remove();

protected:
    struct Row
    {
        virtual ~Row() = default;
        Entity entity;      // as loaded; empty with id 0 for a row the user added
        bool fresh = false; // added by the user: every field is read back
        QList<QWidget *> widgets;
        QToolButton *removeButton = nullptr;
        QStringList shown; // what each field showed once filled (fieldTexts order)
    };

    AbsEntitiesEditor(const QString &title, int addColumn, QWidget *parent);

    [[nodiscard]] QGridLayout *grid() const { return m_grid; }
    // The first of `count` grid rows below every grid row used so far, gaps of removed rows included.
    int takeGridRows(int count);
    // A remove button connected to remove(); place it and list it in the row's widgets.
    [[nodiscard]] QToolButton *newRemoveButton();
    // Starts a row for an entity as loaded; an entity without id makes a fresh row.
    static void startRow(Row &row, const Entity &entity);
    // Takes a filled row; from now on its fields count as untouched until the user edits them.
    void appendRow(std::unique_ptr<Row> row);

    // The text of every field of a row, in a fixed order per editor.
    [[nodiscard]] virtual QStringList fieldTexts(const Row &row) const = 0;
    // True when field `field` must be read back: the row is fresh or the field was edited.
    [[nodiscard]] bool fieldChanged(const Row &row, int field) const;

    template <typename RowType>
    [[nodiscard]] const RowType &rowAt(int index) const
    {
        return static_cast<const RowType &>(*m_rows.at(static_cast<std::size_t>(index)));
    }

private:
    QGridLayout *m_grid;
    QToolButton *m_addButton;
    QIcon m_removeIcon; // one picture for every row's button
    int m_nextGridRow = 1;
    std::vector<std::unique_ptr<Row>> m_rows;
};
