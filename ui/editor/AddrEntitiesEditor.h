#pragma once

#include "ui/editor/AbsEntitiesEditor.h"
#include "ui/editor/LabelChooser.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QTextEdit;

// Blocks of four grid rows per postal address: label and country; state and city; street;
// postcode.
class AddrEntitiesEditor final : public AbsEntitiesEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddrEntitiesEditor)

public:
    AddrEntitiesEditor(const QString &title, int defaultCode, QWidget *parent = nullptr);

    void addRow(const Entity &entity);
    // Label in data2/data3, the parts in their columns and, when a part changed, data1 made
    // again from the parts.
    [[nodiscard]] QList<Entity> entities() const;

    struct Fields
    {
        QComboBox *label;
        QLineEdit *country;
        QLineEdit *state;
        QLineEdit *city;
        QTextEdit *street;
        QLineEdit *postcode;
    };
    [[nodiscard]] Fields fields(int row) const;

public slots:
    void add() override;

protected:
    [[nodiscard]] QStringList fieldTexts(const Row &row) const override;

private:
    struct AddrRow;

    LabelChoosers m_labels;
    int m_defaultCode;
};
