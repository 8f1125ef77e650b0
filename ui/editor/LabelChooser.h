#pragma once

#include "core/model/Labels.h"

#include <QString>

class Entity;
class QComboBox;
class QWidget;

// The editable label chooser of the list editors: one item per word of a label table (item data
// = the code), and a typed word for a custom label.
namespace labelchooser {

[[nodiscard]] QComboBox *create(const LabelTable &table, int width, QWidget *parent);
// A custom label selects the item of code 0 and shows the custom text; otherwise the code's
// item, or the first item when the code has none.
void show(QComboBox *chooser, int code, const QString &customLabel);
// The chosen label: a text equal to an item's word (exactly, with case) is that item's code with
// an empty custom label; any other text is code 0 with the text as custom label.
void read(const QComboBox *chooser, Entity &entity, int codeColumn, int customColumn);
// What the chooser shows, trimmed.
[[nodiscard]] QString text(const QComboBox *chooser);

} // namespace labelchooser
