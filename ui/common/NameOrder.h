#pragma once

#include <QCollator>
#include <QString>

#include <functional>
#include <vector>

// The order people expect names, numbers and addresses in, wherever the window lists them:
// the user's locale, digits compared as numbers ("Given2" before "Given10"), case ignored,
// accented letters beside their plain ones ("Béatrice" before "Bruno").
namespace nameorder {

// A collator with those settings. A system without a language of its own (the C locale)
// gets English, so that the order is still a reader's order and not the characters' codes.
[[nodiscard]] QCollator collator();

// True when the text holds nothing but blanks.
[[nodiscard]] bool isBlank(const QString &text);

// The positions 0 … count − 1 ordered by the texts textAt gives for them: blank texts last in
// either direction, equal texts in their given order. Each text is asked for once.
[[nodiscard]] std::vector<int> sortedPositions(int count, const std::function<QString(int)> &textAt,
                                               Qt::SortOrder order = Qt::AscendingOrder);

} // namespace nameorder
