#pragma once

#include "ui/editor/AbsEntitiesEditor.h"
#include "ui/editor/LabelChooser.h"

#include <QList>

class QComboBox;
class QLineEdit;

// Rows of a type chooser, a protocol chooser and a handle: messaging addresses.
class IMEntitiesEditor final : public AbsEntitiesEditor
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IMEntitiesEditor)

public:
    IMEntitiesEditor(const QString &title, int defaultType, int defaultProtocol, QWidget *parent = nullptr);

    void addRow(const Entity &entity);
    // Type in data2/data3, protocol in data5/data6, handle in data1.
    [[nodiscard]] QList<Entity> entities() const;

    [[nodiscard]] QComboBox *typeChooser(int row) const;
    [[nodiscard]] QComboBox *protocolChooser(int row) const;
    [[nodiscard]] QLineEdit *handleEdit(int row) const;

public slots:
    void add() override;

protected:
    [[nodiscard]] QStringList fieldTexts(const Row &row) const override;

private:
    struct ImRow;

    LabelChoosers m_types;
    LabelChoosers m_protocols;
    int m_defaultType;
    int m_defaultProtocol;
};
