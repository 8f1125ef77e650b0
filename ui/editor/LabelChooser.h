#pragma once

#include "core/model/Labels.h"

#include <QString>

class Entity;
class QComboBox;
class QStandardItemModel;
class QWidget;

// The editable label choosers of one list editor: one item per word of a label table (item data
// = the code), and a typed word for a custom label. The choosers of an editor share one list of
// words and one height, so that a contact with many rows opens quickly.
class LabelChoosers final
{
public:
    // `owner` keeps the shared list of words.
    LabelChoosers(const LabelTable &table, int width, QWidget *owner);

    [[nodiscard]] QComboBox *create(QWidget *parent);

    // A custom label selects the item of code 0 and shows the custom text; otherwise the code's
    // item, or the first item when the code has none.
    static void show(QComboBox *chooser, int code, const QString &customLabel);
    // The chosen label: a text equal to an item's word (exactly, with case) is that item's code
    // with an empty custom label; any other text is code 0 with the text as custom label.
    static void read(const QComboBox *chooser, Entity &entity, int codeColumn, int customColumn);

private:
    QStandardItemModel *m_words;
    int m_width;
    int m_height = 0;
};
