#include "ui/editor/LabelChooser.h"

#include "core/model/Entity.h"

#include <QComboBox>
#include <QStandardItemModel>

LabelChoosers::LabelChoosers(const LabelTable &table, int width, QWidget *owner)
    : m_words(new QStandardItemModel(owner))
    , m_width(width)
{
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        auto *item = new QStandardItem(it.value());
        item->setData(it.key(), Qt::UserRole);
        m_words->appendRow(item);
    }
}

QComboBox *LabelChoosers::create(QWidget *parent)
{
    auto *chooser = new QComboBox(parent);
    chooser->setModel(m_words);
    // Sized before it turns editable, so that it skips sizing itself to its contents: the
    // first chooser measures the height all of them share.
    if (m_height != 0)
        chooser->setFixedSize(m_width, m_height);
    chooser->setEditable(true);
    // A typed label stays the chooser's text: added to the shared words it would read back as
    // a word without a code.
    chooser->setInsertPolicy(QComboBox::NoInsert);
    if (m_height == 0) {
        m_height = chooser->sizeHint().height();
        chooser->setFixedSize(m_width, m_height);
    }
    chooser->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chooser;
}

void LabelChoosers::show(QComboBox *chooser, int code, const QString &customLabel)
{
    if (!customLabel.isEmpty()) {
        chooser->setCurrentIndex(chooser->findData(0));
        chooser->setEditText(customLabel);
        return;
    }
    const int index = chooser->findData(code);
    chooser->setCurrentIndex(index >= 0 ? index : 0);
}

void LabelChoosers::read(const QComboBox *chooser, Entity &entity, int codeColumn, int customColumn)
{
    const QString label = chooser->currentText().trimmed();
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
