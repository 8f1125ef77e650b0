#include "ui/editor/LabelChooser.h"

#include "core/model/Entity.h"

#include <QComboBox>
#include <QLineEdit>

namespace labelchooser {

QComboBox *create(const LabelTable &table, int width, QWidget *parent)
{
    auto *chooser = new QComboBox(parent);
    chooser->setEditable(true);
    chooser->setFixedSize(width, chooser->sizeHint().height());
    chooser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        chooser->addItem(it.value(), it.key());
    return chooser;
}

void show(QComboBox *chooser, int code, const QString &customLabel)
{
    if (!customLabel.isEmpty()) {
        chooser->setCurrentIndex(chooser->findData(0));
        chooser->setEditText(customLabel);
        return;
    }
    const int index = chooser->findData(code);
    chooser->setCurrentIndex(index >= 0 ? index : 0);
}

QString text(const QComboBox *chooser)
{
    return chooser->currentText().trimmed();
}

void read(const QComboBox *chooser, Entity &entity, int codeColumn, int customColumn)
{
    const QString label = text(chooser);
    for (int i = 0; i < chooser->count(); ++i) {
        if (chooser->itemText(i) == label) {
            entity.setValue(codeColumn, QString::number(chooser->itemData(i).toInt()));
            entity.setValue(customColumn, QString());
            return;
        }
    }
    entity.setValue(codeColumn, QStringLiteral("0"));
    entity.setValue(customColumn, label);
}

} // namespace labelchooser
