#pragma once

#include "core/model/Labels.h"
#include "ui/editor/AbsEntitiesEditor.h"
#include "ui/editor/LabelChooser.h"

#include <QList>

class QComboBox;
class QDateTimeEdit;

// Rows of a label chooser and a date: birthdays, anniversaries. A stored date the edit cannot
// show (no year, another notation) is shown as stored and kept unless the user picks a date.
class DateEntitiesEditor final : public AbsEntitiesEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DateEntitiesEditor)

public:
    DateEntitiesEditor(const QString &title, const LabelTable &labels, int defaultCode, QWidget *parent = nullptr);

    void addRow(const Entity &entity);
    // Label in data2/data3, the date in data1: a stored date-only value stays date-only, any
    // other as ISO date and time.
    [[nodiscard]] QList<Entity> entities() const;

    [[nodiscard]] QComboBox *labelChooser(int row) const;
    [[nodiscard]] QDateTimeEdit *dateEdit(int row) const;

public slots:
    void add() override;

protected:
    [[nodiscard]] QStringList fieldTexts(const Row &row) const override;

private:
    struct DateRow;

    LabelChoosers m_labels;
    int m_defaultCode;
};
