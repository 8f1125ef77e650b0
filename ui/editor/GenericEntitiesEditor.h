#pragma once

#include "core/model/Labels.h"
#include "ui/editor/AbsEntitiesEditor.h"
#include "ui/editor/LabelChooser.h"

#include <QList>

class QComboBox;
class QLineEdit;

// Rows of a label chooser and one value: phones, e-mail addresses, relations, web addresses.
class GenericEntitiesEditor final : public AbsEntitiesEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GenericEntitiesEditor)

public:
    GenericEntitiesEditor(const QString &title, const QString &placeholder, const LabelTable &labels, int defaultCode,
                          QWidget *parent = nullptr);

    // Appends a row showing the entity's label (data2/data3) and value (data1).
    void addRow(const Entity &entity);
    // Every row in order, empty ones too, read back with the label in codeColumn/customColumn and
    // the trimmed value in valueColumn.
    [[nodiscard]] QList<Entity> entities(int codeColumn, int customColumn, int valueColumn) const;

    [[nodiscard]] QComboBox *labelChooser(int row) const;
    [[nodiscard]] QLineEdit *valueEdit(int row) const;

public slots:
    void add() override;

protected:
    [[nodiscard]] QStringList fieldTexts(const Row &row) const override;

private:
    struct GenericRow;

    QString m_placeholder;
    LabelChoosers m_labels;
    int m_defaultCode;
};
